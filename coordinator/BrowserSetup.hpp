#pragma once

// The browsers whose extensions feed the coordinator, how each is found on this desktop, and
// the texts of their setup. One table holds what each browser is here; the settings program
// that shows the camera's privacy settings has its own.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.hpp"
#include "model/RawValue.hpp"
#include "platform/DesktopApplications.hpp"

namespace lanternmoss {

enum class SetupBrowser { safari, chrome };

template <>
struct RawValues<SetupBrowser> {
  static constexpr std::string_view typeName = "SetupBrowser";
  static constexpr std::array table{rawCase(SetupBrowser::safari, "safari"), rawCase(SetupBrowser::chrome, "chrome")};
  static constexpr bool withoutJsonCoding = true;
};

// In order: not installed; installed and not running; running without a recent extension
// message; a message from its extension within the connection window.
enum class BrowserConnectionStatus { notInstalled, installed, running, connected };

template <>
struct RawValues<BrowserConnectionStatus> {
  static constexpr std::string_view typeName = "BrowserConnectionStatus";
  static constexpr std::array table{rawCase(BrowserConnectionStatus::notInstalled, "not_installed"),
                                    rawCase(BrowserConnectionStatus::installed, "installed"),
                                    rawCase(BrowserConnectionStatus::running, "running"),
                                    rawCase(BrowserConnectionStatus::connected, "connected")};
  static constexpr bool withoutJsonCoding = true;
};

// What one browser is on this desktop.
struct SetupBrowserPlatform {
  SetupBrowser browser;
  // The bundle identifier the rest of the system knows the browser by.
  std::string_view bundleID;
  // The name the interface and the setup actions use.
  std::string_view applicationName;
  // The browser name its extension's messages carry (liveBrowserName).
  std::string_view extensionBrowserName;
  // Its programs, .desktop files and process names; empty when it does not exist here.
  DesktopApplicationNames desktop;
};

const SetupBrowserPlatform& setupBrowserPlatform(SetupBrowser browser);
// The browser the interface names so ("Google Chrome"), if it is one of them.
const SetupBrowserPlatform* setupBrowserPlatformNamed(std::string_view applicationName);

// The settings program that opens on the camera's privacy page, with the arguments that
// select that page.
struct CameraPrivacySettingsProgram {
  DesktopApplicationNames desktop;
  std::vector<std::string> arguments;
};
const std::vector<CameraPrivacySettingsProgram>& cameraPrivacySettingsPrograms();

// How long after its last message a browser's extension still counts as connected, inclusive.
inline constexpr double kBrowserConnectionWindowSeconds = 180;

// The latest extension message came from this browser within the window.
bool isBrowserConnected(SetupBrowser browser, const std::optional<Date>& lastExtensionMessageAt,
                        const std::optional<std::string>& liveBrowserName, Date now);

// The explanation under a browser's status; `domain` is the latest active domain.
std::string browserConnectionDetail(SetupBrowser browser, BrowserConnectionStatus status,
                                    const std::optional<std::string>& domain);

// The names the screens show: "Safari", "Google Chrome"; "Not Installed", ...
std::string_view setupBrowserTitle(SetupBrowser browser);
std::string_view browserConnectionStatusTitle(BrowserConnectionStatus status);

}  // namespace lanternmoss
