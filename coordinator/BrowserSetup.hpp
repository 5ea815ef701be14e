#pragma once

// The browsers' connection states, and the settings programs that show the camera's privacy
// settings. What each browser is on this desktop is the table of SetupBrowser.hpp.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coordinator/SetupBrowser.hpp"
#include "model/Date.hpp"
#include "model/RawValue.hpp"
#include "platform/DesktopApplications.hpp"

namespace lanternmoss {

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

}  // namespace lanternmoss
