#include "coordinator/BrowserSetupGuide.hpp"

#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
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

std::optional<std::filesystem::path> BrowserSetupGuide::applicationURL(SetupBrowser browser) const {
  const std::optional<InstalledApplication> application = installedBrowser(browser);
  return application ? std::optional(application->location) : std::nullopt;
}

bool BrowserSetupGuide::isBrowserConnected(SetupBrowser browser) const {
  return lanternmoss::isBrowserConnected(browser, coordinator_.inputs.lastBrowserExtensionMessageAt.get(),
                                         coordinator_.inputs.liveBrowserName.get(), coordinator_.live.now.get());
}

std::optional<InstalledApplication> BrowserSetupGuide::installedBrowser(SetupBrowser browser) const {
  // Safari has no desktop names here, so it is never found.
  return coordinator_.dependencies_.desktopApplications->find(desktopApplicationNames(counterpart(browser)));
}

BrowserConnectionStatus BrowserSetupGuide::browserConnectionStatus(SetupBrowser browser) const {
  if (!applicationURL(browser)) return BrowserConnectionStatus::notInstalled;
  if (isBrowserConnected(browser)) return BrowserConnectionStatus::connected;
  if (coordinator_.dependencies_.desktopApplications->isRunning(desktopApplicationNames(counterpart(browser))))
    return BrowserConnectionStatus::running;
  return BrowserConnectionStatus::installed;
}

void BrowserSetupGuide::presentBrowserSetupOnboarding(const std::string& surfaceID) {
  coordinator_.interface.browserSetupSurfaceID = surfaceID;
  coordinator_.interface.showsBrowserSetupOnboarding.set(true);
  if (isWarningCardSurface(surfaceID))
    coordinator_.telemetry_->capture(TelemetryEventName::browserWarningCardClicked, {{Key::surfaceID, surfaceID}});
  coordinator_.telemetry_->capture(TelemetryEventName::browserSetupViewed, {{Key::surfaceID, surfaceID}});
  coordinator_.experimentService_->resolveAssignment(ExperimentKey::browserSetupCopyV1, surfaceID, false);
}

void BrowserSetupGuide::completeBrowserOnboarding() {
  coordinator_.settings.browserOnboardingCompleted.set(true);
  coordinator_.interface.showsBrowserSetupOnboarding.set(false);
  if (!coordinator_.succeedsOrShowsFailure(
          [&] { coordinator_.store_->setSetting(AppSettingKey::browserOnboardingCompleted.key, "true"); }))
    return;
  coordinator_.telemetry_->capture(
      TelemetryEventName::browserSetupDismissed,
      {{Key::dismissAction, std::string("done")}, {Key::surfaceID, coordinator_.interface.browserSetupSurfaceID}});
}

void BrowserSetupGuide::dismissBrowserSetupOnboarding(std::string_view action) {
  coordinator_.interface.showsBrowserSetupOnboarding.set(false);
  coordinator_.telemetry_->capture(
      TelemetryEventName::browserSetupDismissed,
      {{Key::dismissAction, std::string(action)}, {Key::surfaceID, coordinator_.interface.browserSetupSurfaceID}});
}

void BrowserSetupGuide::openSafariExtensionSetup() {
  // Safari and its extension settings do not exist on this desktop: the setup ends where it
  // would after a failed request, with a message that says so. The interface offers no Safari
  // setup; this stays for callers of the operation.
  coordinator_.mainLoop_.post([weak = coordinator_.weak_from_this()] {
    const auto coordinator = weak.lock();
    if (!coordinator) return;
    coordinator->browserSetup_->openBrowserApplication(SetupBrowser::safari);
    coordinator->interface.warningBanner.set(std::string(kSafariSetupFailed));
  });
}

std::optional<Url> BrowserSetupGuide::chromeWebStoreListing() const {
  return validatedHTTPURL(configurationValue("CHROME_EXTENSION_URL", *coordinator_.dependencies_.bundle,
                                             coordinator_.dependencies_.environment));
}

bool BrowserSetupGuide::hasChromeWebStoreListing() const { return chromeWebStoreListing().has_value(); }

void BrowserSetupGuide::openChromeExtensionSetup() {
  const std::string_view chrome = counterpart(SetupBrowser::chrome).applicationName;
  if (const std::optional<Url> listing = chromeWebStoreListing())
    openURLInApplication(listing->text, chrome, std::string(kChromeWebStoreFailed));
  else
    openURLInApplication(std::string(kChromeExtensionsPage), chrome, std::string(kChromeExtensionsFailed));
}

void BrowserSetupGuide::openURLInApplication(const std::string& url, std::string_view applicationName,
                                             const std::string& failureMessage) {
  const SetupBrowserCounterpart* browser = counterpartNamed(applicationName);
  const std::optional<InstalledApplication> application =
      browser ? installedBrowser(browser->browser) : std::optional<InstalledApplication>();
  // Like a launcher that finds no such application: the message, nothing to report.
  if (!application) {
    coordinator_.interface.warningBanner.set(failureMessage);
    return;
  }
  try {
    coordinator_.dependencies_.desktopApplications->open(*application, {url});
  } catch (const std::exception& error) {
    coordinator_.reportError(error);
    coordinator_.interface.warningBanner.set(failureMessage);
  }
}

void BrowserSetupGuide::openBrowserApplication(SetupBrowser browser) {
  const std::optional<InstalledApplication> application = installedBrowser(browser);
  if (!application) return;
  try {
    coordinator_.dependencies_.desktopApplications->open(*application, {});
  } catch (const std::exception& error) {
    // Opened without completion handling: a failure here changes nothing on screen.
    coordinator_.logger().error(error.what());
  }
}

void BrowserSetupGuide::requestCameraAccess() {
  switch (coordinator_.inputs.cameraPermissionState.get()) {
    case CameraPermissionState::notDetermined:
      coordinator_.cameraWatcher_->requestAccessOrRefresh();
      break;
    case CameraPermissionState::unavailable:
      coordinator_.cameraWatcher_->refreshCapture();
      break;
    case CameraPermissionState::authorized:
    case CameraPermissionState::denied:
    case CameraPermissionState::restricted:
      openCameraPrivacySettings();
      break;
  }
}

void BrowserSetupGuide::openCameraPrivacySettings() {
  // The first known settings program installed here opens on its camera page; without one
  // the instruction alone says where to go.
  if (const std::optional<CameraPrivacySettings> program =
          installedCameraPrivacySettings(*coordinator_.dependencies_.desktopApplications)) {
    try {
      coordinator_.dependencies_.desktopApplications->open(program->application, program->arguments);
    } catch (const std::exception& error) {
      coordinator_.logger().error(error.what());
    }
  }
  coordinator_.interface.warningBanner.set(std::string(kCameraPrivacyInstruction));
}

bool BrowserSetupGuide::canOpenCameraPrivacySettings() const {
  return installedCameraPrivacySettings(*coordinator_.dependencies_.desktopApplications).has_value();
}

}  // namespace lanternmoss
