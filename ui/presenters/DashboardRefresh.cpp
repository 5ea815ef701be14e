#include "ui/presenters/DashboardRefresh.hpp"

#include <exception>
#include <string>

#include "coordinator/SessionRequests.hpp"

namespace lanternmoss {

void refreshDashboardShowingFailure(SessionRequests& requests, bool light) {
  try {
    requests.refreshDashboardSnapshot(light);
  } catch (const std::exception& error) {
    requests.reportToBanner(error);
  }
}

}  // namespace lanternmoss
