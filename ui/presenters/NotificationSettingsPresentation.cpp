#include "ui/presenters/NotificationSettingsPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/BrowserConnectionTexts.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss {

NotificationSettingsPresentation NotificationSettingsPresentation::make(const SessionView& coordinator) {
  NotificationSettingsPresentation presentation;
  presentation.toggleOn = coordinator.settings.liveNotificationsEnabled.get();
  presentation.systemAccess = notificationStatusTitle(coordinator);
  presentation.detail = notificationStatusDetail(coordinator);
  presentation.showsAllowButton =
      presentation.toggleOn &&
      coordinator.notifications.notificationPermissionState.get() == NotificationPermissionState::notDetermined;
  for (const SetupBrowser browser : {SetupBrowser::safari, SetupBrowser::chrome})
    presentation.browsers.push_back(BrowserSetupPresentation::card(coordinator, browser));
  presentation.chromeSetupTitle = chromeExtensionSetupButtonTitle(coordinator);
  return presentation;
}

}  // namespace lanternmoss
