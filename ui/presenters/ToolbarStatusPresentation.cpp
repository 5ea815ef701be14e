#include "ui/presenters/ToolbarStatusPresentation.hpp"

#include "coordinator/SessionCoordinator.hpp"
#include "ui/presenters/MenuBarLabelPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

ToolbarStatusPresentation ToolbarStatusPresentation::make(const SessionCoordinator& coordinator) {
  const auto& session = coordinator.live.currentSession.get();
  const auto& segments = coordinator.live.currentSegments.get();
  ToolbarStatusPresentation status;
  if (session) status.state = segments.empty() ? SessionState::unknown : segments.back().state;
  status.title = coordinator.currentStateLabel();
  status.isManualPause = lanternmoss::isManualPause(session);
  if (!session) {
    status.systemImageOverride = "checkmark.circle.fill"_symbol;
    status.tintOverride = NamedColor::green;
  }
  status.showsSessionControls = coordinator.interface.selectedDestination.get() != AppDestination::home;
  status.symbolName = status.systemImageOverride.value_or(coordinator.menuBarStatusSymbolName());
  status.tint = status.tintOverride.value_or(menuBarTint(ShellFacts::read(false, std::nullopt, &coordinator)));
  return status;
}

}  // namespace lanternmoss
