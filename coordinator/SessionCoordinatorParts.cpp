// The face's requests that the coordinator's parts answer.

#include "coordinator/BrowserSetupGuide.hpp"
#include "coordinator/ChallengeRooms.hpp"
#include "coordinator/ExportFiles.hpp"
#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

void SessionCoordinator::saveExportFile(ExportFileKind kind) { exportFiles_->saveExportFile(kind); }

void SessionCoordinator::requestNotificationAuthorizationLater() {
  dependencies_.mainLoop->post([weak = weak_from_this()] {
    if (const auto coordinator = weak.lock()) coordinator->liveNotifications_->requestNotificationAuthorization();
  });
}

BrowserConnectionStatus SessionCoordinator::browserConnectionStatus(SetupBrowser browser) const {
  return browserSetup_->browserConnectionStatus(browser);
}

void SessionCoordinator::presentBrowserSetupOnboarding(const std::string& surfaceID) {
  browserSetup_->presentBrowserSetupOnboarding(surfaceID);
}

void SessionCoordinator::completeBrowserOnboarding() { browserSetup_->completeBrowserOnboarding(); }

void SessionCoordinator::dismissBrowserSetupOnboarding(std::string_view action) {
  browserSetup_->dismissBrowserSetupOnboarding(action);
}

void SessionCoordinator::openChromeExtensionSetup() { browserSetup_->openChromeExtensionSetup(); }

bool SessionCoordinator::hasChromeWebStoreListing() const { return browserSetup_->hasChromeWebStoreListing(); }

void SessionCoordinator::requestCameraAccess() { browserSetup_->requestCameraAccess(); }

bool SessionCoordinator::canOpenCameraPrivacySettings() const { return browserSetup_->canOpenCameraPrivacySettings(); }

void SessionCoordinator::saveChallengeDisplayName() { challengeRooms_->saveChallengeDisplayName(); }

void SessionCoordinator::createChallengeRoom() { challengeRooms_->createChallengeRoom(); }

void SessionCoordinator::joinChallengeRoom() { challengeRooms_->joinChallengeRoom(); }

void SessionCoordinator::startChallengeSession() { challengeRooms_->startChallengeSession(); }

void SessionCoordinator::refreshChallengeRoomTaskEntry() { challengeRooms_->refreshChallengeRoomTaskEntry(); }

void SessionCoordinator::shareVerifiedSessionProof() { challengeRooms_->shareVerifiedSessionProof(); }

void SessionCoordinator::handleOpenedURL(std::string_view url) {
  if (challengeRooms_->handleChallengeURL(url)) return;
  handleOpenedInstallAttributionURL(std::string(url));
}

}  // namespace lanternmoss
