#pragma once

// The 68 landmarks of a detected face, and the measurements attention reads from them: head
// angles and the eye regions. The landmark model has no pupil points, so pupils are absent,
// and it gives no capture-quality score, so that is absent too.

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/VisionModelError.hpp"

namespace lanternmoss {

inline const std::filesystem::path kDefaultFaceLandmarkModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

class FaceLandmarker {
 public:
  // The model is read at the first measurement.
  explicit FaceLandmarker(std::filesystem::path modelFile = kDefaultFaceLandmarkModel);
  ~FaceLandmarker();
  FaceLandmarker(const FaceLandmarker&) = delete;
  FaceLandmarker& operator=(const FaceLandmarker&) = delete;

  // `face` in pixels of `gray`. Throws VisionModelError when the model cannot be read.
  FaceMeasurement measure(const cv::Mat& gray, const cv::Rect& face);

  // Frees the model; the next call reads it again.
  void releaseModel();

 private:
  struct Model;
  std::filesystem::path modelFile_;
  std::unique_ptr<Model> model_;
};

}  // namespace lanternmoss
