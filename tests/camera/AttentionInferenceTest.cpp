#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/AttentionSmoothing.hpp"
#include "Watchers/camera/FaceLandmarks.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

struct PoseInput {
  std::optional<double> quality{};
  std::optional<double> eyeMidY{};
  std::optional<double> offset{};
  double yaw = 0;
  double pitch = 0;
  double roll = 0;
  bool pupils = false;
  std::optional<AttentionCalibration> calibration{};
};

AttentionInferenceSnapshot infer(const PoseInput& in) {
  return inferHeadPose(in.quality, in.eyeMidY, in.offset, in.yaw, in.pitch, in.roll, in.pupils, in.calibration);
}

AttentionCalibration baseline(double yaw, double pitch = 0, double roll = 0, std::optional<double> eye = {}) {
  return {.capturedAt = 0,
          .baselinePitchDegrees = pitch,
          .baselineYawDegrees = yaw,
          .baselineRollDegrees = roll,
          .baselineEyeMidY = eye};
}

struct PoseCase {
  const char* name;
  PoseInput input;
  HeadPose pose;
  double poseConfidence;
  double attentionConfidence;
};

void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class HeadPoseClassification : public ::testing::TestWithParam<PoseCase> {};

TEST_P(HeadPoseClassification, FollowsTheScoresAndTheirBars) {
  const PoseCase& c = GetParam();
  const AttentionInferenceSnapshot result = infer(c.input);
  EXPECT_EQ(result.headPose, c.pose);
  EXPECT_EQ(result.displayAttention, test::pairedDisplayAttention(c.pose));
  EXPECT_NEAR(result.headPoseConfidence, c.poseConfidence, 1e-4);
  EXPECT_NEAR(result.displayAttentionConfidence, c.attentionConfidence, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadPoseClassification,
    ::testing::Values(
        PoseCase{"QualityBelowTwoTenthsIsUnknown", {.quality = 0.19}, HeadPose::unknown, 0.19, 0.19},
        PoseCase{"QualityZeroIsUnknownAtTheFloor", {.quality = 0}, HeadPose::unknown, 0.05, 0.05},
        PoseCase{"NegativeQualityIsUnknownAtTheFloor", {.quality = -3}, HeadPose::unknown, 0.05, 0.05},
        PoseCase{"QualityAboveOneCountsAsOne", {.quality = 1.7}, HeadPose::forward, 0.82, 0.82},
        PoseCase{"ForwardWithoutQualityOrPupils", {}, HeadPose::forward, 0.6092, 0.6092},
        PoseCase{"ForwardWithPupils", {.pupils = true}, HeadPose::forward, 0.6692, 0.7292},
        PoseCase{"YawJustOverTheBar",
                 {.yaw = 13.3},
                 HeadPose::turnedAway,
                 0.42 + 0.38 * 13.3 / 24 + 0.076,
                 0.42 + 0.38 * 13.3 / 24 + 0.076},
        PoseCase{"YawJustUnderTheBar", {.yaw = 13.1}, HeadPose::forward, 0.6092, 0.6092},
        PoseCase{"NegativeYawTurnsAwayToo",
                 {.yaw = -13.3},
                 HeadPose::turnedAway,
                 0.42 + 0.38 * 13.3 / 24 + 0.076,
                 0.42 + 0.38 * 13.3 / 24 + 0.076},
        PoseCase{"RollOverItsBar",
                 {.roll = 15.5},
                 HeadPose::turnedAway,
                 0.42 + 0.38 * 15.5 / 28 + 0.076,
                 0.42 + 0.38 * 15.5 / 28 + 0.076},
        PoseCase{"PitchOverTheBar",
                 {.pitch = 18.2},
                 HeadPose::down,
                 0.4 + 0.36 * 8.2 / 18 + 0.24 * 0.38,
                 0.4 + 0.36 * 8.2 / 18 + 0.24 * 0.38},
        PoseCase{"PitchUnderTheBar", {.pitch = 18.0}, HeadPose::forward, 0.6092, 0.6092},
        PoseCase{"EyesHighInTheFaceLookDown",
                 {.eyeMidY = 0.76},
                 HeadPose::down,
                 0.4 + 0.36 * (0.76 - 0.705) / 0.12 + 0.24 * 0.38,
                 0.4 + 0.36 * (0.76 - 0.705) / 0.12 + 0.24 * 0.38},
        PoseCase{"EyesJustBelowTheDownBar", {.eyeMidY = 0.75}, HeadPose::forward, 0.6092, 0.6092},
        PoseCase{"PupilsToOneSideTurnAway",
                 {.offset = 0.55, .pupils = true},
                 HeadPose::turnedAway,
                 0.42 + 0.38 * 0.775 + 0.076,
                 0.42 + 0.38 * 0.775 + 0.076},
        PoseCase{"PupilOffsetIgnoredAtLowQuality",
                 {.quality = 0.34, .offset = 0.55, .pupils = true},
                 HeadPose::forward,
                 0.54 + 0.34 * 0.34,
                 0.54 + 0.34 * 0.34 + 0.06},
        PoseCase{"PupilOffsetIgnoredWithoutPupils", {.offset = 0.9}, HeadPose::forward, 0.6092, 0.6092},
        PoseCase{"TurnWinsOverDown", {.yaw = 40, .pitch = 40}, HeadPose::turnedAway, 0.99, 0.99},
        PoseCase{
            "CalibrationMovesTheYawBar", {.yaw = 20, .calibration = baseline(5)}, HeadPose::turnedAway, 0.7335, 0.7335},
        PoseCase{"CalibrationMovesTheEyeBaseline",
                 {.eyeMidY = 0.76, .calibration = baseline(0, 0, 0, 0.72)},
                 HeadPose::forward,
                 0.6092,
                 0.6092}));

TEST(HeadPoseEvidence, ListsRoundedAnglesAndOnlyThePresentMeasurements) {
  EXPECT_EQ(infer({.eyeMidY = 0.6789, .yaw = -3.6, .pitch = 12.4, .roll = 0.5, .pupils = true}).evidence,
            "yaw=-4 pitch=12 roll=1 eyeY=0.68 pupils=yes");
  EXPECT_EQ(infer({.quality = 0.456, .offset = -0.123, .yaw = 20, .roll = -2.5, .calibration = baseline(5)}).evidence,
            "yaw=15 pitch=0 roll=-3 eyeX=-0.12 quality=0.46 pupils=no");
}

TEST(HeadPoseEvidence, MetricsKeepTheMeasuredAnglesAndModeSaysWhetherCalibrated) {
  const AttentionInferenceSnapshot calibrated =
      infer({.quality = 0.8, .yaw = 20, .pitch = 3, .calibration = baseline(5)});
  EXPECT_EQ(calibrated.mode, AttentionMode::calibrated);
  EXPECT_EQ(calibrated.metrics, (AttentionMetrics{3, 20, 0, 0.8, std::nullopt, std::nullopt, false}));
  EXPECT_EQ(infer({}).mode, AttentionMode::uncalibrated);
}

TEST(FaceAttention, NeedsAFaceAndAttentionSignals) {
  const FaceMeasurement face{.yawDegrees = 2, .pitchDegrees = 1, .rollDegrees = 0};
  EXPECT_EQ(faceAttentionMetrics(std::nullopt, {}), std::nullopt);
  EXPECT_EQ(faceAttentionMetrics(face, {.enabled = false}), std::nullopt);
  const auto result = faceAttentionMetrics(face, {.enabled = true, .calibration = baseline(2)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->mode, AttentionMode::calibrated);
  EXPECT_EQ(result->evidence, "yaw=0 pitch=1 roll=0 pupils=no");
}

TEST(FaceAttention, ReadsTheEyesFromTheLandmarks) {
  FaceLandmarkRegions landmarks;
  landmarks.leftEye = LandmarkRegion{{0.2, 0.8}, {0.4, 0.8}};
  landmarks.rightEye = LandmarkRegion{{0.6, 0.8}, {0.8, 0.8}};
  const auto result = faceAttentionMetrics(FaceMeasurement{.landmarks = landmarks}, {});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->headPose, HeadPose::down);  // eyes at 0.8 of the face box
  EXPECT_EQ(result->metrics.eyeMidY, 0.8);
  EXPECT_FALSE(result->metrics.hasPupilLandmarks);
}

TEST(FaceLandmarks, MeanEyeHeightOverEveryPresentRegion) {
  FaceLandmarkRegions landmarks;
  EXPECT_EQ(meanEyeLandmarkY(std::nullopt), std::nullopt);
  EXPECT_EQ(meanEyeLandmarkY(landmarks), std::nullopt);
  landmarks.leftEye = LandmarkRegion{{0.1, 0.6}, {0.3, 0.7}};
  landmarks.rightPupil = LandmarkRegion{{0.7, 0.8}};
  EXPECT_DOUBLE_EQ(*meanEyeLandmarkY(landmarks), 0.7);
}

TEST(FaceLandmarks, PupilOffsetNeedsAWideEnoughEyeAndIsClamped) {
  const LandmarkRegion eye{{0.2, 0.5}, {0.4, 0.5}, {0.3, 0.55}};
  EXPECT_NEAR(*pupilHorizontalOffset(LandmarkRegion{{0.35, 0.5}}, eye), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(*pupilHorizontalOffset(LandmarkRegion{{0.9, 0.5}}, eye), 1.0);
  EXPECT_EQ(pupilHorizontalOffset(LandmarkRegion{{0.3, 0.5}}, LandmarkRegion{{0.2, 0.5}, {0.215, 0.5}}), std::nullopt);
  EXPECT_EQ(pupilHorizontalOffset(LandmarkRegion{}, eye), std::nullopt);
  EXPECT_EQ(pupilHorizontalOffset(LandmarkRegion{{0.3, 0.5}}, LandmarkRegion{{0.2, 0.5}}), std::nullopt);
  EXPECT_EQ(pupilHorizontalOffset(std::nullopt, eye), std::nullopt);
}

TEST(FaceLandmarks, AverageOffsetUsesTheEyesThatHaveOne) {
  FaceLandmarkRegions landmarks;
  landmarks.leftEye = LandmarkRegion{{0.2, 0.5}, {0.4, 0.5}};
  landmarks.leftPupil = LandmarkRegion{{0.35, 0.5}};
  landmarks.rightEye = LandmarkRegion{{0.6, 0.5}, {0.8, 0.5}};
  EXPECT_NEAR(*averagePupilOffset(landmarks), 0.5, 1e-12);
  EXPECT_TRUE(pupilLandmarksPresent(landmarks));
  landmarks.rightPupil = LandmarkRegion{{0.65, 0.5}};
  EXPECT_NEAR(*averagePupilOffset(landmarks), 0.0, 1e-12);
  landmarks.leftPupil = LandmarkRegion{};
  landmarks.rightPupil = LandmarkRegion{};
  EXPECT_FALSE(pupilLandmarksPresent(landmarks));
  EXPECT_EQ(averagePupilOffset(landmarks), std::nullopt);
}

// A frame's result; the confidence also stands in its metrics, to tell samples apart.
AttentionInferenceSnapshot attention(HeadPose pose, double poseConfidence, double attentionConfidence,
                                     std::string evidence = "e") {
  AttentionInferenceSnapshot snapshot =
      test::attentionSnapshot(pose, poseConfidence, attentionConfidence, std::move(evidence));
  snapshot.mode = AttentionMode::calibrated;
  snapshot.metrics.yawDegrees = poseConfidence;
  return snapshot;
}

constexpr Date kNow = 1000;

TEST(AttentionSmoothing, AnUndecidedFrameCarriesTheLastClearLook) {
  AttentionHistory history;
  const auto good = attention(HeadPose::forward, 0.8, 0.86, "yaw=1 pitch=2 roll=0 pupils=no");
  history.smooth(good, kNow - 5);
  const auto result = history.smooth(attention(HeadPose::unknown, 0.15, 0.15), kNow);
  ASSERT_TRUE(result);
  AttentionInferenceSnapshot expected = good;
  expected.headPoseConfidence = 0.72;
  expected.displayAttentionConfidence = 0.774;
  expected.evidence = "yaw=1 pitch=2 roll=0 pupils=no carried";
  EXPECT_NEAR(result->headPoseConfidence, 0.72, 1e-12);
  EXPECT_NEAR(result->displayAttentionConfidence, 0.774, 1e-12);
  expected.headPoseConfidence = result->headPoseConfidence;
  expected.displayAttentionConfidence = result->displayAttentionConfidence;
  EXPECT_EQ(*result, expected);
}

TEST(AttentionSmoothing, ALookOlderThanSixSecondsIsForgotten) {
  AttentionHistory history;
  history.smooth(attention(HeadPose::forward, 0.8, 0.86), kNow - 6.5);
  const auto current = attention(HeadPose::unknown, 0.15, 0.15);
  EXPECT_EQ(history.smooth(current, kNow), current);
  EXPECT_EQ(history.samples().size(), 1u);

  AttentionHistory exact;
  exact.smooth(attention(HeadPose::forward, 0.8, 0.86), kNow - 6);
  EXPECT_EQ(exact.smooth(std::nullopt, kNow)->headPose, HeadPose::forward);
}

TEST(AttentionSmoothing, TurningAwayOrDownIsReportedAtOnce) {
  AttentionHistory history;
  history.smooth(attention(HeadPose::forward, 0.8, 0.86), kNow - 1);
  const auto down = attention(HeadPose::down, 0.7, 0.7);
  EXPECT_EQ(history.smooth(down, kNow), down);
}

TEST(AttentionSmoothing, NoFaceReturnsTheNewestClearLookUnchanged) {
  AttentionHistory history;
  const auto older = attention(HeadPose::forward, 0.7, 0.7);
  const auto newer = attention(HeadPose::forward, 0.9, 0.9);
  history.smooth(older, kNow - 3);
  history.smooth(attention(HeadPose::down, 0.8, 0.8), kNow - 2.5);
  history.smooth(newer, kNow - 2);
  EXPECT_EQ(history.smooth(std::nullopt, kNow), newer);
  EXPECT_EQ(history.samples().size(), 3u);  // frames without attention add nothing
}

TEST(AttentionSmoothing, WithoutAClearLookTheFrameStandsAlone) {
  EXPECT_EQ(combineAttentionSamples(std::nullopt, {attention(HeadPose::down, 0.9, 0.9)}), std::nullopt);
  const auto unknown = attention(HeadPose::unknown, 0.1, 0.1);
  EXPECT_EQ(combineAttentionSamples(unknown, {attention(HeadPose::turnedAway, 0.9, 0.9)}), unknown);
}

TEST(AttentionSmoothing, TheCarriedLookKeepsTheHigherOfTheTwoConfidences) {
  const auto carried =
      combineAttentionSamples(attention(HeadPose::unknown, 0.6, 0.1), {attention(HeadPose::forward, 0.5, 0.9)});
  ASSERT_TRUE(carried);
  EXPECT_DOUBLE_EQ(carried->headPoseConfidence, 0.6);
  EXPECT_DOUBLE_EQ(carried->displayAttentionConfidence, 0.81);
}

}  // namespace
}  // namespace lanternmoss
