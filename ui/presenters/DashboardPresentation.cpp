#include "ui/presenters/DashboardPresentation.hpp"

#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

std::string dashboardClockText(double seconds) {
  // A NaN is not above 0 either, and is passed as 0.
  return elapsedDurationFormatter.string(seconds > 0 ? seconds : 0).value_or("00:00");
}

bool periodHasTrackedTime(const AnalyticsPeriodSnapshot& snapshot) {
  for (const DayBreakdownPoint& day : snapshot.dailyBreakdowns)
    if (day.focused + day.neutral + day.attention + day.phone + day.digital + day.away + day.unknown > 0) return true;
  // Focused time is tracked time too, should a trend come without its breakdown.
  for (const DayFocusTrendPoint& day : snapshot.focusTrend)
    if (day.focusedSeconds > 0) return true;
  return false;
}

DashboardPresentation DashboardPresentation::make(const AnalyticsPeriodSnapshot& snapshot) {
  DashboardPresentation p;
  const bool clean = snapshot.focusRate >= kCleanFocusRate;
  if (snapshot.focusedSeconds == 0) {
    p.headline = snapshot.title + " is waiting for more sessions.";
    p.summaryLine =
        "Once you run a few sessions, this screen will show your trend, breakdown, and app and website source mix.";
  } else {
    p.headline = snapshot.title + (clean ? " is trending cleanly." : " has visible interruption pressure.");
    p.summaryLine = snapshot.detail + " \u2022 " + dashboardClockText(snapshot.focusedSeconds) + " focused at a " +
                    percentText(snapshot.focusRate) + " focus rate with " + std::to_string(snapshot.interruptions) +
                    " interruptions.";
  }
  p.bannerTint = clean ? NamedColor::green : NamedColor::orange;
  p.bannerSymbol = clean ? "chart.line.uptrend.xyaxis"_symbol : "chart.line.downtrend.xyaxis"_symbol;
  p.periodTitle = snapshot.title;
  p.periodDetail = snapshot.detail;
  p.previousEnabled = snapshot.canNavigateBackward;
  p.nextEnabled = snapshot.canNavigateForward;
  p.tiles = {
      {"Focused", dashboardClockText(snapshot.focusedSeconds), snapshot.title},
      {"Focus Rate", percentText(snapshot.focusRate), snapshot.detail},
      {"Interruptions", std::to_string(snapshot.interruptions), snapshot.title},
  };
  // The builder keeps a point for every day of the period, tracked or not: a period is empty
  // by its points' tracked time (set-up time is none), not by the length of its lists.
  const bool tracked = periodHasTrackedTime(snapshot);
  p.showsTrendChart = tracked && !snapshot.focusTrend.empty();
  p.showsBreakdownChart = tracked && !snapshot.dailyBreakdowns.empty();
  return p;
}

}  // namespace lanternmoss
