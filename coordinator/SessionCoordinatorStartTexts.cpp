// What the session-start prompt says the chosen mode will do with the camera, the phone and
// on-screen attention; the camera and attention rows of the home, privacy and settings
// screens; and whether each setup browser is installed and connected.

#include "coordinator/BrowserSetup.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

namespace {

using Permission = CameraPermissionState;

std::string_view headPoseTitle(const std::optional<HeadPose>& pose) {
  if (!pose) return "Unknown pose";
  switch (*pose) {
    case HeadPose::forward:
      return "Forward";
    case HeadPose::down:
      return "Down";
    case HeadPose::turnedAway:
      return "Turned Away";
    case HeadPose::unknown:
      break;
  }
  return "Unknown";
}

bool cameraUnusable(Permission permission) {
  return permission == Permission::denied || permission == Permission::restricted ||
         permission == Permission::unavailable;
}

}  // namespace

// ---- the session-start prompt --------------------------------------------------------------

std::string SessionCoordinator::sessionStartCameraLine() const {
  const FocusSessionMode mode = interface.sessionStartMode.get();
  const Permission permission = inputs.cameraPermissionState.get();
  if (interface.sessionStartCameraTrackingEnabled.get()) {
    switch (permission) {
      case Permission::notDetermined:
        return "Camera tracking is on for this session. Lanternmoss will ask for camera access when you start.";
      case Permission::denied:
        return "Camera access is currently off, so this session will start with app, browser, and idle signals until "
               "you allow camera access.";
      case Permission::restricted:
        return "Camera access is restricted on this computer, so this session will start with app, browser, and idle "
               "signals only.";
      case Permission::unavailable:
        return "No camera is available right now, so this session will start with app, browser, and idle signals "
               "only.";
      case Permission::authorized:
        break;
    }
    switch (mode) {
      case FocusSessionMode::mixedStudy:
        return "Camera tracking is on for this session. Person detection is required, phone detection stays on when "
               "the phone enters the webcam frame, and screen attention is optional.";
      case FocusSessionMode::strictAccountability:
        return "Camera tracking is on for this session. Person detection is required, phone detection works when the "
               "phone enters the webcam frame, and screen attention is required with no extra attention grace "
               "period.";
      case FocusSessionMode::cameraLess:
        return "Camera-less sessions keep camera tracking off and rely on app, browser, and idle signals only.";
      case FocusSessionMode::screenFocus:
        break;
    }
    return "Camera tracking is on for this session. Person detection is required, phone detection stays off, and "
           "screen attention needs two consecutive misses.";
  }
  if (mode == FocusSessionMode::cameraLess)
    return "Camera-less sessions keep camera tracking off and use app, browser, and idle signals only.";
  if (const std::optional<std::string_view> cause = cameraBlockedCause(permission))
    return std::string(*cause) + ", so Lanternmoss will use app, browser, and idle signals only.";
  return "Camera tracking is off for this session. Lanternmoss will use app, browser, and idle signals only.";
}

std::string SessionCoordinator::sessionStartPhoneLine() const {
  const FocusSessionMode mode = interface.sessionStartMode.get();
  const Permission permission = inputs.cameraPermissionState.get();
  if (mode == FocusSessionMode::cameraLess) return "Camera-less sessions keep phone visibility off.";
  if (interface.sessionStartCameraTrackingEnabled.get()) {
    if (cameraUnusable(permission)) return "Phone visibility is unavailable until camera tracking is available.";
    if (interface.sessionStartPhoneDetectionEnabled.get())
      return "Phone visibility will be tracked for this session whenever the phone enters the webcam frame.";
    if (mode == FocusSessionMode::screenFocus) return "Phone visibility is off for Screen Focus sessions by default.";
    return "Phone visibility is off for this session.";
  }
  if (const std::optional<std::string_view> cause = cameraBlockedCause(permission))
    return std::string(*cause) + ", so phone detection is unavailable.";
  return "Turn camera tracking on first to enable phone visibility checks.";
}

std::string SessionCoordinator::sessionStartAttentionLine() const {
  const FocusSessionMode mode = interface.sessionStartMode.get();
  if (mode == FocusSessionMode::cameraLess) return "Camera-less sessions do not use on-screen attention checks.";
  if (!settings.attentionSignalsEnabled.get())
    return "Attention checks are off in Settings, so this session will use app, browser, and other camera signals "
           "only.";
  if (!interface.sessionStartCameraTrackingEnabled.get())
    return "Turn camera tracking back on if you want attention checks during this session.";
  if (interface.sessionStartRequiresAttentionForFocus.get()) {
    if (mode == FocusSessionMode::strictAccountability)
      return "This session requires on-screen attention, and a single negative camera check is enough to interrupt "
             "focus.";
    return "This session requires on-screen attention, and it takes two consecutive negative camera checks before "
           "focus is interrupted.";
  }
  if (mode == FocusSessionMode::mixedStudy)
    return "This session does not require on-screen attention. Mixed Study assumes you are on task unless Lanternmoss "
           "sees a clear break.";
  return "This session does not require on-screen attention.";
}

// ---- camera ----------------------------------------------------------------------------------

std::optional<CameraStateSnapshot> SessionCoordinator::cameraSessionContext() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session || !isLiveSession(*session)) return std::nullopt;
  const StateSegmentRecord* last = lastCurrentSegment();
  return last ? last->payload.camera : std::nullopt;
}

std::string SessionCoordinator::cameraStatusTitle() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  switch (inputs.cameraPermissionState.get()) {
    case Permission::notDetermined:
      return session && session->status == SessionStatus::running ? "Requesting Access" : "Not Requested";
    case Permission::denied:
      return "Permission Denied";
    case Permission::restricted:
      return "Restricted";
    case Permission::unavailable:
      return "Unavailable";
    case Permission::authorized:
      break;
  }
  if (!session || !isLiveSession(*session)) return "Ready";
  if (!session->cameraTrackingEnabled) return "Off for session";
  const std::optional<CameraStateSnapshot> snapshot = cameraSessionContext();
  const std::optional<CameraHealth> health = snapshot ? std::optional(snapshot->health) : inputs.liveCameraHealth.get();
  if (!health) return "Starting";
  switch (*health) {
    case CameraHealth::unavailable:
      return "Unavailable";
    case CameraHealth::permissionDenied:
      return "Permission Denied";
    case CameraHealth::confidenceLow:
      return "Low Confidence";
    case CameraHealth::inferenceError:
      return "Inference Error";
    case CameraHealth::ok:
      break;
  }
  // Person and phone come from the segment only: the state the session recorded.
  if (snapshot && snapshot->phone) return "Phone Visible";
  if (snapshot && snapshot->person) return "Person Present";
  if (!inputs.lastCameraSampleAt.get()) return "Starting";
  return "Person Missing";
}

std::string SessionCoordinator::cameraSignalQualityText() const {
  if (!live.currentSession.get()) return "Standby";
  const std::optional<CameraStateSnapshot> snapshot = cameraSessionContext();
  if (!snapshot) return inputs.liveCameraHealth.get() ? "Waiting for a stable signal" : "Waiting for a frame";
  switch (snapshot->health) {
    case CameraHealth::ok:
      return liveCameraDiffersFromSegment() ? "Using last stable sample" : "Using latest frame";
    case CameraHealth::unavailable:
      return "Camera is unavailable";
    case CameraHealth::permissionDenied:
      return "Camera permission is denied";
    case CameraHealth::confidenceLow:
      return "Waiting for a clearer frame";
    case CameraHealth::inferenceError:
      return "Recovering from an inference error";
  }
  return "Waiting for a stable signal";
}

bool SessionCoordinator::liveCameraDiffersFromSegment() const {
  const std::optional<CameraStateSnapshot> snapshot = cameraSessionContext();
  if (!snapshot) return false;
  const std::optional<CameraHealth>& health = inputs.liveCameraHealth.get();
  const std::optional<bool>& person = inputs.liveCameraPersonPresent.get();
  const std::optional<bool>& phone = inputs.liveCameraPhoneVisible.get();
  return health != snapshot->health || (person && *person != snapshot->person) || (phone && *phone != snapshot->phone);
}

// ---- attention -------------------------------------------------------------------------------

std::string SessionCoordinator::attentionSignalDetail() const {
  if (!settings.attentionSignalsEnabled.get()) return "Disabled";
  if (const std::optional<FocusSessionRecord>& session = live.currentSession.get();
      session && !session->cameraTrackingEnabled)
    return inputs.cameraPermissionState.get() == Permission::unavailable
               ? "Unavailable • No camera device detected."
               : "Off for session • Using app, browser, and idle signals.";
  switch (signalPhase()) {
    case SignalPhase::standby:
      return "Standby • Attention checks resume when you start a session.";
    case SignalPhase::paused:
      return "Paused • Attention checks resume when the session resumes.";
    case SignalPhase::active:
      break;
  }
  const std::optional<double>& confidence = inputs.liveDisplayAttentionConfidence.get();
  return std::string(settings.attentionCalibration.get() ? "Calibrated" : "Uncalibrated") +
         " • Pose: " + std::string(headPoseTitle(inputs.liveHeadPose.get())) +
         " • Confidence: " + (confidence ? percentText(*confidence) : "—") + " • " +
         inputs.liveAttentionEvidence.get().value_or("Waiting for a clear face sample.");
}

std::string SessionCoordinator::attentionBaselineText() const {
  if (!settings.attentionSignalsEnabled.get()) return "Attention checks are off.";
  const std::optional<AttentionCalibration>& calibration = settings.attentionCalibration.get();
  if (!calibration) return "No baseline set yet.";
  return "Baseline saved on " + shortDateTimeText(calibration->capturedAt) + ".";
}

bool SessionCoordinator::canSaveAttentionReference() const {
  return settings.attentionSignalsEnabled.get() && inputs.liveCameraHealth.get() == CameraHealth::ok &&
         inputs.liveCameraPersonPresent.get() == true && inputs.lastAttentionInference.has_value();
}

std::string SessionCoordinator::shortDateTimeText(Date date) const {
  return shortDateTimeFormatter(dependencies_.locale).string(date);
}

// ---- setup browsers --------------------------------------------------------------------------

std::optional<std::filesystem::path> SessionCoordinator::applicationURL(SetupBrowser browser) const {
  const std::optional<InstalledApplication> application = installedBrowser(browser);
  return application ? std::optional(application->location) : std::nullopt;
}

std::string SessionCoordinator::browserSetupBannerDetailCopy() {
  return experimentCopy(ExperimentKey::browserSetupCopyV1, AppCopyField::browserSetupBannerDetail);
}

bool SessionCoordinator::isBrowserConnected(SetupBrowser browser) const {
  return lanternmoss::isBrowserConnected(browser, inputs.lastBrowserExtensionMessageAt.get(),
                                         inputs.liveBrowserName.get(), live.now.get());
}

}  // namespace lanternmoss
