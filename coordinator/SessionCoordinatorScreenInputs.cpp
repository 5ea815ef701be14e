// What the screens hold while the user types and picks, the destination, the sheets the shell
// raises and the banner: the screens ask, and the view's fields they observe change here.

#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

void SessionCoordinator::setSessionStartGoalText(const std::string& text) { interface.sessionStartGoalText.set(text); }

void SessionCoordinator::setRuleSearchText(const std::string& text) { interface.searchText.set(text); }

void SessionCoordinator::setChallengeDisplayName(const std::string& name) { challenges.challengeDisplayName.set(name); }

void SessionCoordinator::setChallengeDraftTitle(const std::string& title) { challenges.challengeDraftTitle.set(title); }

void SessionCoordinator::setChallengeDraftMode(ChallengeRoomMode mode) { challenges.challengeDraftMode.set(mode); }

void SessionCoordinator::setChallengeDraftDurationMinutes(std::int64_t minutes) {
  challenges.challengeDraftDurationMinutes.set(minutes);
}

void SessionCoordinator::setChallengeJoinToken(const std::string& token) { challenges.challengeJoinToken.set(token); }

void SessionCoordinator::selectDestination(AppDestination destination) {
  // Every write is reported as a change of destination.
  if (interface.selectedDestination.get() != destination) interface.selectedDestination.set(destination);
}

void SessionCoordinator::closeSessionDetail() { interface.showsSelectedSessionDetail.set(false); }

void SessionCoordinator::deferBrowserSetupUntilSessionStartDismissed(const std::string& surfaceID) {
  interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss = surfaceID;
}

void SessionCoordinator::presentDeferredBrowserSetup() {
  std::optional<std::string>& deferred = interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss;
  if (!deferred) return;
  const std::string surfaceID = *deferred;
  deferred.reset();
  presentBrowserSetupOnboarding(surfaceID);
}

void SessionCoordinator::dismissWarningBanner() { interface.warningBanner.set(std::nullopt); }

void SessionCoordinator::showFailure(const std::exception& error) {
  interface.warningBanner.set(describeFailure(error));
}

}  // namespace lanternmoss
