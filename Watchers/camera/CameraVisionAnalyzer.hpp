#pragma once

// One vision pass over one frame at one orientation: faces with their landmarks, upper bodies,
// and, when a person is seen, the phone search.

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/FaceDetector.hpp"
#include "Watchers/camera/FaceLandmarker.hpp"
#include "Watchers/camera/OrientationSearch.hpp"
#include "Watchers/camera/PhoneObjectDetector.hpp"
#include "Watchers/camera/UpperBodyDetector.hpp"

namespace lanternmoss {

// What the frame inference asks of the vision backend.
class FrameVisionAnalyzer {
 public:
  virtual ~FrameVisionAnalyzer() = default;

  // Throws the backend's error, or the phone detector's.
  virtual OrientationInference runVisionPass(const cv::Mat& frame, ImageOrientation orientation,
                                             const AttentionSettings& attention) = 0;

  // Why the passes search no phone until the models are released (its model is missing or
  // unreadable); none while the phone search runs.
  virtual std::optional<std::string> phoneDetectionProblem() const { return std::nullopt; }

  // The camera session ended: the models go, and the next pass loads them again.
  virtual void releaseModels() {}
};

struct VisionModelFiles {
  std::filesystem::path faceLandmarks = kDefaultFaceLandmarkModel;
  std::filesystem::path upperBodyCascade = kDefaultUpperBodyCascade;
};

// Its first pass turns OpenCV's own worker threads off for the process: the camera is its only user.
class CameraVisionAnalyzer final : public FrameVisionAnalyzer {
 public:
  explicit CameraVisionAnalyzer(PhoneObjectDetector detector = PhoneObjectDetector(), VisionModelFiles files = {});

  // `frame` is an 8-bit gray, BGR or BGRA image as captured. A phone model that cannot be
  // loaded costs the phone search only: the pass goes on without it, and the search stays off
  // until the models are released.
  OrientationInference runVisionPass(const cv::Mat& frame, ImageOrientation orientation,
                                     const AttentionSettings& attention) override;
  std::optional<std::string> phoneDetectionProblem() const override { return phoneDetectionProblem_; }
  void releaseModels() override;

  // The phone of the frame at `orientation`, searched around the normalized `personBoxes`.
  std::optional<PhoneObjectDetection> detectPhone(const cv::Mat& frame, ImageOrientation orientation,
                                                  const std::vector<ImageRect>& personBoxes, double personConfidence);

  PhoneObjectDetector& phoneObjectDetector() { return detector_; }

 private:
  PhoneObjectDetector detector_;
  FaceDetector faceDetector_;
  FaceLandmarker faceLandmarker_;
  UpperBodyDetector upperBodyDetector_;
  std::optional<std::string> phoneDetectionProblem_;
};

}  // namespace lanternmoss
