#include "ui/presenters/ToolbarStatusPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/ShellFacts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

ToolbarStatusPresentation ToolbarStatusPresentation::make(const SessionView& coordinator) {
  const auto& session = coordinator.live.currentSession.get();
  const auto& segments = coordinator.live.currentSegments.get();
  ToolbarStatusPresentation status;
  if (session) status.state = segments.empty() ? SessionState::unknown : segments.back().state;
  status.title = currentStateLabel(coordinator);
  status.isManualPause = lanternmoss::isManualPause(session);
  if (!session) {
    status.systemImageOverride = "checkmark.circle.fill"_symbol;
    status.tintOverride = NamedColor::green;
  }
  status.showsSessionControls = coordinator.interface.selectedDestination.get() != AppDestination::home;
  if (status.showsSessionControls) status.controls = sessionControlButtons(coordinator);
  return status;
}

}  // namespace lanternmoss
