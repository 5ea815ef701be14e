#include "ui/presenters/RootSheetState.hpp"

#include <string>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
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

std::optional<RootSheet> RootSheetState::update(const SessionView& view, SessionRequests& requests) {
  // A session's detail is a look back: a sheet asked for meanwhile (the start prompt from the
  // toolbar, which the dimming leaves reachable) takes its place and the detail closes.
  bool detailGivesWay = false;
  if (presented_ == RootSheet::sessionDetail) {
    for (RootSheet other : {RootSheet::firstOpenOnboarding, RootSheet::sessionStartPrompt, RootSheet::browserSetup}) {
      detailGivesWay = detailGivesWay || isRaised(view, other);
    }
    if (detailGivesWay) presented_.reset();
  }
  if (presented_ && isRaised(view, *presented_)) return presented_;
  const bool promptWent = presented_ == RootSheet::sessionStartPrompt;
  presented_.reset();
  if (promptWent) presentDeferredBrowserSetup(requests);
  for (RootSheet sheet : {RootSheet::firstOpenOnboarding, RootSheet::sessionStartPrompt, RootSheet::browserSetup,
                          RootSheet::localDataReset, RootSheet::ruleTemplateConfirmation, RootSheet::sessionDetail}) {
    if (isRaised(view, sheet)) {
      presented_ = sheet;
      break;
    }
  }
  // Cleared last: observers told of it find the new sheet already chosen.
  if (detailGivesWay) requests.closeSessionDetail();
  return presented_;
}

bool RootSheetState::dismissInteractively(SessionRequests& requests, RootSheet sheet) {
  switch (sheet) {
    case RootSheet::firstOpenOnboarding:
      return false;
    case RootSheet::sessionStartPrompt:
      requests.dismissSessionStartPrompt();
      return true;
    case RootSheet::browserSetup:
      // Its cancel exit, "I’ll Do This Later", reported as that button reports it.
      BrowserSetupPresentation::dismiss(requests, BrowserSetupPresentation::laterAction);
      return true;
    case RootSheet::localDataReset:
    case RootSheet::ruleTemplateConfirmation:
      return false;
    case RootSheet::sessionDetail:
      requests.closeSessionDetail();
      return true;
  }
  return false;
}

void RootSheetState::presentDeferredBrowserSetup(SessionRequests& requests) { requests.presentDeferredBrowserSetup(); }

}  // namespace lanternmoss
