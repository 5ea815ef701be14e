#pragma once

// The "Notifications" and "Browser Setup" cards: the notification switch with the desktop's
// permission, and the two browsers' connection with the ways into browser setup (none into
// Safari, which Linux does not have).

#include <string>
#include <string_view>
#include <vector>

#include "ui/presenters/BrowserSetupPresentation.hpp"

namespace lanternmoss {

class SessionView;

struct NotificationSettingsPresentation {
  static constexpr std::string_view toggleLabel = "Notify when the session state changes";
  static constexpr std::string_view accessLabel = "System Access";
  static constexpr std::string_view allowTitle = "Allow Notifications";
  static constexpr std::string_view openSetupTitle = "Open Browser Setup";
  static constexpr std::string_view browserFootnote =
      "Safari is not available on Linux. Google Chrome can be added as an optional extension from the Chrome Web "
      "Store.";
  // The surface browser setup is opened from.
  static constexpr std::string_view surfaceID = "settings";

  bool toggleOn = false;
  std::string systemAccess{};
  std::string detail{};
  // Only while notifications are on and the desktop was never asked.
  bool showsAllowButton = false;
  // Safari, then Google Chrome: the name as title, the status title as subtitle, the detail.
  std::vector<BrowserSetupCardPresentation> browsers{};
  std::string chromeSetupTitle{};

  bool operator==(const NotificationSettingsPresentation&) const = default;

  static NotificationSettingsPresentation make(const SessionView& coordinator);
};

}  // namespace lanternmoss
