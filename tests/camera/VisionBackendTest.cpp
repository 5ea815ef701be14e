#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "Watchers/camera/FaceDetector.hpp"
#include "Watchers/camera/FaceLandmarker.hpp"
#include "Watchers/camera/FrameImage.hpp"
#include "Watchers/camera/UpperBodyDetector.hpp"
#include "tests/camera/CameraTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;

cv::Mat gray(const cv::Mat& bgr) {
  cv::Mat result;
  cv::cvtColor(bgr, result, cv::COLOR_BGR2GRAY);
  return result;
}

// The frame turned by `degrees` counter-clockwise about its centre.
cv::Mat turned(const cv::Mat& frame, double degrees) {
  cv::Mat result;
  const cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(frame.cols / 2.0F, frame.rows / 2.0F), degrees, 1.0);
  cv::warpAffine(frame, result, rotation, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return result;
}

double landmarksCentre(const LandmarkRegion& region) {
  double sum = 0;
  for (const LandmarkPoint& point : region) sum += point.x;
  return sum / static_cast<double>(region.size());
}

const std::vector<ImageOrientation> kTurns{ImageOrientation::up, ImageOrientation::upMirrored, ImageOrientation::left,
                                           ImageOrientation::right};

TEST(FaceDetector, FindsTheFaceOfAPortraitWithHighConfidence) {
  FaceDetector detector;
  for (const auto& file : {kPortrait, kSmilingPortrait}) {
    const std::vector<FaceObservation> faces = detector.detect(gray(webcamFrame(readImage(file))));
    ASSERT_EQ(faces.size(), 1u) << file;
    EXPECT_GT(faces[0].confidence, 0.9) << file;
    const ImageRect& box = faces[0].boundingBox;  // the head sits in the frame's middle third
    EXPECT_GT(box.x, 0.3);
    EXPECT_LT(box.maxX(), 0.7);
    EXPECT_GT(box.width, 0.15);
  }
}

TEST(FaceDetector, FindsNoFaceInRoomsAndObjectsAtAnyTurn) {
  FaceDetector detector;
  for (const auto& file : kEmptyScenes) {
    const cv::Mat frame = gray(webcamFrame(readImage(file)));
    for (ImageOrientation orientation : kTurns)
      EXPECT_TRUE(detector.detect(orientedImage(frame, orientation)).empty()) << file << " " << rawValue(orientation);
  }
}

TEST(FaceDetector, ASidewaysFaceIsFoundOnlyOnceTurnedUpright) {
  FaceDetector detector;
  cv::Mat sideways;
  cv::rotate(gray(webcamFrame(readImage(kPortrait))), sideways, cv::ROTATE_90_COUNTERCLOCKWISE);
  EXPECT_TRUE(detector.detect(sideways).empty());
  EXPECT_EQ(detector.detect(orientedImage(sideways, ImageOrientation::right)).size(), 1u);
}

TEST(FaceDetector, ConfidenceIsALogisticOfTheDetectorsMargin) {
  EXPECT_NEAR(faceConfidenceFromDetectorScore(0.6), 0.5, 1e-12);
  EXPECT_LT(faceConfidenceFromDetectorScore(0), 0.15);  // the detector's own threshold: not yet a person
  EXPECT_GT(faceConfidenceFromDetectorScore(0), 0.12);  // but enough to stop looking elsewhere
  EXPECT_LT(faceConfidenceFromDetectorScore(0.2), 0.24);
  EXPECT_GT(faceConfidenceFromDetectorScore(0.25), 0.24);
  EXPECT_GT(faceConfidenceFromDetectorScore(1.5), 0.93);
}

TEST(FaceLandmarker, MeasuresAPlausiblePoseThatMirrorsWithTheImage) {
  FaceDetector detector;
  FaceLandmarker landmarker;
  const cv::Mat frame = gray(webcamFrame(readImage(kPortrait)));
  const cv::Mat mirrored = orientedImage(frame, ImageOrientation::upMirrored);
  const FaceMeasurement upright = landmarker.measure(frame, detector.detect(frame).at(0).pixelBox);
  const FaceMeasurement flipped = landmarker.measure(mirrored, detector.detect(mirrored).at(0).pixelBox);

  EXPECT_LT(std::abs(upright.pitchDegrees), 12);
  EXPECT_LT(std::abs(upright.rollDegrees), 8);
  EXPECT_GT(upright.yawDegrees, 10);  // he faces a little towards the image's left
  EXPECT_LT(upright.yawDegrees, 40);
  EXPECT_NEAR(flipped.yawDegrees, -upright.yawDegrees, 4);
  EXPECT_NEAR(flipped.rollDegrees, -upright.rollDegrees, 3);
  EXPECT_NEAR(flipped.pitchDegrees, upright.pitchDegrees, 3);

  ASSERT_TRUE(upright.landmarks);
  EXPECT_EQ(upright.landmarks->leftEye->size(), 6u);
  EXPECT_EQ(upright.landmarks->rightEye->size(), 6u);
  EXPECT_FALSE(upright.landmarks->leftPupil);  // the model has no pupils
  EXPECT_FALSE(upright.captureQuality);
  const double eyeHeight = *meanEyeLandmarkY(upright.landmarks);
  EXPECT_GT(eyeHeight, 0.6);
  EXPECT_LT(eyeHeight, 0.75);
  EXPECT_LT(landmarksCentre(*upright.landmarks->rightEye), landmarksCentre(*upright.landmarks->leftEye));
}

TEST(FaceLandmarker, PitchGrowsLookingDownAndRollLeaningClockwise) {
  FaceDetector detector;
  FaceLandmarker landmarker;
  const auto measure = [&](const cv::Mat& image) {
    return landmarker.measure(image, detector.detect(image).at(0).pixelBox);
  };
  const cv::Mat facing = gray(webcamFrame(readImage(kPortrait)));
  const FaceMeasurement straight = measure(facing);
  EXPECT_GT(measure(gray(webcamFrame(readImage(kSmilingPortrait)))).pitchDegrees, straight.pitchDegrees + 6);
  EXPECT_NEAR(measure(turned(facing, -12)).rollDegrees, straight.rollDegrees + 12, 4);
  EXPECT_NEAR(measure(turned(facing, 12)).rollDegrees, straight.rollDegrees - 12, 4);
}

TEST(FaceLandmarker, AMissingModelIsAClearError) {
  FaceLandmarker landmarker("/nonexistent/landmarks.dat");
  const cv::Mat frame = gray(webcamFrame(readImage(kPortrait)));
  try {
    landmarker.measure(frame, {250, 100, 150, 150});
    FAIL() << "no error";
  } catch (const VisionModelError& error) {
    EXPECT_STREQ(error.what(), "The face landmark model could not be read from /nonexistent/landmarks.dat.");
  }
}

TEST(UpperBodyDetector, FindsAPaintedPortraitsShouldersAndNothingInEmptyRooms) {
  UpperBodyDetector detector;
  const std::vector<UpperBodyObservation> bodies = detector.detect(gray(webcamFrame(readImage(kPaintedPortrait))));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_GT(bodies[0].confidence, 0.5);
  EXPECT_LT(bodies[0].confidence, 1.0);
  EXPECT_GT(bodies[0].boundingBox.height, 0.3);
  EXPECT_NEAR(bodies[0].boundingBox.x + bodies[0].boundingBox.width / 2, 0.5, 0.15);

  for (const auto& file : kEmptyScenes) {
    const cv::Mat frame = gray(webcamFrame(readImage(file)));
    for (ImageOrientation orientation : kTurns)
      EXPECT_TRUE(detector.detect(orientedImage(frame, orientation)).empty()) << file << " " << rawValue(orientation);
  }
}

TEST(UpperBodyDetector, ConfidenceIsTheLogisticOfTheLastStageSum) {
  EXPECT_DOUBLE_EQ(upperBodyConfidenceFromLevelWeight(0), 0.5);
  EXPECT_NEAR(upperBodyConfidenceFromLevelWeight(1.5), 0.8176, 1e-4);
  EXPECT_NEAR(upperBodyConfidenceFromLevelWeight(-1), 0.2689, 1e-4);
}

TEST(UpperBodyDetector, AMissingCascadeIsAClearError) {
  UpperBodyDetector detector("/nonexistent/cascade.xml");
  EXPECT_THROW(detector.detect(cv::Mat(100, 100, CV_8UC1, cv::Scalar(0))), VisionModelError);
}

}  // namespace
}  // namespace lanternmoss
