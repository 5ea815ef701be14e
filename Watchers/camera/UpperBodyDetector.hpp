#pragma once

// Head-and-shoulders outlines in a gray image: a person who is there but not facing the camera.

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "Watchers/camera/ImageRect.hpp"

namespace lanternmoss {

struct UpperBodyObservation {
  ImageRect boundingBox{};  // normalized to the image
  double confidence = 0;
};

// Every window the cascade accepts has passed all its stages; the sum of its last stage
// (about -1 to 2 for real people) says how clearly. The confidence is its logistic,
// 1 / (1 + exp(-sum)).
double upperBodyConfidenceFromLevelWeight(double levelWeight);

inline const std::filesystem::path kDefaultUpperBodyCascade =
    "/usr/share/opencv4/haarcascades/haarcascade_upperbody.xml";

class UpperBodyDetector {
 public:
  // The cascade is read at the first detection.
  explicit UpperBodyDetector(std::filesystem::path cascadeFile = kDefaultUpperBodyCascade);
  ~UpperBodyDetector();
  UpperBodyDetector(const UpperBodyDetector&) = delete;
  UpperBodyDetector& operator=(const UpperBodyDetector&) = delete;

  // Upper bodies at least 0.3 of the image's height, looked for in a copy at most 320 pixels
  // long. Throws VisionModelError when the cascade cannot be read.
  std::vector<UpperBodyObservation> detect(const cv::Mat& gray);

  // Frees the model; the next call reads it again.
  void releaseModel();

 private:
  struct Model;
  std::filesystem::path cascadeFile_;
  std::unique_ptr<Model> model_;
};

}  // namespace lanternmoss
