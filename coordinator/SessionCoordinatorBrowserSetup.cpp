// Browser setup: each browser's connection status, the setup sheet and
// its telemetry, the actions that start a browser on its extension page, and the way to the
// camera's privacy settings. Programs are started detached and never waited for.

#include "coordinator/SessionCoordinator.hpp"
#include "model/AppSettingKeys.hpp"
#include "platform/DetachedProcess.hpp"
#include "services/DeploymentConfiguration.hpp"

namespace lanternmoss {

namespace {

using Key = TelemetryPropertyKey;

constexpr std::string_view kChromeExtensionsPage = "chrome://extensions/";
constexpr std::string_view kSafariSetupFailed = "Safari is not available on Linux.";
constexpr std::string_view kChromeWebStoreFailed = "Could not open the Chrome Web Store automatically.";
constexpr std::string_view kChromeExtensionsFailed = "Could not open Google Chrome extensions automatically.";
constexpr std::string_view kCameraPrivacyInstruction =
    "Give your user access to the camera (usually by joining the video group and signing in again), then come back "
    "and choose Check Camera Access Again in Settings or Privacy.";

struct CameraPrivacySettings {
  InstalledApplication application;
  std::vector<std::string> arguments;
};

// The first known settings program installed here, with the arguments that open its camera page.
std::optional<CameraPrivacySettings> installedCameraPrivacySettings(const DesktopApplications& applications) {
  for (const CameraPrivacySettingsProgram& program : cameraPrivacySettingsPrograms())
    if (std::optional<InstalledApplication> application = applications.find(program.desktop))
      return CameraPrivacySettings{std::move(*application), program.arguments};
  return std::nullopt;
}

bool isWarningCardSurface(std::string_view surfaceID) {
  return surfaceID == "home_browser_card" || surfaceID == "home_current_state";
}

}  // namespace

std::optional<InstalledApplication> SessionCoordinator::installedBrowser(SetupBrowser browser) const {
  // Safari has no desktop names here, so it is never found.
  return dependencies_.desktopApplications->find(desktopApplicationNames(counterpart(browser)));
}

BrowserConnectionStatus SessionCoordinator::browserConnectionStatus(SetupBrowser browser) const {
  if (!applicationURL(browser)) return BrowserConnectionStatus::notInstalled;
  if (isBrowserConnected(browser)) return BrowserConnectionStatus::connected;
  if (dependencies_.desktopApplications->isRunning(desktopApplicationNames(counterpart(browser))))
    return BrowserConnectionStatus::running;
  return BrowserConnectionStatus::installed;
}

void SessionCoordinator::presentBrowserSetupOnboarding(const std::string& surfaceID) {
  interface.browserSetupSurfaceID = surfaceID;
  interface.showsBrowserSetupOnboarding.set(true);
  if (isWarningCardSurface(surfaceID))
    captureTelemetry(TelemetryEventName::browserWarningCardClicked, {{Key::surfaceID, surfaceID}});
  captureTelemetry(TelemetryEventName::browserSetupViewed, {{Key::surfaceID, surfaceID}});
  experimentService_->resolveAssignment(ExperimentKey::browserSetupCopyV1, surfaceID, false);
}

void SessionCoordinator::completeBrowserOnboarding() {
  settings.browserOnboardingCompleted.set(true);
  interface.showsBrowserSetupOnboarding.set(false);
  if (!succeedsOrShowsFailure([&] { store_->setSetting(AppSettingKey::browserOnboardingCompleted.key, "true"); }))
    return;
  captureTelemetry(TelemetryEventName::browserSetupDismissed,
                   {{Key::dismissAction, std::string("done")}, {Key::surfaceID, interface.browserSetupSurfaceID}});
}

void SessionCoordinator::dismissBrowserSetupOnboarding(std::string_view action) {
  interface.showsBrowserSetupOnboarding.set(false);
  captureTelemetry(TelemetryEventName::browserSetupDismissed,
                   {{Key::dismissAction, std::string(action)}, {Key::surfaceID, interface.browserSetupSurfaceID}});
}

void SessionCoordinator::openSafariExtensionSetup() {
  // Safari and its extension settings do not exist on this desktop: the setup ends where it
  // would after a failed request, with a message that says so. The interface offers no Safari
  // setup; this stays for callers of the operation.
  mainLoop_.post([weak = weak_from_this()] {
    const auto coordinator = weak.lock();
    if (!coordinator) return;
    coordinator->openBrowserApplication(SetupBrowser::safari);
    coordinator->interface.warningBanner.set(std::string(kSafariSetupFailed));
  });
}

std::optional<Url> SessionCoordinator::chromeWebStoreListing() const {
  return validatedHTTPURL(configurationValue("CHROME_EXTENSION_URL", *dependencies_.bundle, dependencies_.environment));
}

bool SessionCoordinator::hasChromeWebStoreListing() const { return chromeWebStoreListing().has_value(); }

void SessionCoordinator::openChromeExtensionSetup() {
  const std::string_view chrome = counterpart(SetupBrowser::chrome).applicationName;
  if (const std::optional<Url> listing = chromeWebStoreListing())
    openURLInApplication(listing->text, chrome, std::string(kChromeWebStoreFailed));
  else
    openURLInApplication(std::string(kChromeExtensionsPage), chrome, std::string(kChromeExtensionsFailed));
}

void SessionCoordinator::openURLInApplication(const std::string& url, std::string_view applicationName,
                                              const std::string& failureMessage) {
  const SetupBrowserCounterpart* browser = counterpartNamed(applicationName);
  const std::optional<InstalledApplication> application =
      browser ? installedBrowser(browser->browser) : std::optional<InstalledApplication>();
  // Like a launcher that finds no such application: the message, nothing to report.
  if (!application) {
    interface.warningBanner.set(failureMessage);
    return;
  }
  try {
    dependencies_.desktopApplications->open(*application, {url});
  } catch (const std::exception& error) {
    reportError(error);
    interface.warningBanner.set(failureMessage);
  }
}

void SessionCoordinator::openBrowserApplication(SetupBrowser browser) {
  const std::optional<InstalledApplication> application = installedBrowser(browser);
  if (!application) return;
  try {
    dependencies_.desktopApplications->open(*application, {});
  } catch (const std::exception& error) {
    // Opened without completion handling: a failure here changes nothing on screen.
    logger().error(error.what());
  }
}

void SessionCoordinator::requestCameraAccess() {
  switch (inputs.cameraPermissionState.get()) {
    case CameraPermissionState::notDetermined:
      cameraWatcher_->requestAccessOrRefresh();
      break;
    case CameraPermissionState::unavailable:
      cameraWatcher_->refreshCapture();
      break;
    case CameraPermissionState::authorized:
    case CameraPermissionState::denied:
    case CameraPermissionState::restricted:
      openCameraPrivacySettings();
      break;
  }
}

void SessionCoordinator::openCameraPrivacySettings() {
  // The first known settings program installed here opens on its camera page; without one
  // the instruction alone says where to go.
  if (const std::optional<CameraPrivacySettings> program =
          installedCameraPrivacySettings(*dependencies_.desktopApplications)) {
    try {
      dependencies_.desktopApplications->open(program->application, program->arguments);
    } catch (const std::exception& error) {
      logger().error(error.what());
    }
  }
  interface.warningBanner.set(std::string(kCameraPrivacyInstruction));
}

bool SessionCoordinator::canOpenCameraPrivacySettings() const {
  return installedCameraPrivacySettings(*dependencies_.desktopApplications).has_value();
}

}  // namespace lanternmoss
