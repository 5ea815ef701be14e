#include "ui/presenters/SessionStateTexts.hpp"

#include <map>
#include <string_view>

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionView.hpp"
#include "engine/EngineConstants.hpp"
#include "engine/ReasonTitles.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kReturnToCamera = "Return to the camera before resuming this session.";

std::string_view stateSymbol(SessionState state) {
  switch (state) {
    case SessionState::focused:
      return "checkmark.circle.fill";
    case SessionState::neutral:
      return "minus.circle.fill";
    case SessionState::attentionRequired:
      return "eyes.inverse";
    case SessionState::digitalDistraction:
      return "exclamationmark.triangle.fill";
    case SessionState::phoneDistraction:
      return "iphone.gen3.circle.fill";
    case SessionState::away:
      return "person.crop.circle.badge.exclamationmark";
    case SessionState::unknown:
      break;
  }
  return "questionmark.circle.fill";
}

std::string_view explanationForReasonKey(std::string_view key) {
  static const std::map<std::string_view, std::string_view, std::less<>> explanations{
      {reason::notDistracting, "No distracting signal is active right now."},
      {reason::productiveMatch, "A productive app or site is active, so this time counts as focused."},
      {reason::activityMissing, "Lanternmoss is waiting for the first app or browser signal."},
      {reason::cameraWarmup, "Lanternmoss is starting the camera and waiting for the first trusted sample."},
      {reason::cameraMissing, "Waiting for the first camera sample."},
      {reason::cameraStale, "Camera input is stale."},
      {reason::idleAfk,
       "No input was detected and the camera stopped updating, so this time is being treated as away."},
      {reason::hardModeAttentionRequired, "On-screen attention is required before time counts as focused."},
      {reason::confidenceLow, "Camera input is still settling."},
      {reason::neutralMatch, "This app or site is allowed, but it is not counted as focused work."},
      {reason::strictRequiresProductiveMatch,
       "This app or site is not on your productive list yet, so this time is not counting as focus."},
      {reason::permissionDenied, "Camera permission is denied."},
      {reason::unavailable, "The selected camera is unavailable."},
      {reason::inferenceError, "Camera inference failed."},
      {reason::personMissing, "No person is visible in the webcam frame."},
      {reason::autoPausePersonMissing, "No person was visible for 30 minutes, so the session auto-paused."},
      {reason::phoneVisible, "A phone is visible in the webcam frame, so this time does not count as focused."},
      {reason::autoPausePhoneVisible,
       "A phone is visible in the webcam frame, so this time does not count as focused."},
      {reason::distractingDomain, "A distracting website is frontmost."},
      {reason::autoPauseDistractingDomain, "A distracting website is frontmost."},
      {reason::distractingApp, "A distracting app is frontmost."},
      {reason::autoPauseDistractingApp, "A distracting app is frontmost."},
      {reason::manual, "The session is paused manually."},
      {reason::sleep, "The computer went to sleep."},
      {reason::screenInactive, "The screen locked, the screensaver started, or the display went to sleep."},
  };
  const auto found = explanations.find(key);
  return found == explanations.end() ? "Lanternmoss is waiting for a clearer signal." : found->second;
}

bool presentAndNotEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

const StateSegmentRecord* lastSegment(const SessionView& view) {
  const std::vector<StateSegmentRecord>& segments = view.live.currentSegments.get();
  return segments.empty() ? nullptr : &segments.back();
}

}  // namespace

std::string currentStateLabel(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (!session) return "Ready";
  if (pausedWithoutAutoPause(*session)) return "Paused";
  const std::string key = view.currentReasonKey();
  if (key == reason::cameraWarmup) return "Setting Up";
  if (key == reason::hardModeAttentionRequired) return "Attention Required";
  if (key == reason::activityMissing) return "Checking";
  return std::string(displayLabel(view.currentState()));
}

std::string menuBarStateLabel(const SessionView& view) {
  if (!view.live.currentSession.get()) return "Ready";
  if (view.currentReasonKey() == reason::hardModeAttentionRequired) return "Attention";
  return currentStateLabel(view);
}

std::string menuBarStatusSymbolName(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (!session) return "checkmark.circle.fill";
  // Unlike the labels, a pause without a recorded reason follows the segments here.
  if (session->status == SessionStatus::paused && session->lastPauseReason &&
      !isAutoPauseReason(session->lastPauseReason))
    return "pause.circle.fill";
  if (view.currentReasonKey() == reason::cameraWarmup) return "camera.aperture";
  return std::string(stateSymbol(view.currentState()));
}

std::string currentSessionElapsedText(const SessionView& view) {
  if (!view.live.currentSession.get()) return "00:00";
  const SessionBreakdown breakdown = view.currentSessionLiveBreakdown();
  const double total = breakdown.focused + breakdown.neutral + breakdown.attention + breakdown.phone +
                       breakdown.digital + breakdown.away + breakdown.unknown + breakdown.setup;
  return elapsedDurationFormatter.string(total > 0 ? total : 0).value_or("00:00");
}

std::string menuBarAccessibilityLabel(const SessionView& view) {
  if (!view.live.currentSession.get()) return "Lanternmoss ready";
  return "Lanternmoss " + currentStateLabel(view) + ", " + currentSessionElapsedText(view);
}

std::string currentReasonLabel(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (!session) return "No Session";
  if (pausedWithoutAutoPause(*session)) return "Session Paused";
  const std::string key = view.currentReasonKey();
  if (key == reason::hardModeAttentionRequired) return "Attention required";
  const StateSegmentRecord* last = lastSegment(view);
  if (last) {
    switch (last->state) {
      case SessionState::focused:
        return "No active issue";
      case SessionState::neutral:
        return last->reason == reason::strictRequiresProductiveMatch ? "Needs productive rule" : "Neutral activity";
      case SessionState::attentionRequired:
        return "Attention required";
      case SessionState::digitalDistraction:
        return "Distracting site or app";
      case SessionState::phoneDistraction:
        return "Phone visible";
      case SessionState::away:
        return last->reason == reason::idleAfk ? "Away" : "Person missing";
      case SessionState::unknown:
        break;
    }
  }
  if (!session->cameraTrackingEnabled && key.empty()) return "Waiting for activity";
  if (!last) return "Unknown";
  return std::string(titleForReason(last->reason).value_or("Unknown"));
}

std::string currentStateExplanation(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (!session) return "Start a session to have Lanternmoss evaluate camera, browser, and rule signals.";
  const std::string key = view.currentReasonKey();
  const bool noActivity =
      key == reason::activityMissing ||
      (!session->cameraTrackingEnabled && view.currentState() == SessionState::unknown && key.empty());
  // No app comes because the desktop tells none: waiting would wait for ever.
  if (noActivity && session->status == SessionStatus::running && !view.inputs.accessibilityPermissionGranted.get())
    return "Your desktop is not telling Lanternmoss which app is in front, so this time stays unknown.";
  if (!session->cameraTrackingEnabled && view.currentState() == SessionState::unknown && key.empty())
    return "Lanternmoss is waiting for the first app or browser signal.";
  return std::string(explanationForReasonKey(key));
}

std::optional<std::string> currentSourceText(const SessionView& view) {
  if (view.currentReasonKey() == reason::hardModeAttentionRequired) return std::nullopt;
  if (const StateSegmentRecord* last = lastSegment(view); last && last->payload.sourceLabel)
    return normalizedSourceLabel(*last->payload.sourceLabel);
  const std::optional<std::string>& bundleID = view.inputs.liveFrontmostAppBundleID.get();
  const std::optional<std::string>& domain = view.inputs.liveBrowserDomain.get();
  if (bundleID && supportedBrowserNames().contains(*bundleID) && domain) {
    const std::optional<std::string>& pageTitle = view.inputs.liveBrowserPageTitle.get();
    return normalizedSourceLabel(presentAndNotEmpty(pageTitle) ? *domain + " · " + *pageTitle : *domain);
  }
  const std::optional<std::string>& appName = view.inputs.liveFrontmostAppName.get();
  if (const std::optional<std::string>& windowTitle = view.inputs.liveFrontmostWindowTitle.get();
      presentAndNotEmpty(windowTitle))
    return normalizedSourceLabel(appName.value_or("App") + " · " + *windowTitle);
  if (appName) return normalizedSourceLabel(*appName);
  return std::nullopt;
}

std::optional<std::string> resumeBlockedReason(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (!session || session->status != SessionStatus::paused ||
      session->lastPauseReason != reason::autoPausePersonMissing || view.canResumeCurrentSession())
    return std::nullopt;
  return std::string(kReturnToCamera);
}

}  // namespace lanternmoss
