#include "ui/presenters/HomeSetupCardPresentation.hpp"

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/presenters/CameraCapturePresentation.hpp"
#include "ui/presenters/ShellFacts.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

using P = CameraPermissionState;

}  // namespace

bool cameraNeedsSetup(const SessionView& coordinator) {
  const P permission = coordinator.inputs.cameraPermissionState.get();
  return permission == P::notDetermined || permission == P::denied || permission == P::restricted;
}

bool browserNeedsSetup(const SessionView& coordinator) {
  return !coordinator.inputs.lastBrowserExtensionMessageAt.get().has_value();
}

NamedColor homeLiveStateTint(const SessionView& coordinator) {
  if (isManualPause(coordinator.live.currentSession.get())) return NamedColor::yellow;
  const std::vector<StateSegmentRecord>& segments = coordinator.live.currentSegments.get();
  if (segments.empty()) return NamedColor::gray;
  switch (segments.back().state) {
    case SessionState::focused:
      return NamedColor::green;
    case SessionState::neutral:
      return NamedColor::blue;
    case SessionState::attentionRequired:
      return NamedColor::orange;
    case SessionState::digitalDistraction:
    case SessionState::phoneDistraction:
      return NamedColor::red;
    case SessionState::away:
      return NamedColor::yellow;
    case SessionState::unknown:
      return NamedColor::gray;
  }
  return NamedColor::gray;
}

HomeSetupCardPresentation HomeSetupCardPresentation::camera(const SessionView& coordinator) {
  HomeSetupCardPresentation card;
  card.title = "Camera";
  card.statusSymbol = "camera.badge.ellipsis"_symbol;
  card.statusTint = NamedColor::orange;
  // Asked only of a refused camera: it looks for a settings program.
  const auto refusedCue = [&coordinator] {
    return coordinator.canOpenCameraPrivacySettings() ? std::string("Open Camera Settings")
                                                      : std::string(CameraCapturePresentation::accessStepsTitle);
  };
  switch (coordinator.inputs.cameraPermissionState.get()) {
    case P::notDetermined:
      card.subtitle = "Optional setup for presence, attention, and phone visibility checks.";
      card.statusTitle = "Camera Setup Optional";
      card.detail =
          "You can allow camera access now, or skip it and let Lanternmoss keep using app, browser, and idle "
          "signals.";
      card.actionCue = "Turn on Camera Access";
      return card;
    case P::denied:
      card.subtitle = "Camera-based signals are off until camera access is re-enabled.";
      card.statusTitle = "Camera Access Denied";
      card.detail =
          "Lanternmoss can still track sessions without camera access, but phone and attention checks stay off until "
          "you give your user access to the camera (usually by joining the video group).";
      card.actionCue = refusedCue();
      return card;
    case P::restricted:
      card.subtitle = "Camera-based signals are unavailable because camera access is restricted on this computer.";
      card.statusTitle = "Camera Access Restricted";
      card.detail =
          "Camera access is restricted on this computer. Lanternmoss can keep using app, browser, and idle signals "
          "instead.";
      card.actionCue = refusedCue();
      return card;
    case P::authorized:
    case P::unavailable:
      break;
  }
  card.statusTitle = cameraStatusTitle(coordinator);
  card.statusSymbol = "camera"_symbol;
  card.detail = cameraDetailText(coordinator);
  // The state colour only while the camera reports a healthy sample.
  card.statusTint = coordinator.inputs.liveCameraHealth.get() == CameraHealth::ok ? homeLiveStateTint(coordinator)
                                                                                  : NamedColor::secondary;
  return card;
}

HomeSetupCardPresentation HomeSetupCardPresentation::browser(const SessionView& coordinator) {
  HomeSetupCardPresentation card;
  card.title = "Browser";
  if (browserNeedsSetup(coordinator)) {
    card.subtitle = "Optional setup for website-aware recaps.";
    card.statusTitle = "Browser Setup Optional";
    card.statusSymbol = "puzzlepiece.extension.fill"_symbol;
    card.statusTint = NamedColor::orange;
    card.detail =
        "Website tracking is still off on this computer. You can set up the Chrome extension any time to classify "
        "browser activity more accurately.";
    card.actionCue = "Open Browser Setup";
    return card;
  }
  card.statusSymbol = "network"_symbol;
  card.detail = browserChecksDetail(coordinator);
  if (coordinator.signalPhase() == SignalPhase::paused) {
    card.statusTitle = "Paused";
    card.statusTint = NamedColor::secondary;
  } else {
    card.statusTitle = coordinator.inputs.liveBrowserDomain.get().value_or(browserStatusTitle(coordinator));
    card.statusTint = NamedColor::accent;
  }
  return card;
}

void openBrowserSetupFromHomeCard(const SessionView& view, SessionRequests& requests) {
  if (view.interface.showsSessionStartPrompt.get()) {
    // The window opens browser setup for this surface once the prompt has gone.
    requests.deferBrowserSetupUntilSessionStartDismissed(std::string(kHomeBrowserCardSurfaceID));
    requests.dismissSessionStartPrompt();
    return;
  }
  requests.presentBrowserSetupOnboarding(kHomeBrowserCardSurfaceID);
}

}  // namespace lanternmoss
