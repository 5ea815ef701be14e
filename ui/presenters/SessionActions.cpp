#include "ui/presenters/SessionActions.hpp"

#include "coordinator/SessionRequests.hpp"

namespace lanternmoss {

void performSessionAction(SessionRequests& requests, SessionAction action) {
  switch (action) {
    case SessionAction::start:
      requests.requestSessionStart(true, true);
      return;
    case SessionAction::pause:
      requests.pauseSessionManually();
      return;
    case SessionAction::resume:
      try {
        requests.resumeSession();
      } catch (const std::exception& error) {
        requests.showFailure(error);
      }
      return;
    case SessionAction::stop:
      requests.stopSessionManually();
      return;
  }
}

}  // namespace lanternmoss
