#include "coordinator/BrowserSetup.hpp"

namespace lanternmoss {

const std::vector<CameraPrivacySettingsProgram>& cameraPrivacySettingsPrograms() {
  // GNOME's settings open on a panel named by their first argument.
  static const std::vector<CameraPrivacySettingsProgram> programs{
      {{{"gnome-control-center"}, {}, {}}, {"camera"}},
  };
  return programs;
}

bool isBrowserConnected(SetupBrowser browser, const std::optional<Date>& lastExtensionMessageAt,
                        const std::optional<std::string>& liveBrowserName, Date now) {
  return lastExtensionMessageAt && liveBrowserName == counterpart(browser).extensionSenderName &&
         now - *lastExtensionMessageAt <= kBrowserConnectionWindowSeconds;
}

}  // namespace lanternmoss
