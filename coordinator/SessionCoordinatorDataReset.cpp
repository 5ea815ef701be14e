// Wiping data: the telemetry identity reset, and deleting every local row so that the
// application starts over as on its first launch.

#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "services/TelemetryPreference.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kIdentityResetBanner = "Reset the anonymous telemetry identity for this computer.";
constexpr std::string_view kDeletedBanner = "Deleted local Lanternmoss data and reset the app.";

}  // namespace

void SessionCoordinator::resetTelemetryIdentity() {
  telemetry_->resetAnalyticsIdentity();
  showConfirmation(std::string(kIdentityResetBanner));
}

void SessionCoordinator::deleteAllLocalData() {
  // The browser-domain watcher, the bridge server, the sleep watcher and the timer keep running.
  frontmostAppWatcher_->stop();
  idleWatcher_->stop();
  cameraWatcher_->stop();
  telemetry_->resetAnalyticsIdentity();
  if (!succeedsOrShowsFailure([&] {
        store_->deleteAllData();
        forgetPeriodFigures();
        resolveTelemetryPreference(*store_, dependencies_.telemetryPolicy);
        // The consent now stored may be off while the clients still run on the user's earlier
        // "on": nothing may leave the machine against what the settings now say. (An earlier
        // "off" stays in force until the next launch reads the new default.)
        if (!loadTelemetryPreference(*store_, dependencies_.telemetryPolicy).enabled) {
          postHog_->setEnabled(false);
          postHog_->optOut();
          sentry_->setEnabled(false);
        }
      }))
    return;

  interface.selectedDestination.set(AppDestination::home);
  interface.selectedSessionID.set(std::nullopt);
  interface.showsSelectedSessionDetail.set(false);
  interface.showsSessionStartPrompt.set(false);
  interface.showsBrowserSetupOnboarding.set(false);
  interface.showsFirstOpenOnboarding.set(true);
  settings.browserOnboardingCompleted.set(false);
  showConfirmation(std::string(kDeletedBanner));
  live.violationCount.set(0);
  live.ignoreOnceUntil.set(std::nullopt);
  inputs.liveBrowserName.set(std::nullopt);
  inputs.liveBrowserDomain.set(std::nullopt);
  inputs.liveBrowserURLScheme.set(std::nullopt);
  inputs.liveBrowserPageTitle.set(std::nullopt);
  inputs.lastBrowserExtensionMessageAt.set(std::nullopt);
  liveNotifications_->resetLiveNotificationState(true);

  succeedsOrShowsFailure([&] {
    reloadFromStore();
    loadRememberedStartMode();
  });
}

}  // namespace lanternmoss
