#include "ui/presenters/SessionActions.hpp"

#include "coordinator/SessionFace.hpp"

namespace lanternmoss {

void performSessionAction(SessionFace& coordinator, SessionAction action) {
  switch (action) {
    case SessionAction::start:
      coordinator.requestSessionStart(true, true);
      return;
    case SessionAction::pause:
      coordinator.pauseSessionManually();
      return;
    case SessionAction::resume:
      try {
        coordinator.resumeSession();
      } catch (const std::exception& error) {
        coordinator.showFailure(error);
      }
      return;
    case SessionAction::stop:
      coordinator.stopSessionManually();
      return;
  }
}

}  // namespace lanternmoss
