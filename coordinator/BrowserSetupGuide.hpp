#pragma once

// Browser setup: each browser's connection status, the setup sheet and its telemetry, the
// actions that start a browser on its extension page, and the way to the camera's privacy
// settings. Programs are started detached and never waited for. Owned by the coordinator; the
// actions show failures (a browser that cannot be started shows its own message). Main thread
// only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "coordinator/BrowserSetup.hpp"
#include "coordinator/SetupBrowser.hpp"
#include "platform/DesktopApplications.hpp"
#include "platform/Url.hpp"

namespace lanternmoss {

class SessionCoordinator;

class BrowserSetupGuide {
 public:
  // The coordinator owns the part and outlives it.
  explicit BrowserSetupGuide(SessionCoordinator& coordinator) : coordinator_(coordinator) {}
  BrowserSetupGuide(const BrowserSetupGuide&) = delete;
  BrowserSetupGuide& operator=(const BrowserSetupGuide&) = delete;

  // Where the installed browser is (its program or .desktop file); none when it is not installed.
  std::optional<std::filesystem::path> applicationURL(SetupBrowser browser) const;
  // That browser's extension sent the last message, at most 180 s ago.
  bool isBrowserConnected(SetupBrowser browser) const;
  BrowserConnectionStatus browserConnectionStatus(SetupBrowser browser) const;
  void presentBrowserSetupOnboarding(const std::string& surfaceID);
  void completeBrowserOnboarding();
  void dismissBrowserSetupOnboarding(std::string_view action);
  void openSafariExtensionSetup();
  void openChromeExtensionSetup();
  bool hasChromeWebStoreListing() const;
  void openBrowserApplication(SetupBrowser browser);
  // Starts the named application on the URL; the failure message goes to the banner when it
  // cannot be started.
  void openURLInApplication(const std::string& url, std::string_view applicationName,
                            const std::string& failureMessage);
  void requestCameraAccess();
  void openCameraPrivacySettings();
  // Whether a settings program with a camera page is installed (GNOME's); without one, opening
  // the camera privacy settings only tells the user what to do.
  bool canOpenCameraPrivacySettings() const;

 private:
  // The installed browser (its program or .desktop file); none when it is not installed.
  std::optional<InstalledApplication> installedBrowser(SetupBrowser browser) const;
  // The configured Chrome Web Store listing, when it is an http(s) address.
  std::optional<Url> chromeWebStoreListing() const;

  SessionCoordinator& coordinator_;
};

}  // namespace lanternmoss
