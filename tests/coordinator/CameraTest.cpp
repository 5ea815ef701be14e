#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CameraPermission.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

using P = CameraPermissionState;

constexpr const char* kNoCameraText = "No camera device is available.";

// A session that tracks the camera, started directly rather than through the prompt (which
// drops the camera while none is available).
SessionStartRequest cameraSession(FocusSessionMode mode = FocusSessionMode::strictAccountability) {
  SessionStartRequest request;
  request.goalText = "Essay";
  request.sessionMode = mode;
  request.rememberedMode = mode;
  request.cameraTrackingEnabled = true;
  return request;
}

// The machine's own permission rule on a device folder without any video node.
std::shared_ptr<CameraPermission> noCameraNodes(const CoordinatorHarness& harness) {
  std::filesystem::create_directories(harness.folder() / "dev");
  return std::make_shared<DeviceNodeCameraPermission>(harness.folder() / "dev");
}

TEST(CoordinatorCamera, WithoutACameraASessionStoresUnavailableSamplesAtItsInterval) {
  CoordinatorHarness harness;
  harness.cameraDevice.reset();
  harness.cameraPermission = noCameraNodes(harness);
  harness.seedSetting("sampling_mode", "balanced");
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();  // the watcher's status at launch
  EXPECT_EQ(coordinator.inputs.cameraPermissionState.get(), P::unavailable);
  EXPECT_EQ(coordinator.inputs.cameraStatusDetail.get(), kNoCameraText);

  coordinator.startSession(cameraSession());
  harness.loop().advance(12);
  const Json rows = harness.rows(
      "SELECT ts - (SELECT started_at FROM focus_sessions) AS offset, json_extract(payload_json, '$.health') AS "
      "health, json_extract(payload_json, '$.person') AS person, json_extract(payload_json, '$.samplingMode') AS "
      "mode FROM bucket_events WHERE bucket_id = 'raw.camera' ORDER BY ts;");
  ASSERT_EQ(rows.size(), 3u) << rows.dump();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    EXPECT_EQ(rows[index].at("offset"), 6.0 * static_cast<double>(index)) << rows.dump();
    EXPECT_EQ(rows[index].at("health"), "unavailable");
    EXPECT_EQ(rows[index].at("person"), 0);
    EXPECT_EQ(rows[index].at("mode"), "balanced");
  }
  EXPECT_EQ(coordinator.inputs.cameraStatusDetail.get(), kNoCameraText);
  EXPECT_EQ(coordinator.inputs.liveCameraHealth.get(), CameraHealth::unavailable);
  EXPECT_FALSE(coordinator.inputs.isCameraCapturing.get());
  EXPECT_EQ(coordinator.inputs.lastCameraSampleAt.get(), harness.clock().now());
  // The camera, found missing before the start, does not undo the session's choice.
  EXPECT_EQ(harness.rows("SELECT camera_tracking_enabled AS camera FROM focus_sessions;")[0].at("camera"), 1);
}

TEST(CoordinatorCamera, ASessionStartedBeforeTheCameraIsFoundMissingGoesOnWithoutIt) {
  CoordinatorHarness harness;
  harness.cameraDevice.reset();
  harness.cameraPermission = noCameraNodes(harness);
  SessionCoordinator& coordinator = harness.launch();
  coordinator.startSession(cameraSession());  // before the launch status has come in
  harness.loop().advance(9);
  EXPECT_EQ(harness.rows("SELECT camera_tracking_enabled AS camera FROM focus_sessions;")[0].at("camera"), 0);
  EXPECT_EQ(coordinator.interface.warningBanner.get(),
            "No camera is available right now, so this session will continue without camera tracking.");
  EXPECT_TRUE(harness.rows("SELECT id FROM bucket_events WHERE bucket_id = 'raw.camera';").empty());
}

TEST(CoordinatorCamera, TheCameraRunsOnlyWhileALiveSessionTracksIt) {
  CoordinatorHarness harness;
  harness.cameraPermission = std::make_shared<FakeCameraPermission>(P::authorized);
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  FakeFrameSource& camera = harness.camera();
  EXPECT_FALSE(camera.isRunning());
  EXPECT_EQ(coordinator.inputs.cameraStatusDetail.get(), "Camera is ready and only runs during active sessions.");

  harness.start("Essay", FocusSessionMode::mixedStudy);  // camera on by default
  harness.loop().drain();
  EXPECT_TRUE(camera.isRunning());
  EXPECT_TRUE(coordinator.inputs.isCameraCapturing.get());
  EXPECT_EQ(coordinator.inputs.cameraCapturePresetLabel.get(), "720p");
  EXPECT_EQ(camera.frameRates, (std::vector<double>{5}));

  struct Step {
    const char* name;
    std::function<void()> act;
    bool running;
  };
  const std::vector<Step> steps = {
      {"paused by hand", [&] { coordinator.pauseSessionManually(); }, false},
      {"resumed", [&] { coordinator.resumeSession(); }, true},
      {"paused by sleep", [&] { harness.systemEvents().send(SystemEvent::willSleep); }, false},
      {"resumed after sleep", [&] { coordinator.resumeSession(); }, true},
      {"stopped", [&] { coordinator.stopSessionManually(); }, false},
      {"a camera-less session", [&] { harness.start("Reading", FocusSessionMode::cameraLess); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    harness.loop().drain();
    EXPECT_EQ(camera.isRunning(), step.running);
    EXPECT_EQ(coordinator.inputs.isCameraCapturing.get(), step.running);
    EXPECT_EQ(coordinator.inputs.cameraCapturePresetLabel.get().has_value(), step.running);
  }
  // The device was configured once and opened for each running stretch.
  EXPECT_EQ(camera.openedInputs.size(), 1u);
  EXPECT_EQ(camera.starts, 3);
}

TEST(CoordinatorCamera, EverySampleOfALiveSessionIsMirroredAndStored) {
  CoordinatorHarness harness;
  harness.cameraPermission = std::make_shared<FakeCameraPermission>(P::authorized);
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Essay", FocusSessionMode::mixedStudy);
  harness.loop().drain();

  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(harness.camera().deliver());
    harness.loop().advance(3);
  }
  const Json rows = harness.rows(
      "SELECT json_extract(payload_json, '$.person') AS person, json_extract(payload_json, '$.health') AS health, "
      "json_extract(payload_json, '$.personConf') AS personConf, json_extract(payload_json, '$.headPose') AS pose, "
      "json_extract(payload_json, '$.displayAttention') AS attention, json_extract(payload_json, '$.attentionMode') "
      "AS mode, json_extract(payload_json, '$.studyMaterialVisible') AS study FROM bucket_events WHERE bucket_id = "
      "'raw.camera' ORDER BY ts;");
  ASSERT_EQ(rows.size(), 2u) << rows.dump();  // the same sample twice is stored twice
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[0].at("person"), 1);
  EXPECT_EQ(rows[0].at("health"), "ok");
  EXPECT_EQ(rows[0].at("personConf"), 0.9);
  EXPECT_EQ(rows[0].at("pose"), "forward");
  EXPECT_EQ(rows[0].at("attention"), "on_display");
  EXPECT_EQ(rows[0].at("mode"), "uncalibrated");
  EXPECT_EQ(rows[0].at("study"), 0);

  EXPECT_EQ(coordinator.inputs.liveCameraPersonPresent.get(), true);
  EXPECT_EQ(coordinator.inputs.liveHeadPose.get(), HeadPose::forward);
  EXPECT_EQ(coordinator.inputs.cameraStatusDetail.get(), "Sampling locally every 3 seconds.");
  ASSERT_TRUE(coordinator.live.latestCameraEvent);
  EXPECT_EQ(coordinator.live.latestCameraEvent->timestamp, coordinator.inputs.lastCameraSampleAt.get());
}

TEST(CoordinatorCamera, TheSettingsReachTheWatcherAtLaunchAndAtEveryReload) {
  CoordinatorHarness harness;
  harness.cameraPermission = std::make_shared<FakeCameraPermission>(P::authorized);
  harness.seedSetting("attention_signals_enabled", "false");
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Essay", FocusSessionMode::mixedStudy);
  harness.loop().drain();
  ASSERT_TRUE(harness.camera().deliver());
  harness.loop().drain();
  EXPECT_EQ(harness.analysedWithAttention->back(), false);
  // Without an attention reading and with attention off, the mode says so.
  EXPECT_EQ(coordinator.inputs.liveAttentionMode.get(), AttentionMode::disabled);
  coordinator.stopSessionManually();

  coordinator.store().setSetting("camera_capture_quality", "hd_1080p");
  coordinator.store().setSetting("attention_signals_enabled", "true");
  coordinator.reloadFromStore();
  harness.start("Essay", FocusSessionMode::mixedStudy);
  harness.loop().advance(3);
  EXPECT_EQ(harness.camera().openedInputs.back(), (FakeFrameSource::OpenedInput{"/dev/video0", FrameSize{1920, 1080}}));
  EXPECT_EQ(coordinator.inputs.cameraCapturePresetLabel.get(), "1080p");
  ASSERT_TRUE(harness.camera().deliver());
  harness.loop().drain();
  EXPECT_EQ(harness.analysedWithAttention->back(), true);
}

TEST(CoordinatorCamera, AStatusWithoutHealthClearsWhatTheLastSampleShowed) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  CameraInferenceSnapshot sample;
  sample.sampledAt = harness.clock().now();
  sample.person = true;
  sample.personConfidence = 0.9;
  sample.phoneConfidence = 0.2;
  sample.attention = AttentionInferenceSnapshot{
      HeadPose::forward, 0.8, DisplayAttention::onDisplay, 0.8, AttentionMode::calibrated, "yaw=0", {}};
  const auto seen = [&] {
    coordinator.applyCameraInferenceSnapshot(sample);
    ASSERT_EQ(coordinator.inputs.liveCameraHealth.get(), CameraHealth::ok);
  };
  const auto status = [](bool capturing, std::optional<Date> lastSampleAt) {
    return CameraWatcherStatusSnapshot{P::authorized, std::nullopt, capturing, lastSampleAt, "720p", "status"};
  };

  // Capture (re)starting: every reading goes, the sample time stays.
  seen();
  coordinator.applyCameraStatus(status(true, std::nullopt));
  EXPECT_EQ(coordinator.inputs.liveCameraHealth.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveCameraPersonPresent.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveCameraPersonConfidence.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveHeadPose.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveAttentionMode.get(), std::nullopt);
  EXPECT_FALSE(coordinator.inputs.lastAttentionInference);
  EXPECT_EQ(coordinator.inputs.lastCameraSampleAt.get(), sample.sampledAt);
  // Not capturing, no session, no sample time: the confidences and the attention go, the
  // presence flag stays.
  seen();
  coordinator.applyCameraStatus(status(false, std::nullopt));
  EXPECT_EQ(coordinator.inputs.liveCameraHealth.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveCameraPersonPresent.get(), true);
  EXPECT_EQ(coordinator.inputs.liveCameraPersonConfidence.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveCameraPhoneConfidence.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.liveDisplayAttention.get(), std::nullopt);
  // Not capturing with a running session: the health stays.
  harness.start("Reading", FocusSessionMode::cameraLess);
  seen();
  coordinator.applyCameraStatus(status(false, sample.sampledAt + 3));
  EXPECT_EQ(coordinator.inputs.liveCameraHealth.get(), CameraHealth::ok);
  EXPECT_EQ(coordinator.inputs.liveCameraPersonConfidence.get(), 0.9);
  EXPECT_EQ(coordinator.inputs.lastCameraSampleAt.get(), sample.sampledAt + 3);
  // Capturing is shown only for a session that wants the camera.
  coordinator.applyCameraStatus(status(true, std::nullopt));
  EXPECT_FALSE(coordinator.inputs.isCameraCapturing.get());
  EXPECT_EQ(coordinator.inputs.cameraCapturePresetLabel.get(), std::nullopt);
}

TEST(CoordinatorCamera, OnlyASampleReadFromAFrameProvesAccess) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  coordinator.applyCameraStatus({P::denied, CameraHealth::permissionDenied, false, std::nullopt, std::nullopt, "x"});
  for (const auto& [health, permission] : std::vector<std::pair<CameraHealth, P>>{
           {CameraHealth::permissionDenied, P::denied},
           {CameraHealth::unavailable, P::denied},
           {CameraHealth::confidenceLow, P::authorized},
       }) {
    CameraInferenceSnapshot sample;
    sample.sampledAt = harness.clock().now();
    sample.health = health;
    coordinator.applyCameraInferenceSnapshot(sample);
    EXPECT_EQ(coordinator.inputs.cameraPermissionState.get(), permission) << rawValue(health);
    EXPECT_EQ(coordinator.inputs.liveCameraHealth.get(), health);
  }
}

TEST(CoordinatorCamera, APermissionChangeIsReportedOnceInTheTelemetrysWords) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  harness.analytics().captures.clear();
  std::vector<std::string> reported;
  for (const auto& [permission, word] : std::vector<std::pair<P, const char*>>{{P::authorized, "granted"},
                                                                               {P::authorized, nullptr},
                                                                               {P::denied, "denied"},
                                                                               {P::restricted, "restricted"},
                                                                               {P::unavailable, "unsupported"},
                                                                               {P::notDetermined, "not_determined"}}) {
    coordinator.applyCameraStatus({permission, std::nullopt, false, std::nullopt, std::nullopt, "status"});
    if (word) reported.push_back(word);
    std::vector<std::string> got;
    for (const RecordingPostHogTracking::Capture& capture : harness.analytics().captures) {
      ASSERT_EQ(capture.event, "permission_status_resolved");
      EXPECT_EQ(capture.properties.at("permission_kind"), "camera");
      got.push_back(capture.properties.at("permission_status").get<std::string>());
    }
    EXPECT_EQ(got, reported) << rawValue(permission);
  }
}

}  // namespace
}  // namespace lanternmoss::test
