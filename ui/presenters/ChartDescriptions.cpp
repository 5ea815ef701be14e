#include "ui/presenters/ChartDescriptions.hpp"

#include <algorithm>

#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/AnalyticsChartModel.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

namespace {

template <typename Point, typename Describe>
std::string describeDays(std::vector<Point> points, Describe describe, const LocaleContext& locale, Date now) {
  std::erase_if(points, [now](const Point& point) { return !isChartedDay(point.day, now); });
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.day < b.day; });
  // The weekday with the date, whatever the range: a listener hears no axis to place a day by.
  // One formatter for all the days: making one finds the locale's pattern, which costs far more
  // than a day's text.
  const LocalizedDateFormatter dayFormat(locale, "EEEMMMd");
  std::string text;
  for (const Point& point : points) {
    if (!text.empty()) text += "; ";
    text += dayFormat.string(point.day) + ": " + describe(point);
  }
  return text;
}

}  // namespace

std::string focusTrendDescription(const std::vector<DayFocusTrendPoint>& points, const LocaleContext& locale,
                                  Date now) {
  return describeDays(
      points, [](const DayFocusTrendPoint& point) { return percentText(point.focusRate); }, locale, now);
}

std::string dailyBreakdownDescription(const std::vector<DayBreakdownPoint>& points, const LocaleContext& locale,
                                      Date now) {
  return describeDays(
      points,
      [](const DayBreakdownPoint& point) {
        std::string states;
        for (const SessionState state : kChartedStates) {
          const double seconds = chartedSeconds(point, state);
          if (!(seconds > 0)) continue;
          if (!states.empty()) states += ", ";
          states += stateStyle(state).title + " " + minutesText(seconds);
        }
        return states.empty() ? std::string("no time charted") : states;
      },
      locale, now);
}

}  // namespace lanternmoss
