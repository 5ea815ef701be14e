#include "ui/presenters/HomeStatePresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "engine/EngineConstants.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

using S = SessionState;

HomeStatePresentation row(std::string key, S state, std::string title, std::optional<std::string> symbol,
                          PresentedColor tint, std::string headline, std::string detail,
                          std::optional<PresentedColor> accent, double surface, bool alert, double headlineSize) {
  return {
      state, std::move(title), std::move(symbol), tint, std::move(headline), std::move(detail), accent, surface, alert,
      alert, headlineSize,     std::move(key)};
}

const SrgbColor kNeutralTint{0.23, 0.55, 0.88};
const SrgbColor kDigitalTint{0.92, 0.56, 0.20};
const SrgbColor kPhoneTint{0.84, 0.24, 0.22};

const HomeStatePresentation& pausedReturnPresentation() {
  static const HomeStatePresentation value =
      row("paused_return", S::away, "Return To Camera", "person.crop.circle.badge.exclamationmark"_symbol,
          kHomeAwayTint, "Session paused", "Return to the camera, then resume the session when you are ready.",
          kHomeAwayTint, 0.06, false, 24);
  return value;
}

const HomeStatePresentation& pausedSleepPresentation() {
  static const HomeStatePresentation value =
      row("paused_sleep", S::unknown, "Paused", "moon.zzz.fill"_symbol, NamedColor::yellow, "Session paused",
          "This session paused because the computer went to sleep. Resume when you are ready.", NamedColor::yellow,
          0.05, false, 24);
  return value;
}

const HomeStatePresentation& pausedScreenInactivePresentation() {
  static const HomeStatePresentation value =
      row("paused_screen_inactive", S::unknown, "Paused", "lock.fill"_symbol, NamedColor::yellow, "Session paused",
          "This session paused because the screen became inactive. Resume when you are ready.", NamedColor::yellow,
          0.05, false, 24);
  return value;
}

const HomeStatePresentation& recoveredPresentation() {
  static const HomeStatePresentation value =
      row("recovered", S::focused, "Focused", "checkmark.circle.fill"_symbol, NamedColor::green, "Back on track",
          "Focus time is counting again.", NamedColor::green, 0.035, false, 26);
  return value;
}

const HomeStatePresentation& neutralPresentation() {
  static const HomeStatePresentation value =
      row("neutral", S::neutral, "Neutral", "minus.circle.fill"_symbol, kNeutralTint, "Neutral Activity",
          "This app or site is allowed, but it is not counted as focused work.", kNeutralTint, 0.05, false, 26);
  return value;
}

const HomeStatePresentation& attentionPresentation() {
  static const HomeStatePresentation value =
      row("attention", S::away, "Attention Required", "eyes"_symbol, kHomeAwayTint, "Not Focused",
          "Look back at the display for time to count as focused.", kHomeAwayTint, 0.08, true, 30);
  return value;
}

const HomeStatePresentation& digitalPresentation() {
  static const HomeStatePresentation value =
      row("digital", S::digitalDistraction, "Distracted", "exclamationmark.triangle.fill"_symbol, kDigitalTint,
          "Not Focused", "A distracting app or site is frontmost.", kDigitalTint, 0.08, true, 30);
  return value;
}

const HomeStatePresentation& phonePresentation() {
  static const HomeStatePresentation value =
      row("phone", S::phoneDistraction, "Phone Detected", "iphone.gen3.circle.fill"_symbol, kPhoneTint, "Not Focused",
          "Phone detected in the webcam frame.", kPhoneTint, 0.10, true, 30);
  return value;
}

bool isRecoverySource(const std::string& stateRawValue) {
  const std::optional<S> state = fromRawValue<S>(stateRawValue);
  return state == S::attentionRequired || state == S::digitalDistraction || state == S::phoneDistraction ||
         state == S::away;
}

}  // namespace

LiveHeroObservationKey LiveHeroObservationKey::of(const SessionView& coordinator) {
  LiveHeroObservationKey key;
  if (const std::optional<FocusSessionRecord>& session = coordinator.live.currentSession.get()) {
    key.sessionID = session->id;
    key.sessionStatusRawValue = std::string(rawValue(session->status));
  }
  const std::vector<StateSegmentRecord>& segments = coordinator.live.currentSegments.get();
  key.stateRawValue = std::string(rawValue(segments.empty() ? S::unknown : segments.back().state));
  key.effectiveReason = coordinator.currentReasonKey();
  return key;
}

const HomeStatePresentation& HomeStatePresentation::readyPresentation() {
  static const HomeStatePresentation value =
      row("idle", S::focused, "Ready", "checkmark.circle.fill"_symbol, NamedColor::green, "Ready to start",
          "Start a session when you want Lanternmoss to classify what is happening.", std::nullopt, 0, false, 24);
  return value;
}

const HomeStatePresentation& HomeStatePresentation::focusedPresentation() {
  static const HomeStatePresentation value = row("focused", S::focused, "Focused", std::nullopt, NamedColor::green,
                                                 "Focused", "Focus time is counting.", std::nullopt, 0, false, 24);
  return value;
}

const HomeStatePresentation& HomeStatePresentation::pausedPresentation() {
  static const HomeStatePresentation value =
      row("paused", S::unknown, "Paused", "pause.fill"_symbol, NamedColor::yellow, "Session paused",
          "Resume when you are ready to keep tracking this session.", std::nullopt, 0, false, 24);
  return value;
}

const HomeStatePresentation& HomeStatePresentation::checkingCameraPresentation() {
  static const HomeStatePresentation value =
      row("checking", S::unknown, "Checking", "camera.aperture"_symbol, NamedColor::gray, "Checking session signals",
          "Lanternmoss is waiting for a stable camera and activity signal.", std::nullopt, 0, false, 24);
  return value;
}

const HomeStatePresentation& HomeStatePresentation::checkingActivityPresentation() {
  static const HomeStatePresentation value =
      row("checking_activity", S::unknown, "Checking", "app.connected.to.app.below.fill"_symbol, NamedColor::gray,
          "Checking session signals", "Lanternmoss is waiting for the first app or browser signal.", std::nullopt, 0,
          false, 24);
  return value;
}

HomeStatePresentation HomeStatePresentation::awayPresentation(PresentedColor tint, const std::string& reasonKey) {
  const std::string detail = reasonKey == reason::idleAfk
                                 ? "Away from the computer. Return to the display for time to count again."
                                 : "Lanternmoss cannot see you right now.";
  return row("away_" + reasonKey, S::away, "Away", "person.crop.circle.badge.exclamationmark"_symbol, tint,
             "Not Focused", detail, tint, 0.07, true, 30);
}

HomeStatePresentation HomeStatePresentation::of(const SessionView& coordinator, bool showsRecoveryCallout) {
  const std::optional<FocusSessionRecord>& session = coordinator.live.currentSession.get();
  if (!session) return readyPresentation();
  if (session->status == SessionStatus::paused) {
    const std::string pauseReason = session->lastPauseReason.value_or("");
    if (pauseReason == reason::autoPausePersonMissing) return pausedReturnPresentation();
    if (pauseReason == reason::sleep) return pausedSleepPresentation();
    if (pauseReason == reason::screenInactive) return pausedScreenInactivePresentation();
    return pausedPresentation();
  }
  const std::vector<StateSegmentRecord>& segments = coordinator.live.currentSegments.get();
  const S state = segments.empty() ? S::unknown : segments.back().state;
  if (showsRecoveryCallout && state == S::focused) return recoveredPresentation();
  const std::string reasonKey = coordinator.currentReasonKey();
  if (reasonKey == reason::hardModeAttentionRequired) return attentionPresentation();
  switch (state) {
    case S::focused:
      return focusedPresentation();
    case S::neutral:
      return neutralPresentation();
    case S::attentionRequired:
      return attentionPresentation();
    case S::digitalDistraction:
      return digitalPresentation();
    case S::phoneDistraction:
      return phonePresentation();
    case S::away:
      return awayPresentation(kHomeAwayTint, reasonKey);
    case S::unknown:
      break;
  }
  return session->cameraTrackingEnabled ? checkingCameraPresentation() : checkingActivityPresentation();
}

bool isFocusRecovery(const std::optional<LiveHeroObservationKey>& previous, const LiveHeroObservationKey& current) {
  if (current.sessionStatusRawValue != "running" || current.stateRawValue != "focused" || !current.sessionID)
    return false;
  if (!previous || !previous->sessionID || previous->sessionID != current.sessionID ||
      previous->sessionStatusRawValue != "running")
    return false;
  return previous->effectiveReason == reason::hardModeAttentionRequired || isRecoverySource(previous->stateRawValue);
}

}  // namespace lanternmoss
