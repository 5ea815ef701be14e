#include "ui/presenters/SessionStartPromptPresentation.hpp"

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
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

void SessionStartPromptPresentation::selectMode(SessionRequests& requests, FocusSessionMode mode) {
  const ExperimentDefinition& copy = experimentDefinition(ExperimentKey::sessionStartCopyV1);
  requests.selectSessionStartMode(mode, std::string(copy.defaultSurfaceID));
}

void SessionStartPromptPresentation::setPhoneDetection(SessionRequests& requests, bool enabled) {
  requests.updateSessionStartPhoneDetection(enabled);
}

void SessionStartPromptPresentation::setSignal(SessionRequests& requests, SessionStartSignal signal, bool enabled) {
  switch (signal) {
    case SessionStartSignal::cameraTracking:
      requests.updateSessionStartCameraTracking(enabled);
      return;
    case SessionStartSignal::phoneDetection:
      setPhoneDetection(requests, enabled);
      return;
    case SessionStartSignal::attentionRequired:
      requests.updateSessionStartRequiresAttention(enabled);
      return;
  }
}

}  // namespace lanternmoss
