// The way into a session: the request for the start prompt, the prompt and its remembered
// choices, the start itself, the login start, which watchers a session keeps, and what a lost
// camera changes.

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/AppSettingKeys.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/TextLimits.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kSessionStartPromptSurface = "session_start_prompt";
constexpr std::string_view kAutoLoginSurface = "auto_login";

struct ModeDefaults {
  bool cameraTracking;
  bool phoneDetection;
  bool attentionRequired;
};

ModeDefaults modeDefaults(FocusSessionMode mode, bool attentionSignalsEnabled) {
  switch (mode) {
    case FocusSessionMode::screenFocus:
      return {true, false, attentionSignalsEnabled};
    case FocusSessionMode::mixedStudy:
      return {true, true, false};
    case FocusSessionMode::strictAccountability:
      return {true, true, attentionSignalsEnabled};
    case FocusSessionMode::cameraLess:
      return {false, false, false};
  }
  return {false, false, false};
}

bool cameraRefused(CameraPermissionState state) {
  return state == CameraPermissionState::denied || state == CameraPermissionState::restricted ||
         state == CameraPermissionState::unavailable;
}

bool asksForAttention(FocusSessionMode mode) {
  return mode == FocusSessionMode::screenFocus || mode == FocusSessionMode::strictAccountability;
}

}  // namespace

void SessionCoordinator::requestSessionStart(bool freshStart, bool showModePicker) {
  if (const std::optional<FocusSessionRecord> current = live.currentSession.get()) {
    succeedsOrShowsFailure([&] { stopIfInactive(*current, true, true); });
  }
  // A session that is still current is neither resumed nor restarted from here.
  if (live.currentSession.get()) return;
  if (freshStart) interface.sessionStartGoalText.set("");
  presentSessionStartPrompt(freshStart, showModePicker);
}

void SessionCoordinator::presentSessionStartPrompt(bool restoreRememberedMode, bool showModePicker) {
  if (restoreRememberedMode) {
    succeedsOrShowsFailure([&] {
      const FocusSessionMode mode =
          focusSessionModeFromStoredValue(store_->stringSetting(AppSettingKey::rememberedSessionStartMode))
              .value_or(AppSettingKey::rememberedSessionStartModeAbsentValue);
      interface.sessionStartMode.set(mode);
      applySessionStartModeDefaults(mode);
    });
  }
  interface.sessionStartShowsModePicker.set(showModePicker);
  interface.showsSessionStartPrompt.set(true);
  syncWatchersToSession();
  telemetry_->trackSessionModeEvent(interface.sessionStartMode.get(), kSessionStartPromptSurface,
                                    TelemetryEventName::sessionStartPromptViewed);
  // The experiment service reports the exposure once per variant and surface.
  experimentService_->resolveAssignment(ExperimentKey::sessionStartCopyV1,
                                        experimentDefinition(ExperimentKey::sessionStartCopyV1).defaultSurfaceID);
}

void SessionCoordinator::selectSessionStartMode(FocusSessionMode mode, const std::optional<std::string>& surfaceID) {
  const bool sameMode = mode == interface.sessionStartMode.get();
  applySessionStartModeDefaults(mode);
  if (!sameMode && surfaceID)
    telemetry_->trackSessionModeEvent(mode, *surfaceID, TelemetryEventName::sessionModeSelected);
}

void SessionCoordinator::applySessionStartModeDefaults(FocusSessionMode mode) {
  const ModeDefaults defaults = modeDefaults(mode, settings.attentionSignalsEnabled.get());
  interface.sessionStartMode.set(mode);
  interface.sessionStartCameraTrackingEnabled.set(defaults.cameraTracking);
  interface.sessionStartPhoneDetectionEnabled.set(defaults.phoneDetection);
  interface.sessionStartRequiresAttentionForFocus.set(defaults.attentionRequired);
  clearUnavailableCameraStartChoices(false);
  syncWatchersToSession();
}

void SessionCoordinator::clearUnavailableCameraStartChoices(bool persist) {
  // Only a machine without any camera; a refused permission leaves the prompt alone.
  if (live.currentSession.get() || inputs.cameraPermissionState.get() != CameraPermissionState::unavailable) return;
  if (!interface.sessionStartCameraTrackingEnabled.get() && !interface.sessionStartPhoneDetectionEnabled.get()) return;
  interface.sessionStartCameraTrackingEnabled.set(false);
  interface.sessionStartPhoneDetectionEnabled.set(false);
  syncWatchersToSession();
  if (!persist) return;
  succeedsOrShowsFailure([&] {
    store_->setBoolSetting(AppSettingKey::rememberedCameraTrackingEnabled.key, false);
    store_->setBoolSetting(AppSettingKey::rememberedPhoneDetectionEnabled.key, false);
  });
}

void SessionCoordinator::confirmSessionStartPrompt(const std::optional<std::string>& goalText,
                                                   std::optional<bool> requiresAttentionForFocus,
                                                   std::optional<FocusScoringMode> scoringMode,
                                                   std::optional<FocusSessionMode> sessionMode,
                                                   const std::optional<std::string>& surfaceID) {
  const FocusSessionMode mode = sessionMode.value_or(interface.sessionStartMode.get());
  const bool cameraSwitch = interface.sessionStartCameraTrackingEnabled.get();
  const bool phoneSwitch = interface.sessionStartPhoneDetectionEnabled.get();
  const bool refused = cameraRefused(inputs.cameraPermissionState.get());
  const bool cameraTracking = !refused && cameraSwitch;
  // Phone detection looks through the camera, so it needs it.
  const bool phoneDetection = !refused && phoneSwitch && cameraSwitch;

  SessionStartRequest request;
  request.goalText = goalText;
  request.requiresAttentionForFocus =
      cameraTracking && settings.attentionSignalsEnabled.get() &&
      requiresAttentionForFocus.value_or(settings.requiresAttentionForFocusByDefault.get());
  request.scoringMode = scoringMode.value_or(mode == FocusSessionMode::mixedStudy ? FocusScoringMode::permissive
                                                                                  : settings.scoringMode.get());
  request.sessionMode = mode;
  request.cameraTrackingEnabled = cameraTracking;
  request.phoneDetectionEnabled = phoneDetection;
  // The switches are remembered as the user left them, even when the camera was refused.
  request.rememberedMode = mode;
  request.rememberedCameraTrackingEnabled = cameraSwitch;
  request.rememberedPhoneDetectionEnabled = phoneSwitch;
  request.surfaceID = surfaceID;
  request.origin = SessionOrigin::manual;
  request.startReason = reason::manual;
  request.resumeOrCheckExisting = true;
  succeedsOrShowsFailure([&] { startSession(request); });
}

void SessionCoordinator::startSession(const SessionStartRequest& request) {
  takeActionTime();
  // Counted before anything is written, for the start's report.
  const bool firstStartedSession = store_->sessionCount() == 0;

  if (request.resumeOrCheckExisting) {
    if (const std::optional<FocusSessionRecord> current = live.currentSession.get()) {
      stopIfInactive(*current, true, true);
      const std::optional<FocusSessionRecord>& remaining = live.currentSession.get();
      if (remaining && remaining->status == SessionStatus::paused) {
        resumeSession();
        return;
      }
    }
  }

  // The fields stop at the limit; a goal from anywhere else is cut to it.
  std::string goal = prefixOfCharacters(trimmingWhitespaceAndNewlines(request.goalText.value_or("")), TextLimit::goal);
  if (goal.empty()) goal = "Study";
  store_->createSession(settings.samplingMode.get(), goal, request.requiresAttentionForFocus, request.scoringMode,
                        request.sessionMode, request.cameraTrackingEnabled, request.phoneDetectionEnabled,
                        request.origin, request.startReason, live.now.get());

  store_->setSetting(AppSettingKey::rememberedSessionStartMode, rawValue(request.rememberedMode));
  store_->setBoolSetting(AppSettingKey::rememberedCameraTrackingEnabled.key, request.rememberedCameraTrackingEnabled);
  store_->setBoolSetting(AppSettingKey::rememberedPhoneDetectionEnabled.key, request.rememberedPhoneDetectionEnabled);

  interface.sessionStartMode.set(request.rememberedMode);
  interface.sessionStartCameraTrackingEnabled.set(request.rememberedCameraTrackingEnabled);
  interface.sessionStartPhoneDetectionEnabled.set(request.rememberedPhoneDetectionEnabled);
  interface.sessionStartRequiresAttentionForFocus.set(asksForAttention(request.rememberedMode) &&
                                                      interface.sessionStartCameraTrackingEnabled.get() &&
                                                      settings.attentionSignalsEnabled.get());
  if (settings.liveNotificationsEnabled.get())
    mainLoop_.post([weak = weak_from_this()] {
      if (const auto coordinator = weak.lock()) coordinator->liveNotifications_->requestNotificationAuthorization();
    });

  interface.warningBanner.set(std::nullopt);
  live.violationCount.set(0);
  live.ignoreOnceUntil.set(std::nullopt);
  liveNotifications_->resetLiveNotificationState(true);
  dismissSessionStartPrompt();

  reloadFromStore();
  recordBrowserContextForFrontmostBrowser();
  telemetry_->trackSessionStarted(firstStartedSession, request.origin, request.sessionMode,
                                  request.requiresAttentionForFocus, request.scoringMode, request.cameraTrackingEnabled,
                                  request.phoneDetectionEnabled, request.surfaceID);
  // The session's first state is recorded at once.
  evaluateLiveState();
}

void SessionCoordinator::startAutomaticSessionOnLogin() {
  if (!dependencies_.launchContext.launchedAsLoginItem || !settings.automaticSessionOnLoginEnabled.get() ||
      live.currentSession.get())
    return;
  SessionStartRequest request;
  request.goalText = std::nullopt;
  request.requiresAttentionForFocus = false;
  request.scoringMode = settings.scoringMode.get();
  request.sessionMode = FocusSessionMode::cameraLess;
  request.cameraTrackingEnabled = false;
  request.phoneDetectionEnabled = false;
  request.rememberedMode = FocusSessionMode::cameraLess;
  request.rememberedCameraTrackingEnabled = false;
  request.rememberedPhoneDetectionEnabled = false;
  request.surfaceID = std::string(kAutoLoginSurface);
  request.origin = SessionOrigin::autoLogin;
  request.startReason = "auto_login";
  request.resumeOrCheckExisting = false;
  startSession(request);
}

void SessionCoordinator::syncWatchersToSession() {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (session && isLiveSession(*session)) {
    frontmostAppWatcher_->start();
    // A watcher already sampling at this interval carries on undisturbed.
    if (session->cameraTrackingEnabled)
      cameraWatcher_->start(samplingInterval(session->samplingMode));
    else
      cameraWatcher_->stop();
    idleWatcher_->start(samplingInterval(session->samplingMode));
  } else {
    frontmostAppWatcher_->stop();
    // What was in front before is not known once nobody watched in between.
    if (inputs.lastOtherFrontmostApp.get()) inputs.lastOtherFrontmostApp.set(std::nullopt);
    idleWatcher_->stop();
    // Stopping closes the camera device: its light goes off while no live session tracks it.
    cameraWatcher_->stop();
  }
}

void SessionCoordinator::applyCameraAvailabilityAtStart(CameraPermissionState previous, CameraPermissionState current) {
  if (current == previous || current == CameraPermissionState::notDetermined ||
      current == CameraPermissionState::authorized)
    return;
  const bool denied = current == CameraPermissionState::denied;
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  const bool tracking = session && session->cameraTrackingEnabled;
  try {
    bool promptChanged = false;
    if (denied && (tracking || interface.sessionStartCameraTrackingEnabled.get())) {
      interface.sessionStartCameraTrackingEnabled.set(false);
      interface.sessionStartPhoneDetectionEnabled.set(false);
      store_->setBoolSetting(AppSettingKey::rememberedCameraTrackingEnabled.key, false);
      store_->setBoolSetting(AppSettingKey::rememberedPhoneDetectionEnabled.key, false);
      promptChanged = true;
    }
    if (!tracking && !promptChanged) return;
    if (tracking) {
      store_->updateSessionCameraSettings(session->id, false, false, false, live.now.get());
      reloadFromStore();
      evaluateLiveState();
    }
  } catch (const std::exception& error) {
    reportToBanner(error);
    return;
  }
  switch (current) {
    case CameraPermissionState::denied:
      interface.warningBanner.set("Camera access was denied, so this session will continue without camera tracking.");
      break;
    case CameraPermissionState::restricted:
      interface.warningBanner.set(
          "Camera access is restricted on this computer, so this session will continue without camera tracking.");
      break;
    default:
      interface.warningBanner.set(
          "No camera is available right now, so this session will continue without camera tracking.");
      break;
  }
}

}  // namespace lanternmoss
