#include "ui/presenters/HomePagePresentation.hpp"

#include <algorithm>

#include "coordinator/SessionView.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/SessionStateTexts.hpp"

namespace lanternmoss {

HomePagePresentation HomePagePresentation::of(const SessionView& coordinator) {
  HomePagePresentation page;
  const DashboardSnapshot& dashboard = coordinator.history.dashboardSnapshot.get();
  const double focus = dashboard.focusTodaySeconds > 0 ? dashboard.focusTodaySeconds : 0;
  page.today = {
      {"Focus Today", elapsedDurationFormatter.string(focus).value_or("00:00"), std::nullopt},
      {"Focus Rate", percentText(dashboard.focusRateToday), "Across recorded sessions"},
      {"Interruptions", std::to_string(dashboard.interruptionsToday), "Warnings and pauses"},
  };
  page.showsSessionTimeline = !coordinator.live.currentSegments.get().empty();
  if (page.showsSessionTimeline) {
    page.latestReason = currentStateExplanation(coordinator);
    page.currentTrigger = currentSourceLabel(coordinator).value_or("None");
  }
  const std::vector<SessionSnapshot>& recent = coordinator.history.recentSessions.get();
  const std::optional<std::string>& selected = coordinator.interface.selectedSessionID.get();
  for (std::size_t i = 0; i < std::min(recent.size(), kRecentSessionLimit); ++i)
    page.recentSessions.push_back({recent[i].session.id, selected && *selected == recent[i].session.id});
  return page;
}

}  // namespace lanternmoss
