#include "ui/presenters/ShellFacts.hpp"

#include "coordinator/SessionView.hpp"

namespace lanternmoss {

ShellFacts ShellFacts::read(bool isTestHost, const std::optional<std::string>& launchError,
                            const SessionView* coordinator) {
  ShellFacts facts;
  facts.isTestHost = isTestHost;
  facts.launchError = launchError;
  if (!coordinator) return facts;
  facts.hasCoordinator = true;
  facts.currentSession = coordinator->live.currentSession.get();
  const auto& segments = coordinator->live.currentSegments.get();
  if (!segments.empty()) facts.lastSegmentState = segments.back().state;
  facts.menuBarStateLabel = coordinator->menuBarStateLabel();
  facts.elapsedText = coordinator->currentSessionElapsedText();
  facts.statusSymbolName = coordinator->menuBarStatusSymbolName();
  facts.menuBarTitle = coordinator->menuBarTitle();
  return facts;
}

bool isManualPause(const std::optional<FocusSessionRecord>& session) {
  if (!session || session->status != SessionStatus::paused) return false;
  return session->lastPauseReason && *session->lastPauseReason == "manual";
}

bool warningBannerConfirms(const SessionView& coordinator) {
  const std::optional<std::string>& banner = coordinator.interface.warningBanner.get();
  return banner && coordinator.interface.confirmationBanner == banner;
}

}  // namespace lanternmoss
