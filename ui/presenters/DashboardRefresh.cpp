#include "ui/presenters/DashboardRefresh.hpp"

#include <exception>
#include <string>

#include "coordinator/SessionFace.hpp"

namespace lanternmoss {

void refreshDashboardShowingFailure(SessionFace& coordinator, bool light) {
  try {
    coordinator.refreshDashboardSnapshot(light);
  } catch (const std::exception& error) {
    coordinator.reportToBanner(error);
  }
}

}  // namespace lanternmoss
