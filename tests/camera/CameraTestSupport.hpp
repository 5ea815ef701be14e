#pragma once

// Helpers of the camera tests: photographs from Debian's OpenCV documentation, frames drawn
// the way a webcam would show them, the generated phone model, and a vision analyzer that
// plays back scripted passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "Watchers/camera/PhoneObjectDetector.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {

// Failures show rectangles as numbers, not bytes.
inline void PrintTo(const ImageRect& rect, std::ostream* os) {
  *os << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

}  // namespace lanternmoss

namespace lanternmoss::test {

// Photographs of the opencv-doc package (installed by scripts/bootstrap).
inline const std::filesystem::path kOpenCvDocImages = "/usr/share/doc/opencv-doc/opencv4/html";
inline const std::filesystem::path kOpenCvSampleData = "/usr/share/doc/opencv-doc/examples/data";
// A man facing the camera, head and shoulders.
inline const std::filesystem::path kPortrait = kOpenCvDocImages / "230501201_1.jpg";
// A man looking down and to one side, smiling.
inline const std::filesystem::path kSmilingPortrait = kOpenCvDocImages / "227943776_1.jpg";
// A photograph of a painted portrait: head, shoulders and folded arms.
inline const std::filesystem::path kPaintedPortrait = kOpenCvDocImages / "julia_facedetect_sample.jpg";
// Rooms and objects without anybody in them.
inline const std::vector<std::filesystem::path> kEmptyScenes = {
    kOpenCvSampleData / "building.jpg", kOpenCvSampleData / "fruits.jpg", kOpenCvSampleData / "home.jpg"};

// A JPEG or PNG photograph as a BGR frame. (Read with dlib's decoder: OpenCV's image codecs
// would load a hundred more libraries into every test process.)
cv::Mat readImage(const std::filesystem::path& file);

// `photo` scaled to `share` of the frame's height, centred on a grey frame and standing on its
// lower edge, as a person sits in front of a laptop's camera.
inline cv::Mat webcamFrame(const cv::Mat& photo, cv::Size size = {640, 360}, double share = 1.0) {
  cv::Mat frame(size, CV_8UC3, cv::Scalar(96, 96, 96));
  if (photo.empty()) return frame;
  const double scale = share * size.height / photo.rows;
  cv::Mat scaled;
  cv::resize(photo, scaled, {}, scale, scale, cv::INTER_AREA);
  const int width = std::min(scaled.cols, size.width);
  const int height = std::min(scaled.rows, size.height);
  scaled(cv::Rect((scaled.cols - width) / 2, 0, width, height))
      .copyTo(frame(cv::Rect((size.width - width) / 2, size.height - height, width, height)));
  return frame;
}

// A dark frame with a light rectangle, given in the pipeline's lower-left coordinates.
inline cv::Mat darkFrameWithRectangle(cv::Size size, const ImageRect& rect, int grey = 255) {
  cv::Mat frame(size, CV_8UC3, cv::Scalar(20, 20, 20));
  const cv::Rect box(static_cast<int>(rect.x), size.height - static_cast<int>(rect.y + rect.height),
                     static_cast<int>(rect.width), static_cast<int>(rect.height));
  cv::rectangle(frame, box, cv::Scalar(grey, grey, grey), cv::FILLED);
  return frame;
}

// The overlap of two rectangles as a share of their union.
inline double intersectionOverUnion(const ImageRect& a, const ImageRect& b) {
  const double shared = intersection(a, b).area();
  return shared / (a.area() + b.area() - shared);
}

struct PhoneModelOptions {
  std::string labels = R"(["background", "cell phone"])";
  std::string labelsIn = "metadata";  // or "sidecar" or "nowhere"
  int size = 96;
};

// Writes the generated model (tests/camera/generate_phone_model.py) as the application's
// model file into `folder`.
inline void writeGeneratedPhoneModel(const std::filesystem::path& folder, const PhoneModelOptions& options = {}) {
  const ProcessResult result =
      runProcess({"/usr/bin/python3", LM_SOURCE_DIR "/tests/camera/generate_phone_model.py",
                  (folder / kPhoneModelFileName).string(), "--size", std::to_string(options.size), "--labels",
                  options.labels, "--labels-in", options.labelsIn});
  ASSERT_EQ(result.exitStatus, 0) << result.output;
}

// A detector that reads its model from `folder` alone, logging into `lines` when given.
inline PhoneObjectDetector detectorIn(const std::filesystem::path& folder, const CapturedLog* lines = nullptr) {
  Logger log(kLogSubsystem, "PhoneObjectDetector");
  if (lines) log = lines->logger("PhoneObjectDetector");
  return PhoneObjectDetector([folder] { return PhoneObjectDetector::loadModel({folder}); }, log);
}

// The display attention a head pose always comes with.
inline DisplayAttention pairedDisplayAttention(HeadPose pose) {
  switch (pose) {
    case HeadPose::forward:
      return DisplayAttention::onDisplay;
    case HeadPose::down:
      return DisplayAttention::down;
    case HeadPose::turnedAway:
      return DisplayAttention::away;
    case HeadPose::unknown:
      return DisplayAttention::unknown;
  }
  return DisplayAttention::unknown;
}

// An attention result of one frame, as the vision pass would hand it on.
inline AttentionInferenceSnapshot attentionSnapshot(HeadPose pose, double poseConfidence, double attentionConfidence,
                                                    std::string evidence = "yaw=0 pitch=0 roll=0 pupils=no") {
  AttentionInferenceSnapshot snapshot;
  snapshot.headPose = pose;
  snapshot.displayAttention = pairedDisplayAttention(pose);
  snapshot.headPoseConfidence = poseConfidence;
  snapshot.displayAttentionConfidence = attentionConfidence;
  snapshot.evidence = std::move(evidence);
  return snapshot;
}

// Plays back one scripted pass result per orientation (a person confidence of 0 where none is
// scripted) and records the orientations asked for.
class ScriptedAnalyzer final : public FrameVisionAnalyzer {
 public:
  std::map<ImageOrientation, OrientationInference> results;
  std::vector<ImageOrientation> calls;
  std::vector<AttentionSettings> settings;
  std::function<void(ImageOrientation)> beforePass;  // may throw
  int modelReleases = 0;

  OrientationInference runVisionPass(const cv::Mat&, ImageOrientation orientation,
                                     const AttentionSettings& attention) override {
    calls.push_back(orientation);
    settings.push_back(attention);
    if (beforePass) beforePass(orientation);
    OrientationInference inference;
    if (const auto found = results.find(orientation); found != results.end()) inference = found->second;
    inference.orientation = orientation;
    return inference;
  }
  void releaseModels() override { ++modelReleases; }
};

// Passes every call on to a real analyzer and records the orientations asked for.
class RecordingAnalyzer final : public FrameVisionAnalyzer {
 public:
  explicit RecordingAnalyzer(FrameVisionAnalyzer& inner, std::vector<ImageOrientation>& calls)
      : inner_(inner), calls_(calls) {}

  OrientationInference runVisionPass(const cv::Mat& frame, ImageOrientation orientation,
                                     const AttentionSettings& attention) override {
    calls_.push_back(orientation);
    return inner_.runVisionPass(frame, orientation, attention);
  }
  std::optional<std::string> phoneDetectionProblem() const override { return inner_.phoneDetectionProblem(); }
  void releaseModels() override { inner_.releaseModels(); }

 private:
  FrameVisionAnalyzer& inner_;
  std::vector<ImageOrientation>& calls_;
};

}  // namespace lanternmoss::test
