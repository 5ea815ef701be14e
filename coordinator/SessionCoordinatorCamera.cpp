// The camera's two inputs: every sample, mirrored and (while the session is live) stored, and
// every status, mirrored with what a change of permission means for the prompt and the session.

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"

namespace lanternmoss {

namespace {

// The permission as the telemetry names it.
std::string_view cameraPermissionWord(CameraPermissionState state) {
  switch (state) {
    case CameraPermissionState::notDetermined:
      return "not_determined";
    case CameraPermissionState::authorized:
      return "granted";
    case CameraPermissionState::denied:
      return "denied";
    case CameraPermissionState::restricted:
      return "restricted";
    case CameraPermissionState::unavailable:
      return "unsupported";
  }
  return "unsupported";
}

// Without an attention reading the mode says only whether attention checks are off.
std::optional<AttentionMode> attentionModeOf(const std::optional<AttentionInferenceSnapshot>& attention,
                                             bool attentionSignalsEnabled) {
  if (attention) return attention->mode;
  if (attentionSignalsEnabled) return std::nullopt;
  return AttentionMode::disabled;
}

}  // namespace

void SessionCoordinator::applyCameraInferenceSnapshot(const CameraInferenceSnapshot& snapshot) {
  const std::optional<AttentionInferenceSnapshot>& attention = snapshot.attention;
  const std::optional<AttentionMode> attentionMode = attentionModeOf(attention, settings.attentionSignalsEnabled.get());
  inputs.liveCameraHealth.set(snapshot.health);
  inputs.liveCameraPersonPresent.set(snapshot.person);
  inputs.liveCameraPhoneVisible.set(snapshot.phone);
  inputs.liveCameraPersonConfidence.set(snapshot.personConfidence);
  inputs.liveCameraPhoneConfidence.set(snapshot.phoneConfidence);
  inputs.liveHeadPose.set(attention ? std::optional(attention->headPose) : std::nullopt);
  inputs.liveHeadPoseConfidence.set(attention ? std::optional(attention->headPoseConfidence) : std::nullopt);
  inputs.liveDisplayAttention.set(attention ? std::optional(attention->displayAttention) : std::nullopt);
  inputs.liveDisplayAttentionConfidence.set(attention ? std::optional(attention->displayAttentionConfidence)
                                                      : std::nullopt);
  inputs.liveAttentionMode.set(attentionMode);
  inputs.liveAttentionEvidence.set(attention ? std::optional(attention->evidence) : std::nullopt);
  inputs.lastAttentionInference = attention;
  inputs.lastCameraSampleAt.set(snapshot.sampledAt);
  // A sample read from a frame proves access. A placeholder sent while the camera cannot run
  // proves nothing: taking it for access would flip the permission back and forth with every
  // placeholder and its status (each flip reported, and read as the camera going away).
  if (snapshot.health != CameraHealth::unavailable && snapshot.health != CameraHealth::permissionDenied)
    inputs.cameraPermissionState.set(CameraPermissionState::authorized);

  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session || !isSessionLiveForInput(session->status, session->lastPauseReason)) return;
  live.now.set(std::max(live.now.get(), snapshot.sampledAt));

  const CameraEventPayload payload = cameraEventPayload(snapshot, attentionMode);
  succeedsOrShowsFailure([&] {
    // Every sample is stored, also one equal to the last.
    live.latestCameraEvent = store_->appendEvent(BucketID::rawCamera, session->id, snapshot.sampledAt, payload);
    recentCameraWindow_.push(*live.latestCameraEvent);
    followUpStoredInput(*session);
  });
}

void SessionCoordinator::refreshCameraCapture() { cameraWatcher_->refreshCapture(); }

void SessionCoordinator::applyCameraStatus(const CameraWatcherStatusSnapshot& status) {
  const CameraPermissionState previous = inputs.cameraPermissionState.get();
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  const bool wantsCamera = sessionWantsCameraCapture(session);

  inputs.cameraPermissionState.set(status.permission);
  inputs.cameraStatusDetail.set(status.detail);
  inputs.cameraCapturePresetLabel.set(wantsCamera ? status.capturePresetLabel : std::nullopt);
  inputs.isCameraCapturing.set(wantsCamera && status.isCapturing);

  const auto clearAttention = [this] {
    inputs.liveHeadPose.set(std::nullopt);
    inputs.liveHeadPoseConfidence.set(std::nullopt);
    inputs.liveDisplayAttention.set(std::nullopt);
    inputs.liveDisplayAttentionConfidence.set(std::nullopt);
    inputs.liveAttentionMode.set(attentionModeOf(std::nullopt, settings.attentionSignalsEnabled.get()));
    inputs.liveAttentionEvidence.set(std::nullopt);
    inputs.lastAttentionInference.reset();
  };
  if (status.health) {
    inputs.liveCameraHealth.set(status.health);
  } else if (status.isCapturing) {
    // Capture (re)started: nothing seen yet.
    inputs.liveCameraHealth.set(std::nullopt);
    inputs.liveCameraPersonPresent.set(std::nullopt);
    inputs.liveCameraPhoneVisible.set(std::nullopt);
    inputs.liveCameraPersonConfidence.set(std::nullopt);
    inputs.liveCameraPhoneConfidence.set(std::nullopt);
    clearAttention();
  } else if (!session || session->status != SessionStatus::running) {
    inputs.liveCameraHealth.set(std::nullopt);
  }

  if (status.lastSampleAt) {
    inputs.lastCameraSampleAt.set(status.lastSampleAt);
  } else if (!status.isCapturing && !session) {
    inputs.liveCameraPersonConfidence.set(std::nullopt);
    inputs.liveCameraPhoneConfidence.set(std::nullopt);
    inputs.livePhonePolicy.set(PhonePolicySnapshot::initial());
    clearAttention();
  }

  telemetry_->trackPermissionChange("camera", cameraPermissionWord(status.permission), cameraPermissionWord(previous));
  clearUnavailableCameraStartChoices(true);
  applyCameraAvailabilityAtStart(previous, status.permission);
}

}  // namespace lanternmoss
