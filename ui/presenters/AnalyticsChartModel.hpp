#pragma once

// The two period charts as plain axes and marks, so that painting only maps them to pixels:
// the focus-rate trend (a point per day, its line and area) and the daily split of time by
// state (one stacked bar per calendar day). Both share one x axis of calendar days in the
// user's zone, which fixes the domain, picks the days that get a label and words the labels
// for a day, a week or a month.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Date.hpp"
#include "model/LocaleContext.hpp"
#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

// The charted states in stacking order; attention required and set-up time are not charted.
inline constexpr std::array<SessionState, 6> kChartedStates{
    SessionState::focused, SessionState::neutral, SessionState::phoneDistraction, SessionState::digitalDistraction,
    SessionState::away,    SessionState::unknown};

// A day's seconds in one state.
double chartedSeconds(const DayBreakdownPoint& point, SessionState state);
// Whether the charts draw the day of a point (the start of its calendar day): a day still to
// come has nothing to chart yet, so both charts, and what they tell a listener, end at today.
bool isChartedDay(Date day, Date now);

struct DateSpan {
  Date lower = 0;
  Date upper = 0;

  // Where a date falls, 0 at `lower` and 1 at `upper`; 0 for an empty span.
  double fraction(Date date) const;
  bool operator==(const DateSpan&) const = default;
};

// One labelled mark on an axis: its value (a date or a quantity) and its text.
struct ChartAxisTick {
  double value = 0;
  std::string label{};

  bool operator==(const ChartAxisTick&) const = default;
};

class AnalyticsChartXAxis {
 public:
  // `dates` in any order; the axis sorts them.
  AnalyticsChartXAxis(std::vector<Date> dates, LocaleContext locale);

  // The days' points half a day in from the plot's edges; now...now without dates.
  DateSpan trendDomain(Date now) const;
  // From the start of the first day to the start of the day after the last, so whole-day bars
  // fit; today without dates.
  DateSpan dayDomain(Date now) const;
  // Every date up to ten; beyond, every ⌈count / 7⌉-th from the first, and the last.
  std::vector<Date> markDates() const;
  // "Mar 10" for a single day, the short weekday for up to ten, the day of the month beyond.
  std::string label(Date date) const;
  // The marked dates with their labels.
  std::vector<ChartAxisTick> ticks() const;

  const std::vector<Date>& dates() const { return dates_; }

 private:
  std::vector<Date> dates_;
  LocaleContext locale_;
};

struct FocusTrendChartModel {
  static constexpr double kLineWidth = 3;
  static constexpr double kAreaOpacity = 0.14;

  struct Point {
    Date day = 0;
    double focusRate = 0;

    bool operator==(const Point&) const = default;
  };

  DateSpan xDomain{};
  // In the given order, which the line follows; none for a day after `now`'s.
  std::vector<Point> points{};
  // 0, 0.5 and 1 of the fixed 0...1 domain, labelled as percentages.
  std::vector<ChartAxisTick> yTicks{};
  std::vector<ChartAxisTick> xTicks{};

  static FocusTrendChartModel make(const std::vector<DayFocusTrendPoint>& points, const LocaleContext& locale,
                                   Date now);
  bool operator==(const FocusTrendChartModel&) const = default;
};

struct BreakdownBarSegment {
  SessionState state = SessionState::unknown;
  // Stacked: from the seconds below it to its own top.
  double lower = 0;
  double upper = 0;

  bool operator==(const BreakdownBarSegment&) const = default;
};

// One calendar day's stack.
struct BreakdownBar {
  DateSpan day{};
  std::vector<BreakdownBarSegment> segments{};

  bool operator==(const BreakdownBar&) const = default;
};

struct BreakdownLegendEntry {
  std::string title{};
  NamedColor color = NamedColor::gray;
  bool hatched = false;

  bool operator==(const BreakdownLegendEntry&) const = default;
};

// A segment placed in a plot of a given size, y growing downwards from the plot's top.
struct BreakdownBarRect {
  SessionState state = SessionState::unknown;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double cornerRadius = 0;

  bool operator==(const BreakdownBarRect&) const = default;
};

struct DailyBreakdownChartModel {
  static constexpr double kCornerRadius = 6;
  static constexpr int kDesiredTickCount = 4;
  // The gap between neighbouring bars, as a share of a day's width.
  static constexpr double kBarGapShare = 0.2;

  DateSpan xDomain{};
  // Up to `now`'s day; the domain still spans every day given.
  std::vector<BreakdownBar> bars{};
  // From 0 up to the first tick at or above the tallest bar, labelled in whole minutes.
  std::vector<ChartAxisTick> yTicks{};
  double yMaximum = 0;
  // At the middle of each labelled day.
  std::vector<ChartAxisTick> xTicks{};

  static DailyBreakdownChartModel make(const std::vector<DayBreakdownPoint>& points, const LocaleContext& locale,
                                       Date now);
  // The segments in a plot of `width` by `height`, each with its ends rounded by at most
  // kCornerRadius and never more than half its smaller side.
  std::vector<BreakdownBarRect> layout(double width, double height) const;

  bool operator==(const DailyBreakdownChartModel&) const = default;
};

// The colour and title of each charted state, in the chart's order.
const std::vector<BreakdownLegendEntry>& breakdownLegend();
NamedColor breakdownColor(SessionState state);
// Phone Visible and Distracted share their red: phone time is striped, in its bars and its
// legend swatch, so the two differ by more than colour.
bool isBreakdownHatched(SessionState state);

}  // namespace lanternmoss
