#include "ui/presenters/SessionStartPromptPresentation.hpp"

#include "coordinator/SessionFace.hpp"
#include "services/ExperimentDefinition.hpp"
#include "ui/presenters/SessionStartTexts.hpp"

namespace lanternmoss {

const std::vector<std::string>& SessionStartPromptPresentation::suggestionTitles() {
  static const std::vector<std::string> titles{"Study", "Working", "Writing", "Reading", "Planning"};
  return titles;
}

std::string SessionStartPromptPresentation::signalsSubtitleFor(FocusSessionMode mode) {
  switch (mode) {
    case FocusSessionMode::screenFocus:
      return "Best when most of the work stays on your computer. Brief look-aways are okay, and phone checks stay off.";
    case FocusSessionMode::mixedStudy:
      return "Best when you stay at your desk but switch between your screen and other materials. Phone checks only "
             "work in the webcam frame.";
    case FocusSessionMode::strictAccountability:
      return "The strictest setup. Stay present, keep your phone out of the webcam frame, and keep your eyes on "
             "screen.";
    case FocusSessionMode::cameraLess:
      return "Keeps the camera off and relies on app, browser, and idle signals only.";
  }
  return {};
}

SessionStartPromptPresentation SessionStartPromptPresentation::make(const SessionView& coordinator) {
  const InterfaceState& prompt = coordinator.interface;
  const FocusSessionMode mode = prompt.sessionStartMode.get();
  const bool camera = prompt.sessionStartCameraTrackingEnabled.get();
  SessionStartPromptPresentation presentation;
  presentation.goalText = prompt.sessionStartGoalText.get();
  for (const std::string& title : suggestionTitles())
    presentation.suggestions.push_back({title, presentation.goalText == title});
  presentation.showsSessionModeSection = prompt.sessionStartShowsModePicker.get();
  presentation.modes = SessionModeCardPresentation::all(mode);
  presentation.signalsSubtitle = signalsSubtitleFor(mode);
  presentation.signalRows = {
      {SessionStartSignal::cameraTracking, "Camera tracking", sessionStartCameraLine(coordinator), camera,
       mode != FocusSessionMode::cameraLess},
      {SessionStartSignal::phoneDetection, "Phone detection", sessionStartPhoneLine(coordinator),
       prompt.sessionStartPhoneDetectionEnabled.get(), camera},
      {SessionStartSignal::attentionRequired, "Attention required", sessionStartAttentionLine(coordinator),
       prompt.sessionStartRequiresAttentionForFocus.get(),
       camera && coordinator.settings.attentionSignalsEnabled.get() && mode != FocusSessionMode::mixedStudy},
  };
  return presentation;
}

void SessionStartPromptPresentation::selectMode(SessionFace& coordinator, FocusSessionMode mode) {
  const ExperimentDefinition& copy = experimentDefinition(ExperimentKey::sessionStartCopyV1);
  coordinator.selectSessionStartMode(mode, std::string(copy.defaultSurfaceID));
}

void SessionStartPromptPresentation::setPhoneDetection(SessionFace& coordinator, bool enabled) {
  coordinator.updateSessionStartPhoneDetection(enabled);
}

void SessionStartPromptPresentation::setSignal(SessionFace& coordinator, SessionStartSignal signal, bool enabled) {
  switch (signal) {
    case SessionStartSignal::cameraTracking:
      coordinator.updateSessionStartCameraTracking(enabled);
      return;
    case SessionStartSignal::phoneDetection:
      setPhoneDetection(coordinator, enabled);
      return;
    case SessionStartSignal::attentionRequired:
      coordinator.updateSessionStartRequiresAttention(enabled);
      return;
  }
}

}  // namespace lanternmoss
