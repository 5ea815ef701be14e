#include "ui/presenters/ShellFacts.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/SessionStateTexts.hpp"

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
  facts.menuBarStateLabel = lanternmoss::menuBarStateLabel(*coordinator);
  facts.elapsedText = lanternmoss::currentSessionElapsedText(*coordinator);
  facts.statusSymbolName = lanternmoss::menuBarStatusSymbolName(*coordinator);
  facts.menuBarTitle = lanternmoss::menuBarTitle(*coordinator);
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
