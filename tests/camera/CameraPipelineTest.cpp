// The whole frame inference on real photographs and drawn scenes, with the real vision
// backends and the generated phone model.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "Watchers/camera/CameraFrameInference.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
using O = ImageOrientation;

constexpr Date kPipelineNow = 3'000'000;

class CameraPipeline : public ::testing::Test {
 protected:
  void SetUp() override { writeGeneratedPhoneModel(models.path()); }

  // A frame inference over the real analyzer, recording the orientations it is asked for.
  CameraFrameInference& pipeline() {
    if (!inference) {
      vision = std::make_unique<CameraVisionAnalyzer>(detectorIn(models.path()));
      inference = std::make_unique<CameraFrameInference>(std::make_unique<RecordingAnalyzer>(*vision, calls),
                                                         captured.logger("CameraWatcher"));
    }
    return *inference;
  }

  TemporaryFolder models;
  std::vector<O> calls;
  CapturedLog captured;
  std::vector<LogEntry> log() const { return captured.entries(); }
  std::unique_ptr<CameraVisionAnalyzer> vision;
  std::unique_ptr<CameraFrameInference> inference;
};

// The baseline the coordinator saves from a sample's measurements.
AttentionCalibration calibrationFrom(const AttentionMetrics& metrics) {
  return {.capturedAt = kPipelineNow,
          .baselinePitchDegrees = metrics.pitchDegrees,
          .baselineYawDegrees = metrics.yawDegrees,
          .baselineRollDegrees = metrics.rollDegrees,
          .baselineEyeMidY = metrics.eyeMidY};
}

TEST_F(CameraPipeline, ATurnedHeadReadsAwayUntilCalibratedAtItsPosition) {
  const cv::Mat frame = webcamFrame(readImage(kPortrait));
  const ProcessedCameraInferenceFrame uncalibrated = pipeline().inferFrame(frame, kPipelineNow);
  EXPECT_TRUE(uncalibrated.snapshot.person);
  EXPECT_GT(uncalibrated.snapshot.personConfidence, 0.9);
  EXPECT_EQ(uncalibrated.snapshot.health, CameraHealth::ok);
  ASSERT_TRUE(uncalibrated.snapshot.attention);
  EXPECT_EQ(uncalibrated.snapshot.attention->displayAttention, DisplayAttention::away);
  EXPECT_EQ(uncalibrated.snapshot.attention->mode, AttentionMode::uncalibrated);
  EXPECT_EQ(calls.size(), 6u);  // nobody looks at the display at any orientation

  pipeline().setAttentionSignals(true, calibrationFrom(uncalibrated.snapshot.attention->metrics));
  calls.clear();
  const ProcessedCameraInferenceFrame calibrated = pipeline().inferFrame(frame, kPipelineNow + 3);
  ASSERT_TRUE(calibrated.snapshot.attention);
  EXPECT_EQ(calibrated.snapshot.attention->headPose, HeadPose::forward);
  EXPECT_EQ(calibrated.snapshot.attention->displayAttention, DisplayAttention::onDisplay);
  EXPECT_EQ(calibrated.snapshot.attention->mode, AttentionMode::calibrated);
  EXPECT_EQ(calls, (std::vector<O>{uncalibrated.captureOrientation}));
}

TEST_F(CameraPipeline, AnEmptyRoomIsNobodyAtAnyOrientation) {
  const ProcessedCameraInferenceFrame result =
      pipeline().inferFrame(webcamFrame(readImage(kEmptyScenes[0])), kPipelineNow);
  EXPECT_FALSE(result.snapshot.person);
  EXPECT_FALSE(result.snapshot.phone);
  EXPECT_EQ(result.snapshot.personConfidence, 0);
  EXPECT_EQ(result.snapshot.health, CameraHealth::confidenceLow);
  EXPECT_EQ(result.snapshot.attention, std::nullopt);
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_EQ(pipeline().preferredInferenceOrientation(), std::nullopt);
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].message.rfind("Low-confidence camera frame. orientation=1 face=0.000000", 0), 0u);
}

TEST_F(CameraPipeline, ACameraMountedSidewaysIsFoundAndRememberedForTheNextFrame) {
  pipeline().setAttentionSignals(false, std::nullopt);
  cv::Mat sideways;
  cv::rotate(webcamFrame(readImage(kPortrait)), sideways, cv::ROTATE_90_COUNTERCLOCKWISE);
  const ProcessedCameraInferenceFrame first = pipeline().inferFrame(sideways, kPipelineNow);
  EXPECT_TRUE(first.snapshot.person);
  // Transposing a frame turned a quarter counter-clockwise shows the person upright, mirrored;
  // that orientation comes before `right` in the search.
  EXPECT_EQ(first.captureOrientation, O::leftMirrored);
  EXPECT_EQ(calls, (std::vector<O>{O::up, O::upMirrored, O::left, O::leftMirrored}));
  EXPECT_EQ(pipeline().preferredInferenceOrientation(), O::leftMirrored);

  calls.clear();
  EXPECT_TRUE(pipeline().inferFrame(sideways, kPipelineNow + 3).snapshot.person);
  EXPECT_EQ(calls, (std::vector<O>{O::leftMirrored}));
}

// The portrait darkened below half brightness, so that only the drawn phone is bright enough
// for the generated model, with a light grey phone beside the person. (Grey, so that the
// crops that cut the phone off do not tie with those that hold all of it at the 0.99 cap.)
cv::Mat personWithPhone(bool phone) {
  cv::Mat frame = webcamFrame(readImage(kPortrait)) * 0.45;
  if (phone) cv::rectangle(frame, cv::Rect(440, 220, 40, 80), cv::Scalar(160, 160, 160), cv::FILLED);
  return frame;
}
const ImageRect kDrawnPhone{440, 60, 40, 80};  // the same rectangle, from the lower edge

TEST_F(CameraPipeline, APhoneBesideThePersonIsFoundAndHeldThenForgotten) {
  pipeline().setAttentionSignals(false, std::nullopt);
  const CameraInferenceSnapshot seen = pipeline().inferFrame(personWithPhone(true), kPipelineNow).snapshot;
  EXPECT_TRUE(seen.person);
  EXPECT_TRUE(seen.phone);
  EXPECT_GT(seen.phoneConfidence, 0.6);
  const auto& remembered = pipeline().phoneDetectionTracker().recentDetections();
  ASSERT_EQ(remembered.size(), 1u);
  EXPECT_GT(intersectionOverUnion(remembered[0].value.boundingBox, kDrawnPhone), 0.6)
      << ::testing::PrintToString(remembered[0].value.boundingBox) << " "
      << ::testing::PrintToString(remembered[0].value.labels);
  EXPECT_TRUE(remembered[0].value.intersectsFocusZone);
  ASSERT_FALSE(log().empty());
  EXPECT_EQ(log().back().message.rfind("Phone-visible camera frame. orientation=1 person=true", 0), 0u);

  const CameraInferenceSnapshot away = pipeline().inferFrame(personWithPhone(false), kPipelineNow + 1).snapshot;
  EXPECT_TRUE(away.phone);  // the tracker holds it, aged
  EXPECT_NEAR(away.phoneConfidence, remembered[0].value.confidence * 0.86, 1e-9);

  const CameraInferenceSnapshot later = pipeline().inferFrame(personWithPhone(false), kPipelineNow + 6).snapshot;
  EXPECT_FALSE(later.phone);
  EXPECT_EQ(later.phoneConfidence, 0);

  // The camera stops: the model is freed, and the next person's frame loads it again.
  EXPECT_TRUE(vision->phoneObjectDetector().hasLoadedModel());
  pipeline().reset();
  EXPECT_FALSE(vision->phoneObjectDetector().hasLoadedModel());
  EXPECT_TRUE(pipeline().inferFrame(personWithPhone(true), kPipelineNow + 9).snapshot.phone);
}

// No phone model is installed by default: a person is still seen, with head pose and attention,
// and only the phone search is off, until the next camera session finds a model.
TEST_F(CameraPipeline, WithoutThePhoneModelAPersonIsStillSeenAndOnlyPhonesAreNot) {
  TemporaryFolder empty;
  CameraFrameInference withoutModel(std::make_unique<CameraVisionAnalyzer>(detectorIn(empty.path())));
  const cv::Mat portrait = webcamFrame(readImage(kPortrait));
  for (Date at : {kPipelineNow, kPipelineNow + 3}) {
    const CameraInferenceSnapshot seen = withoutModel.inferFrame(portrait, at).snapshot;
    EXPECT_TRUE(seen.person);
    EXPECT_GT(seen.personConfidence, 0.9);
    EXPECT_EQ(seen.health, CameraHealth::ok);
    ASSERT_TRUE(seen.attention);
    EXPECT_NE(seen.attention->headPose, HeadPose::unknown);
    EXPECT_FALSE(seen.phone);
    EXPECT_EQ(withoutModel.phoneDetectionProblem(), "The bundled phone detector model could not be found.");
  }
  EXPECT_TRUE(withoutModel.preferredInferenceOrientation());

  // A model added meanwhile is not looked for at every frame; the next session loads it.
  writeGeneratedPhoneModel(empty.path());
  withoutModel.setAttentionSignals(false, std::nullopt);
  EXPECT_FALSE(withoutModel.inferFrame(personWithPhone(true), kPipelineNow + 6).snapshot.phone);
  withoutModel.reset();
  EXPECT_EQ(withoutModel.phoneDetectionProblem(), std::nullopt);
  EXPECT_TRUE(withoutModel.inferFrame(personWithPhone(true), kPipelineNow + 9).snapshot.phone);
  EXPECT_EQ(withoutModel.phoneDetectionProblem(), std::nullopt);

  // An unreadable model costs the same, and says why; an empty room never reaches the detector.
  TemporaryFolder broken;
  std::ofstream(broken.path() / kPhoneModelFileName, std::ios::binary) << "not a model";
  CameraFrameInference brokenModel(std::make_unique<CameraVisionAnalyzer>(detectorIn(broken.path())));
  EXPECT_EQ(brokenModel.inferFrame(webcamFrame(readImage(kEmptyScenes[1])), kPipelineNow).snapshot.health,
            CameraHealth::confidenceLow);
  EXPECT_EQ(brokenModel.phoneDetectionProblem(), std::nullopt);
  EXPECT_TRUE(brokenModel.inferFrame(portrait, kPipelineNow + 3).snapshot.person);
  EXPECT_EQ(brokenModel.phoneDetectionProblem().value_or("").rfind("The phone detector model could not be loaded: ", 0),
            0u);
}

}  // namespace
}  // namespace lanternmoss
