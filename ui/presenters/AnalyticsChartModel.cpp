#include "ui/presenters/AnalyticsChartModel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/AnalyticsCalendar.hpp"
#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

namespace {

constexpr double kHalfDay = 12 * 3600;
constexpr std::size_t kMostLabelledDates = 10;
constexpr std::size_t kLabelsForLongRanges = 7;

// The first multiple of 1, 2 or 5 times a power of ten minutes that splits `maximum` seconds
// into at most `count` steps, so that the minute labels read as round numbers.
double niceStepSeconds(double maximum, int count) {
  const double rawMinutes = maximum / 60 / count;
  if (!(rawMinutes > 0)) return 60;
  const double power = std::pow(10.0, std::floor(std::log10(rawMinutes)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= rawMinutes) return std::max(1.0, factor * power) * 60;
  return 10 * power * 60;
}

}  // namespace

double chartedSeconds(const DayBreakdownPoint& point, SessionState state) {
  switch (state) {
    case SessionState::focused:
      return point.focused;
    case SessionState::neutral:
      return point.neutral;
    case SessionState::phoneDistraction:
      return point.phone;
    case SessionState::digitalDistraction:
      return point.digital;
    case SessionState::away:
      return point.away;
    case SessionState::unknown:
      return point.unknown;
    case SessionState::attentionRequired:
      return point.attention;
  }
  return 0;
}

// A point's day is the start of its calendar day, so a day after today starts after now.
bool isChartedDay(Date day, Date now) { return day <= now; }

double DateSpan::fraction(Date date) const {
  const double length = upper - lower;
  if (!(length > 0)) return 0;
  return (date - lower) / length;
}

AnalyticsChartXAxis::AnalyticsChartXAxis(std::vector<Date> dates, LocaleContext locale)
    : dates_(std::move(dates)), locale_(std::move(locale)) {
  std::sort(dates_.begin(), dates_.end());
}

DateSpan AnalyticsChartXAxis::trendDomain(Date now) const {
  if (dates_.empty()) return {now, now};
  return {dates_.front() - kHalfDay, dates_.back() + kHalfDay};
}

DateSpan AnalyticsChartXAxis::dayDomain(Date now) const {
  const AnalyticsCalendar calendar(locale_);
  const Date first = dates_.empty() ? now : dates_.front();
  const Date last = dates_.empty() ? now : dates_.back();
  const Date lower = calendar.startOfDay(first).value_or(first);
  const Date lastDay = calendar.startOfDay(last).value_or(last);
  return {lower, calendar.dayStartAdding(last, 1).value_or(lastDay)};
}

std::vector<Date> AnalyticsChartXAxis::markDates() const {
  if (dates_.size() <= kMostLabelledDates) return dates_;
  const std::size_t step = std::max<std::size_t>(1, (dates_.size() + kLabelsForLongRanges - 1) / kLabelsForLongRanges);
  std::vector<Date> marks;
  for (std::size_t index = 0; index < dates_.size(); index += step) marks.push_back(dates_[index]);
  if (marks.back() != dates_.back()) marks.push_back(dates_.back());
  return marks;
}

namespace {

LocalizedDateFormatter axisLabelFormatter(std::size_t dateCount, const LocaleContext& locale) {
  const char* pattern = dateCount == 1 ? "MMM d" : dateCount <= kMostLabelledDates ? "EEE" : "d";
  return LocalizedDateFormatter(locale, pattern);
}

}  // namespace

std::string AnalyticsChartXAxis::label(Date date) const {
  return axisLabelFormatter(dates_.size(), locale_).string(date);
}

std::vector<ChartAxisTick> AnalyticsChartXAxis::ticks() const {
  // One formatter for every mark: making one finds the locale's pattern, which costs far more
  // than a label.
  const LocalizedDateFormatter format = axisLabelFormatter(dates_.size(), locale_);
  std::vector<ChartAxisTick> ticks;
  for (Date date : markDates()) ticks.push_back({date, format.string(date)});
  return ticks;
}

FocusTrendChartModel FocusTrendChartModel::make(const std::vector<DayFocusTrendPoint>& points,
                                                const LocaleContext& locale, Date now) {
  std::vector<Date> days;
  FocusTrendChartModel model;
  for (const DayFocusTrendPoint& point : points) {
    days.push_back(point.day);
    // A day still to come has no rate yet: the line ends at today, the axis spans the period.
    if (!isChartedDay(point.day, now)) continue;
    model.points.push_back({point.day, point.focusRate});
  }
  const AnalyticsChartXAxis axis(std::move(days), locale);
  model.xDomain = axis.trendDomain(now);
  model.xTicks = axis.ticks();
  for (double value : {0.0, 0.5, 1.0}) model.yTicks.push_back({value, percentText(value)});
  return model;
}

DailyBreakdownChartModel DailyBreakdownChartModel::make(const std::vector<DayBreakdownPoint>& points,
                                                        const LocaleContext& locale, Date now) {
  DailyBreakdownChartModel model;
  const AnalyticsCalendar calendar(locale);
  std::vector<Date> days;
  double tallest = 0;
  for (const DayBreakdownPoint& point : points) {
    days.push_back(point.day);
    if (!isChartedDay(point.day, now)) continue;
    const std::optional<DateInterval> day = calendar.interval(AnalyticsPeriod::today, point.day);
    const DateSpan span = day ? DateSpan{day->start, day->end} : DateSpan{point.day, point.day};
    // Points of one calendar day stack on one bar, as marks binned by day do.
    auto bar = std::find_if(model.bars.begin(), model.bars.end(),
                            [&](const BreakdownBar& existing) { return existing.day == span; });
    if (bar == model.bars.end()) bar = model.bars.insert(model.bars.end(), BreakdownBar{span, {}});
    double top = bar->segments.empty() ? 0 : bar->segments.back().upper;
    for (SessionState state : kChartedStates) {
      const double value = chartedSeconds(point, state);
      if (!(value > 0)) continue;
      bar->segments.push_back({state, top, top + value});
      top += value;
    }
    tallest = std::max(tallest, top);
  }
  std::erase_if(model.bars, [](const BreakdownBar& bar) { return bar.segments.empty(); });
  const AnalyticsChartXAxis axis(std::move(days), locale);
  model.xDomain = axis.dayDomain(now);
  // A day's label sits under the middle of its bar.
  for (ChartAxisTick& tick : axis.ticks()) {
    const std::optional<DateInterval> day = calendar.interval(AnalyticsPeriod::today, tick.value);
    if (day) tick.value = day->start + day->duration() / 2;
    model.xTicks.push_back(std::move(tick));
  }
  const double step = niceStepSeconds(tallest, kDesiredTickCount);
  double value = 0;
  do {
    model.yTicks.push_back({value, minutesText(value)});
    value += step;
  } while (model.yTicks.back().value < tallest);
  model.yMaximum = model.yTicks.back().value > 0 ? model.yTicks.back().value : step;
  if (model.yTicks.size() == 1) model.yTicks.push_back({step, minutesText(step)});
  return model;
}

std::vector<BreakdownBarRect> DailyBreakdownChartModel::layout(double width, double height) const {
  std::vector<BreakdownBarRect> rects;
  if (!(yMaximum > 0)) return rects;
  for (const BreakdownBar& bar : bars) {
    const double left = xDomain.fraction(bar.day.lower) * width;
    const double right = xDomain.fraction(bar.day.upper) * width;
    const double gap = (right - left) * kBarGapShare;
    const double x = left + gap / 2;
    const double barWidth = std::max(0.0, right - left - gap);
    for (const BreakdownBarSegment& segment : bar.segments) {
      const double top = height - segment.upper / yMaximum * height;
      const double bottom = height - segment.lower / yMaximum * height;
      const double segmentHeight = bottom - top;
      rects.push_back(
          {segment.state, x, top, barWidth, segmentHeight, std::min({kCornerRadius, barWidth / 2, segmentHeight / 2})});
    }
  }
  return rects;
}

NamedColor breakdownColor(SessionState state) { return stateStyle(state).tint; }

bool isBreakdownHatched(SessionState state) { return state == SessionState::phoneDistraction; }

const std::vector<BreakdownLegendEntry>& breakdownLegend() {
  static const std::vector<BreakdownLegendEntry> legend = [] {
    std::vector<BreakdownLegendEntry> entries;
    for (SessionState state : kChartedStates)
      entries.push_back({stateStyle(state).title, breakdownColor(state), isBreakdownHatched(state)});
    return entries;
  }();
  return legend;
}

}  // namespace lanternmoss
