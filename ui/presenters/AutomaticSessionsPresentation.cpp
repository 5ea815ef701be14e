#include "ui/presenters/AutomaticSessionsPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "platform/LoginItemService.hpp"

namespace lanternmoss {

AutomaticSessionsPresentation AutomaticSessionsPresentation::make(const SessionView& coordinator) {
  const LoginItemService* loginItems = coordinator.loginItems();
  return make(coordinator.settings.automaticSessionOnLoginEnabled.get(), loginItems && loginItems->isRegistered());
}

AutomaticSessionsPresentation AutomaticSessionsPresentation::make(bool switchOn, bool registered) {
  AutomaticSessionsPresentation presentation;
  presentation.switchOn = switchOn;
  if (!switchOn)
    presentation.explanation =
        "Launch Lanternmoss at login, start a session quietly, and stop that auto-started session on sleep.";
  else if (registered)
    presentation.explanation =
        "Lanternmoss will launch quietly at login, start a session automatically, and stop that auto-started session "
        "when the computer sleeps.";
  else
    presentation.explanation = "Lanternmoss could not confirm the autostart entry yet.";
  return presentation;
}

}  // namespace lanternmoss
