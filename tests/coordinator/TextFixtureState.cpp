#include "tests/coordinator/TextFixtureState.hpp"

namespace lanternmoss::test {

void apply(SessionCoordinator& coordinator, const TextFixtureState& state) {
  coordinator.live.currentSession.set(state.session);
  coordinator.live.currentSegments.set(state.segments);
  coordinator.live.now.set(state.now);

  LiveInputState& inputs = coordinator.inputs;
  inputs.cameraPermissionState.set(state.cameraPermission);
  inputs.liveCameraHealth.set(state.cameraHealth);
  inputs.liveCameraPersonPresent.set(state.personPresent);
  inputs.liveCameraPhoneVisible.set(state.phoneVisible);
  inputs.lastCameraSampleAt.set(state.lastCameraSampleAt);
  inputs.cameraStatusDetail.set(state.cameraStatusDetail);
  inputs.cameraCapturePresetLabel.set(state.capturePresetLabel);
  inputs.liveHeadPose.set(state.headPose);
  inputs.liveDisplayAttention.set(state.displayAttention);
  inputs.liveDisplayAttentionConfidence.set(state.displayAttentionConfidence);
  inputs.liveAttentionEvidence.set(state.attentionEvidence);
  inputs.lastAttentionInference =
      state.hasAttentionInference ? std::optional(AttentionInferenceSnapshot{}) : std::nullopt;
  inputs.liveFrontmostAppBundleID.set(state.frontmostBundleID);
  inputs.liveFrontmostAppName.set(state.frontmostAppName);
  inputs.liveFrontmostWindowTitle.set(state.frontmostWindowTitle);
  inputs.lastOtherFrontmostApp.set(state.lastOtherFrontmostApp);
  inputs.liveBrowserName.set(state.browserName);
  inputs.liveBrowserDomain.set(state.browserDomain);
  inputs.liveBrowserPageTitle.set(state.browserPageTitle);
  inputs.lastBrowserExtensionMessageAt.set(state.lastBrowserMessageAt);
  inputs.accessibilityPermissionGranted.set(state.accessibilityGranted);

  SettingsState& settings = coordinator.settings;
  settings.attentionSignalsEnabled.set(state.attentionSignalsEnabled);
  settings.attentionCalibration.set(state.attentionCalibration);
  settings.liveNotificationsEnabled.set(state.liveNotificationsEnabled);
  settings.telemetryEnabled.set(state.telemetryEnabled);
  settings.telemetryPreferenceSource.set(state.telemetrySource);
  coordinator.notifications.notificationPermissionState.set(state.notificationPermission);

  InterfaceState& prompt = coordinator.interface;
  prompt.sessionStartMode.set(state.promptMode);
  prompt.sessionStartCameraTrackingEnabled.set(state.promptCamera);
  prompt.sessionStartPhoneDetectionEnabled.set(state.promptPhone);
  prompt.sessionStartRequiresAttentionForFocus.set(state.promptAttention);
}

FocusSessionRecord session(SessionStatus status, std::optional<std::string> pauseReason, bool cameraTracking,
                           SamplingMode samplingMode) {
  FocusSessionRecord record;
  record.id = "5F0C8E0A-3C1B-4E55-9D53-2E1A7B3C9D10";
  record.startedAt = kTextNow - 600;
  record.createdAt = record.startedAt;
  record.updatedAt = kTextNow - 60;
  record.status = status;
  record.lastPauseReason = std::move(pauseReason);
  record.cameraTrackingEnabled = cameraTracking;
  record.samplingMode = samplingMode;
  return record;
}

StateSegmentRecord segment(SessionState state, std::string reason, DerivedStatePayload payload) {
  StateSegmentRecord record;
  record.id = 7;
  record.sessionID = "5F0C8E0A-3C1B-4E55-9D53-2E1A7B3C9D10";
  record.state = state;
  record.startedAt = kTextNow - 60;
  record.endedAt = kTextNow - 60;
  record.reason = std::move(reason);
  record.payload = std::move(payload);
  return record;
}

DerivedStatePayload cameraPayload(bool person, bool phone, CameraHealth health,
                                  std::optional<DisplayAttention> attention) {
  DerivedStatePayload payload;
  CameraStateSnapshot camera;
  camera.person = person;
  camera.phone = phone;
  camera.health = health;
  camera.displayAttention = attention;
  payload.camera = camera;
  return payload;
}

TextFixtureState running(std::vector<StateSegmentRecord> segments) {
  return {.session = session(SessionStatus::running), .segments = std::move(segments)};
}

TextFixtureState paused(std::optional<std::string> reason, std::vector<StateSegmentRecord> segments) {
  return {.session = session(SessionStatus::paused, std::move(reason)), .segments = std::move(segments)};
}

}  // namespace lanternmoss::test
