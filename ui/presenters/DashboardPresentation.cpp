#include "ui/presenters/DashboardPresentation.hpp"

#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

std::string dashboardClockText(double seconds) {
  // A NaN is not above 0 either, and is passed as 0.
  return elapsedDurationFormatter.string(seconds > 0 ? seconds : 0).value_or("00:00");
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
  p.showsTrendChart = !snapshot.focusTrend.empty();
  p.showsBreakdownChart = !snapshot.dailyBreakdowns.empty();
  return p;
}

}  // namespace lanternmoss
