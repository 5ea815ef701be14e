#include "ui/presenters/RootSheetState.hpp"

#include <string>

#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

namespace {

bool isRaised(const SessionCoordinator& coordinator, RootSheet sheet) {
  switch (sheet) {
    case RootSheet::firstOpenOnboarding:
      return coordinator.interface.showsFirstOpenOnboarding.get();
    case RootSheet::sessionStartPrompt:
      return coordinator.interface.showsSessionStartPrompt.get();
    case RootSheet::browserSetup:
      return coordinator.interface.showsBrowserSetupOnboarding.get();
    case RootSheet::sessionDetail:
      return coordinator.interface.showsSelectedSessionDetail.get() &&
             coordinator.interface.selectedDestination.get() == AppDestination::sessions;
  }
  return false;
}

}  // namespace

std::optional<RootSheet> RootSheetState::update(SessionCoordinator& coordinator) {
  if (presented_ && isRaised(coordinator, *presented_)) return presented_;
  const bool promptWent = presented_ == RootSheet::sessionStartPrompt;
  presented_.reset();
  if (promptWent) presentDeferredBrowserSetup(coordinator);
  for (RootSheet sheet : {RootSheet::firstOpenOnboarding, RootSheet::sessionStartPrompt, RootSheet::browserSetup,
                          RootSheet::sessionDetail}) {
    if (isRaised(coordinator, sheet)) {
      presented_ = sheet;
      break;
    }
  }
  return presented_;
}

bool RootSheetState::dismissInteractively(SessionCoordinator& coordinator, RootSheet sheet) {
  switch (sheet) {
    case RootSheet::firstOpenOnboarding:
      return false;
    case RootSheet::sessionStartPrompt:
      coordinator.dismissSessionStartPrompt();
      return true;
    case RootSheet::browserSetup:
      coordinator.interface.showsBrowserSetupOnboarding.set(false);
      return true;
    case RootSheet::sessionDetail:
      coordinator.interface.showsSelectedSessionDetail.set(false);
      return true;
  }
  return false;
}

void RootSheetState::presentDeferredBrowserSetup(SessionCoordinator& coordinator) {
  auto& deferred = coordinator.interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss;
  if (!deferred) return;
  const std::string surfaceID = *deferred;
  deferred.reset();
  coordinator.presentBrowserSetupOnboarding(surfaceID);
}

}  // namespace lanternmoss
