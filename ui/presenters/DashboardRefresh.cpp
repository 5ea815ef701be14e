#include "ui/presenters/DashboardRefresh.hpp"

#include <exception>
#include <string>

#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

void refreshDashboardShowingFailure(SessionCoordinator& coordinator, bool light) {
  try {
    coordinator.refreshDashboardSnapshot(light);
  } catch (const std::exception& error) {
    coordinator.sentry().capture(error, {});
    coordinator.interface.warningBanner.set(coordinator.describeFailure(error));
  }
}

}  // namespace lanternmoss
