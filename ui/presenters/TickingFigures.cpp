#include "ui/presenters/TickingFigures.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/SessionStateTexts.hpp"

namespace lanternmoss {

TickingFigures TickingFigures::of(const SessionView& coordinator) {
  TickingFigures figures;
  if (!coordinator.live.currentSession.get()) return figures;
  figures.elapsedText = currentSessionElapsedText(coordinator);
  figures.breakdown = visibleSessionBreakdownMetrics(sessionBreakdownMetrics(coordinator));
  return figures;
}

}  // namespace lanternmoss
