#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Watchers/camera/CameraFrameInference.hpp"
#include "Watchers/camera/CameraWatcherError.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

using test::ScriptedAnalyzer;
using O = ImageOrientation;

constexpr Date kFrameNow = 2'000'000;
const ImageRect kPhoneBox{300, 100, 60, 120};

AttentionInferenceSnapshot attention(HeadPose pose, double confidence) {
  return test::attentionSnapshot(pose, confidence, confidence);
}

OrientationInference person(double face, std::optional<AttentionInferenceSnapshot> look = {},
                            std::optional<PhoneObjectDetection> phone = {}) {
  OrientationInference inference;
  inference.faceConfidence = face;
  inference.attention = std::move(look);
  inference.phoneDetection = std::move(phone);
  return inference;
}

PhoneObjectDetection phoneInCrop(double confidence, std::vector<std::string> labels = {"cell phone=0.60"}) {
  return {confidence, std::move(labels), kPhoneBox, true, 1, false};
}

class FrameInferenceWithScriptedAnalyzer : public ::testing::Test {
 protected:
  FrameInferenceWithScriptedAnalyzer() {
    auto owned = std::make_unique<ScriptedAnalyzer>();
    analyzer = owned.get();
    inference = std::make_unique<CameraFrameInference>(std::move(owned), captured.logger("CameraWatcher"));
  }

  ProcessedCameraInferenceFrame infer(Date at = kFrameNow) { return inference->inferFrame(cv::Mat(), at); }

  ScriptedAnalyzer* analyzer = nullptr;
  test::CapturedLog captured;
  std::vector<test::LogEntry> log() const { return captured.entries(); }
  std::unique_ptr<CameraFrameInference> inference;
};

TEST_F(FrameInferenceWithScriptedAnalyzer, ASeenPersonMakesAHealthySample) {
  analyzer->results[O::up] = person(0.9, attention(HeadPose::forward, 0.61));
  const ProcessedCameraInferenceFrame frame = infer();
  CameraInferenceSnapshot expected;
  expected.sampledAt = kFrameNow;
  expected.person = true;
  expected.personConfidence = 0.9;
  expected.health = CameraHealth::ok;
  expected.samplingMode = SamplingMode::standard;
  expected.attention = attention(HeadPose::forward, 0.61);
  EXPECT_EQ(frame, (ProcessedCameraInferenceFrame{expected, O::up}));
  EXPECT_EQ(analyzer->calls, (std::vector<O>{O::up}));
  EXPECT_EQ(inference->preferredInferenceOrientation(), O::up);
  EXPECT_TRUE(log().empty());
}

TEST_F(FrameInferenceWithScriptedAnalyzer, AnEmptySceneIsLowConfidenceAndKeepsTheRememberedOrientation) {
  analyzer->results[O::left] = person(0.5);
  inference->setAttentionSignals(false, std::nullopt);
  infer(kFrameNow);
  ASSERT_EQ(inference->preferredInferenceOrientation(), O::left);
  analyzer->results.clear();
  analyzer->calls.clear();

  const CameraInferenceSnapshot snapshot = infer(kFrameNow + 3).snapshot;
  EXPECT_EQ(analyzer->calls.size(), 6u);
  EXPECT_EQ(analyzer->calls.front(), O::left);
  EXPECT_FALSE(snapshot.person);
  EXPECT_FALSE(snapshot.phone);
  EXPECT_EQ(snapshot.phoneConfidence, 0);
  EXPECT_EQ(snapshot.health, CameraHealth::confidenceLow);
  EXPECT_EQ(inference->preferredInferenceOrientation(), O::left);
  EXPECT_EQ(log(), (std::vector<test::LogEntry>{
                       {"notice", "com.velmora.Lanternmoss", "CameraWatcher",
                        "Low-confidence camera frame. orientation=8 face=0.000000 human=0.000000 labels=[]"}}));
}

TEST_F(FrameInferenceWithScriptedAnalyzer, TheRememberedOrientationIsTriedFirst) {
  analyzer->results[O::right] = person(0.8, attention(HeadPose::forward, 0.6));
  infer(kFrameNow);
  EXPECT_EQ(analyzer->calls, (std::vector<O>{O::up, O::upMirrored, O::left, O::leftMirrored, O::right}));
  analyzer->calls.clear();
  EXPECT_EQ(infer(kFrameNow + 3).captureOrientation, O::right);
  EXPECT_EQ(analyzer->calls, (std::vector<O>{O::right}));
}

// After three full searches that found nothing better than the first orientation, a frame tries
// the first and one other in turn: six passes a frame would be the camera's largest cost in a
// room nobody is in, or while nobody looks at the display without a saved reference.
TEST_F(FrameInferenceWithScriptedAnalyzer, ASteadySceneIsSearchedTwoOrientationsAFrame) {
  struct Scene {
    const char* what;
    std::optional<OrientationInference> atUp;
  };
  for (const Scene& scene : {Scene{"nobody there", std::nullopt},
                             Scene{"somebody looking away", person(0.9, attention(HeadPose::turnedAway, 0.7))}}) {
    SCOPED_TRACE(scene.what);
    inference->reset();
    analyzer->results.clear();
    if (scene.atUp) analyzer->results[O::up] = *scene.atUp;
    Date at = kFrameNow;
    const auto frameCalls = [&] {
      analyzer->calls.clear();
      infer(at += 3);
      return analyzer->calls;
    };
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(frameCalls().size(), 6u) << frame;
    const std::vector<O> others{O::upMirrored, O::left, O::leftMirrored, O::right, O::rightMirrored};
    for (int round = 0; round < 2; ++round)
      for (O other : others) EXPECT_EQ(frameCalls(), (std::vector<O>{O::up, other}));

    // Somebody found at another orientation is remembered there, and searched from there in full.
    analyzer->results[O::left] = person(0.95, attention(HeadPose::forward, 0.8));
    EXPECT_EQ(frameCalls(), (std::vector<O>{O::up, O::upMirrored}));
    EXPECT_EQ(frameCalls(), (std::vector<O>{O::up, O::left}));
    EXPECT_EQ(inference->preferredInferenceOrientation(), O::left);
    analyzer->results.erase(O::left);
    EXPECT_EQ(frameCalls().size(), 6u);
  }
}

TEST_F(FrameInferenceWithScriptedAnalyzer, ASteadySceneIsSearchedInFullAgainAfterAClearFrameOrANewCapture) {
  const auto steady = [&] {
    for (int frame = 0; frame < 3; ++frame) infer(kFrameNow + 3 * frame);
    analyzer->calls.clear();
    infer(kFrameNow + 9);
    return analyzer->calls.size() == 2;
  };
  ASSERT_TRUE(steady());
  analyzer->results[O::up] = person(0.9, attention(HeadPose::forward, 0.7));
  infer(kFrameNow + 12);  // one pass sees somebody looking at the display
  analyzer->results.clear();
  analyzer->calls.clear();
  infer(kFrameNow + 15);
  EXPECT_EQ(analyzer->calls.size(), 6u);

  ASSERT_TRUE(steady());
  inference->forgetPreferredOrientation();  // the capture was configured anew
  analyzer->calls.clear();
  infer(kFrameNow + 12);
  EXPECT_EQ(analyzer->calls.size(), 6u);

  ASSERT_TRUE(steady());
  inference->reset();  // the camera stopped
  analyzer->calls.clear();
  infer(kFrameNow + 12);
  EXPECT_EQ(analyzer->calls.size(), 6u);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, PersonNeedsTwentyFourHundredths) {
  inference->setAttentionSignals(false, std::nullopt);
  analyzer->results[O::up] = person(0.24);
  EXPECT_TRUE(infer(kFrameNow).snapshot.person);
  analyzer->results[O::up] = person(0.2399);
  EXPECT_FALSE(infer(kFrameNow + 3).snapshot.person);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, HealthCountsTheLargerOfPersonAndPhone) {
  inference->setAttentionSignals(false, std::nullopt);
  // A crop sighting of 0.2083 is too weak to report but is remembered; 3.5 s later the
  // tracker reports it aged to 0.2083 x 0.72 = 0.15.
  analyzer->results[O::up] = person(0.10, {}, phoneInCrop(0.2083));
  EXPECT_EQ(infer(kFrameNow).snapshot.health, CameraHealth::confidenceLow);
  analyzer->results[O::up] = person(0.10);
  const CameraInferenceSnapshot snapshot = infer(kFrameNow + 3.5).snapshot;
  EXPECT_NEAR(snapshot.phoneConfidence, 0.15, 1e-4);
  EXPECT_EQ(snapshot.health, CameraHealth::ok);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, SamplingModeFollowsTheInterval) {
  EXPECT_EQ(samplingModeForInterval(5.9), SamplingMode::standard);
  EXPECT_EQ(samplingModeForInterval(6), SamplingMode::balanced);
  EXPECT_EQ(samplingModeForInterval(14.9), SamplingMode::balanced);
  EXPECT_EQ(samplingModeForInterval(15), SamplingMode::batterySaver);
  inference->setSampleInterval(15);
  EXPECT_EQ(infer().snapshot.samplingMode, SamplingMode::batterySaver);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, APhoneSeenAgainGainsSupportAndIsLogged) {
  inference->setAttentionSignals(false, std::nullopt);
  analyzer->results[O::up] = person(0.9, {}, phoneInCrop(0.60));
  infer(kFrameNow);
  infer(kFrameNow + 1);
  const std::size_t logged = log().size();
  const CameraInferenceSnapshot snapshot = infer(kFrameNow + 2).snapshot;
  EXPECT_TRUE(snapshot.phone);
  EXPECT_NEAR(snapshot.phoneConfidence, 0.70, 1e-12);  // 0.60 and two aged sightings: support 3
  ASSERT_EQ(log().size(), logged + 1);
  EXPECT_EQ(log().back().message,
            "Phone-visible camera frame. orientation=1 person=true personConf=0.900000 detectedPhoneConf=0.700000 "
            "phoneConf=0.700000 labels=[support=3, cell phone=0.60]");
}

TEST_F(FrameInferenceWithScriptedAnalyzer, ThePhoneLineNamesAtMostFiveLabels) {
  inference->setAttentionSignals(false, std::nullopt);
  analyzer->results[O::up] = person(0.9, {}, phoneInCrop(0.6, {"a", "b", "c", "d", "e", "f"}));
  infer(kFrameNow);
  ASSERT_EQ(log().size(), 1u);
  EXPECT_NE(log()[0].message.find("labels=[support=1, a, b, c, d]"), std::string::npos) << log()[0].message;
}

TEST_F(FrameInferenceWithScriptedAnalyzer, APhoneDippingBrieflyStaysVisible) {
  inference->setAttentionSignals(false, std::nullopt);
  analyzer->results[O::up] = person(0.9, {}, phoneInCrop(0.60));
  EXPECT_TRUE(infer(kFrameNow).snapshot.phone);
  analyzer->results[O::up] = person(0.9);
  const CameraInferenceSnapshot later = infer(kFrameNow + 3.5).snapshot;  // tracker: 0.60 x 0.72 = 0.432
  EXPECT_TRUE(later.phone);
  EXPECT_NEAR(later.phoneConfidence, 0.432, 1e-12);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, AttentionIsCarriedAcrossAnUndecidedFrame) {
  analyzer->results[O::up] = person(0.9, attention(HeadPose::forward, 0.8));
  infer(kFrameNow);
  analyzer->results[O::up] = person(0.9, attention(HeadPose::unknown, 0.15));
  const auto carried = infer(kFrameNow + 3).snapshot.attention;
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->headPose, HeadPose::forward);
  EXPECT_EQ(carried->evidence, "yaw=0 pitch=0 roll=0 pupils=no carried");
}

TEST_F(FrameInferenceWithScriptedAnalyzer, AttentionSettingsReachThePassesAndSwitchingOffForgets) {
  const AttentionCalibration calibration{.capturedAt = 1, .baselinePitchDegrees = 4};
  inference->setAttentionSignals(true, calibration);
  analyzer->results[O::up] = person(0.9, attention(HeadPose::forward, 0.8));
  infer(kFrameNow);
  EXPECT_EQ(analyzer->settings.back(), (AttentionSettings{true, calibration}));
  EXPECT_EQ(inference->recentAttentionSamples().size(), 1u);

  inference->setAttentionSignals(false, calibration);
  EXPECT_TRUE(inference->recentAttentionSamples().empty());
  EXPECT_EQ(inference->attentionSettings(), (AttentionSettings{false, calibration}));
  analyzer->results[O::up] = person(0.9);
  EXPECT_EQ(infer(kFrameNow + 1).snapshot.attention, std::nullopt);
  EXPECT_FALSE(analyzer->settings.back().enabled);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, AFailedFrameChangesNothing) {
  analyzer->results[O::left] = person(0.9, attention(HeadPose::forward, 0.8), phoneInCrop(0.6));
  infer(kFrameNow);
  analyzer->results.clear();  // the remembered orientation sees nobody now, so the search goes on
  analyzer->beforePass = [](O orientation) {
    if (orientation == O::up) throw std::runtime_error("vision request failed");
  };

  EXPECT_THROW(infer(kFrameNow + 3), std::runtime_error);
  EXPECT_EQ(inference->preferredInferenceOrientation(), O::left);
  EXPECT_EQ(inference->phoneDetectionTracker().recentDetections().size(), 1u);
  EXPECT_EQ(inference->recentPhoneConfidences().size(), 1u);
  EXPECT_EQ(inference->recentAttentionSamples().size(), 1u);
}

TEST_F(FrameInferenceWithScriptedAnalyzer, ResettingForgetsEverySeenThing) {
  analyzer->results[O::left] = person(0.9, attention(HeadPose::forward, 0.8), phoneInCrop(0.6));
  infer(kFrameNow);
  EXPECT_EQ(analyzer->modelReleases, 0);
  inference->reset();
  EXPECT_EQ(analyzer->modelReleases, 1);  // the camera stopped: its models go until the next frame
  EXPECT_EQ(inference->preferredInferenceOrientation(), std::nullopt);
  analyzer->results.clear();
  const CameraInferenceSnapshot after = infer(kFrameNow + 1).snapshot;
  EXPECT_EQ(after.phoneConfidence, 0);
  EXPECT_EQ(after.attention, std::nullopt);

  inference->forgetPreferredOrientation();
  EXPECT_EQ(inference->preferredInferenceOrientation(), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
