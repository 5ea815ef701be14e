#include "ui/presenters/AttentionChecksPresentation.hpp"

#include "coordinator/SessionView.hpp"

namespace lanternmoss {

AttentionChecksPresentation AttentionChecksPresentation::make(const SessionView& coordinator) {
  AttentionChecksPresentation presentation;
  presentation.checksOn = coordinator.settings.attentionSignalsEnabled.get();
  presentation.requiresAttention = coordinator.settings.requiresAttentionForFocusByDefault.get();
  presentation.requireEnabled = presentation.checksOn;
  presentation.showsHint = !presentation.checksOn;
  presentation.status = coordinator.attentionStatusTitle();
  presentation.baseline = coordinator.attentionBaselineText();
  presentation.setBaselineEnabled = coordinator.canSaveAttentionReference();
  presentation.clearBaselineEnabled = coordinator.settings.attentionCalibration.get().has_value();
  presentation.detail = coordinator.attentionChecksDetail();
  presentation.signalDetail = coordinator.attentionSignalDetail();
  return presentation;
}

}  // namespace lanternmoss
