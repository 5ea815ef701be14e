#pragma once

// One vision pass over one frame at one orientation: faces with their landmarks, upper bodies,
// and, when a person is seen, the phone search.

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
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
};

struct VisionModelFiles {
  std::filesystem::path faceLandmarks = kDefaultFaceLandmarkModel;
  std::filesystem::path upperBodyCascade = kDefaultUpperBodyCascade;
};

// Creating one turns OpenCV's own worker threads off for the process: the camera is its only user.
class CameraVisionAnalyzer final : public FrameVisionAnalyzer {
 public:
  explicit CameraVisionAnalyzer(PhoneObjectDetector detector = PhoneObjectDetector(), VisionModelFiles files = {});

  // `frame` is an 8-bit gray, BGR or BGRA image as captured.
  OrientationInference runVisionPass(const cv::Mat& frame, ImageOrientation orientation,
                                     const AttentionSettings& attention) override;

  // The phone of the frame at `orientation`, searched around the normalized `personBoxes`.
  std::optional<PhoneObjectDetection> detectPhone(const cv::Mat& frame, ImageOrientation orientation,
                                                  const std::vector<ImageRect>& personBoxes, double personConfidence);

  PhoneObjectDetector& phoneObjectDetector() { return detector_; }

 private:
  PhoneObjectDetector detector_;
  FaceDetector faceDetector_;
  FaceLandmarker faceLandmarker_;
  UpperBodyDetector upperBodyDetector_;
};

}  // namespace lanternmoss
