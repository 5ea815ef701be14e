#pragma once

// Frontal faces in a gray image, with a confidence on the 0 to 1 scale the pipeline's
// thresholds use.

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "Watchers/camera/ImageRect.hpp"

namespace lanternmoss {

struct FaceObservation {
  ImageRect boundingBox{};  // normalized to the image
  double confidence = 0;
  cv::Rect pixelBox{};  // the same box in the image's own pixels
};

// The detector's score is an SVM margin: 0 is its own decision threshold, clear faces score
// 1.5 to 3. The confidence is the logistic 1 / (1 + exp(-3 (score - 0.6))): a face at the
// threshold reads 0.14 (enough to stop the orientation search, not a person), a margin of
// 0.2 reaches the person threshold 0.24, clear faces read 0.93 and more.
double faceConfidenceFromDetectorScore(double score);

// A histogram-of-gradients face detector. Not safe for concurrent use.
class FaceDetector {
 public:
  FaceDetector();
  ~FaceDetector();
  FaceDetector(const FaceDetector&) = delete;
  FaceDetector& operator=(const FaceDetector&) = delete;

  // Faces of at least about 80 pixels, most confident first. `gray` is an 8-bit one-channel image.
  std::vector<FaceObservation> detect(const cv::Mat& gray);

  // Frees the model; the next call reads it again.
  void releaseModel();

 private:
  struct Model;
  std::unique_ptr<Model> model_;
};

}  // namespace lanternmoss
