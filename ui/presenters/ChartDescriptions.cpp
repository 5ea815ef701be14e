#include "ui/presenters/ChartDescriptions.hpp"

#include <algorithm>

#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

namespace {

// The charted states in the chart's stacking order, with their seconds of a day.
constexpr SessionState kDescribedStates[] = {
    SessionState::focused, SessionState::neutral, SessionState::phoneDistraction, SessionState::digitalDistraction,
    SessionState::away,    SessionState::unknown};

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
      return 0;
  }
  return 0;
}

// The weekday with the date, whatever the range: a listener hears no axis to place a day by.
std::string dayText(Date day, const LocaleContext& locale) {
  return LocalizedDateFormatter(locale, "EEEMMMd").string(day);
}

template <typename Point, typename Describe>
std::string describeDays(std::vector<Point> points, Describe describe, const LocaleContext& locale) {
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.day < b.day; });
  std::string text;
  for (const Point& point : points) {
    if (!text.empty()) text += "; ";
    text += dayText(point.day, locale) + ": " + describe(point);
  }
  return text;
}

}  // namespace

std::string focusTrendDescription(const std::vector<DayFocusTrendPoint>& points, const LocaleContext& locale) {
  return describeDays(
      points, [](const DayFocusTrendPoint& point) { return percentText(point.focusRate); }, locale);
}

std::string dailyBreakdownDescription(const std::vector<DayBreakdownPoint>& points, const LocaleContext& locale) {
  return describeDays(
      points,
      [](const DayBreakdownPoint& point) {
        std::string states;
        for (const SessionState state : kDescribedStates) {
          const double seconds = chartedSeconds(point, state);
          if (!(seconds > 0)) continue;
          if (!states.empty()) states += ", ";
          states += stateStyle(state).title + " " + minutesText(seconds);
        }
        return states.empty() ? std::string("no time charted") : states;
      },
      locale);
}

}  // namespace lanternmoss
