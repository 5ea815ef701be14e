#include "ui/presenters/RootSheetState.hpp"

#include <string>

#include "coordinator/SessionFace.hpp"
#include "ui/presenters/BrowserSetupPresentation.hpp"

namespace lanternmoss {

bool RootSheetState::isRaised(const SessionView& coordinator, RootSheet sheet) const {
  switch (sheet) {
    case RootSheet::firstOpenOnboarding:
      return coordinator.interface.showsFirstOpenOnboarding.get();
    case RootSheet::sessionStartPrompt:
      return coordinator.interface.showsSessionStartPrompt.get();
    case RootSheet::browserSetup:
      return coordinator.interface.showsBrowserSetupOnboarding.get();
    case RootSheet::localDataReset:
    case RootSheet::ruleTemplateConfirmation:
      return screenSheet_ == sheet;
    case RootSheet::sessionDetail:
      return coordinator.interface.showsSelectedSessionDetail.get() &&
             coordinator.interface.selectedDestination.get() == AppDestination::sessions;
  }
  return false;
}

std::optional<RootSheet> RootSheetState::update(SessionFace& coordinator) {
  // A session's detail is a look back: a sheet asked for meanwhile (the start prompt from the
  // toolbar, which the dimming leaves reachable) takes its place and the detail closes.
  bool detailGivesWay = false;
  if (presented_ == RootSheet::sessionDetail) {
    for (RootSheet other : {RootSheet::firstOpenOnboarding, RootSheet::sessionStartPrompt, RootSheet::browserSetup}) {
      detailGivesWay = detailGivesWay || isRaised(coordinator, other);
    }
    if (detailGivesWay) presented_.reset();
  }
  if (presented_ && isRaised(coordinator, *presented_)) return presented_;
  const bool promptWent = presented_ == RootSheet::sessionStartPrompt;
  presented_.reset();
  if (promptWent) presentDeferredBrowserSetup(coordinator);
  for (RootSheet sheet : {RootSheet::firstOpenOnboarding, RootSheet::sessionStartPrompt, RootSheet::browserSetup,
                          RootSheet::localDataReset, RootSheet::ruleTemplateConfirmation, RootSheet::sessionDetail}) {
    if (isRaised(coordinator, sheet)) {
      presented_ = sheet;
      break;
    }
  }
  // Cleared last: observers told of it find the new sheet already chosen.
  if (detailGivesWay) coordinator.closeSessionDetail();
  return presented_;
}

bool RootSheetState::dismissInteractively(SessionFace& coordinator, RootSheet sheet) {
  switch (sheet) {
    case RootSheet::firstOpenOnboarding:
      return false;
    case RootSheet::sessionStartPrompt:
      coordinator.dismissSessionStartPrompt();
      return true;
    case RootSheet::browserSetup:
      // Its cancel exit, "I’ll Do This Later", reported as that button reports it.
      BrowserSetupPresentation::dismiss(coordinator, BrowserSetupPresentation::laterAction);
      return true;
    case RootSheet::localDataReset:
    case RootSheet::ruleTemplateConfirmation:
      return false;
    case RootSheet::sessionDetail:
      coordinator.closeSessionDetail();
      return true;
  }
  return false;
}

void RootSheetState::presentDeferredBrowserSetup(SessionFace& coordinator) {
  coordinator.presentDeferredBrowserSetup();
}

}  // namespace lanternmoss
