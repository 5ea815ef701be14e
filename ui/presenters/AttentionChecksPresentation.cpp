#include "ui/presenters/AttentionChecksPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss {

AttentionChecksPresentation AttentionChecksPresentation::make(const SessionView& coordinator) {
  AttentionChecksPresentation presentation;
  presentation.checksOn = coordinator.settings.attentionSignalsEnabled.get();
  presentation.requiresAttention = coordinator.settings.requiresAttentionForFocusByDefault.get();
  presentation.requireEnabled = presentation.checksOn;
  presentation.showsHint = !presentation.checksOn;
  presentation.status = attentionStatusTitle(coordinator);
  presentation.baseline = attentionBaselineText(coordinator);
  presentation.setBaselineEnabled = coordinator.canSaveAttentionReference();
  presentation.clearBaselineEnabled = coordinator.settings.attentionCalibration.get().has_value();
  presentation.detail = attentionChecksDetail(coordinator);
  presentation.signalDetail = attentionSignalDetail(coordinator);
  return presentation;
}

}  // namespace lanternmoss
