#include "Watchers/camera/CameraVisionAnalyzer.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "Watchers/camera/FrameImage.hpp"
#include "Watchers/camera/PhoneSearchRegions.hpp"
#include "platform/video/OpenCVThreads.hpp"

namespace lanternmoss {
namespace {

// Faces and bodies are looked for in a copy whose longer side is at most this many pixels:
// a face at a desk fills a fifth of a webcam's width or more, and the detectors cost in
// proportion to the pixels.
constexpr int kAnalysisLongSide = 640;
constexpr double kPersonConfidence = 0.24;

cv::Mat analysisImage(const cv::Mat& bgr) {
  cv::Mat gray;
  cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
  const int longSide = std::max(gray.cols, gray.rows);
  if (longSide <= kAnalysisLongSide) return gray;
  const double scale = static_cast<double>(kAnalysisLongSide) / longSide;
  cv::Mat small;
  cv::resize(gray, small, {}, scale, scale, cv::INTER_AREA);
  return small;
}

}  // namespace

CameraVisionAnalyzer::CameraVisionAnalyzer(PhoneObjectDetector detector, VisionModelFiles files)
    : detector_(std::move(detector)),
      faceLandmarker_(std::move(files.faceLandmarks)),
      upperBodyDetector_(std::move(files.upperBodyCascade)) {}

OrientationInference CameraVisionAnalyzer::runVisionPass(const cv::Mat& frame, ImageOrientation orientation,
                                                         const AttentionSettings& attention) {
  useOneOpenCVThread();
  OrientationInference inference;
  inference.orientation = orientation;
  if (frame.empty()) return inference;
  const cv::Mat bgr = bgrFrame(frame);
  const cv::Mat gray = orientedImage(analysisImage(bgr), orientation);

  const std::vector<FaceObservation> faces = faceDetector_.detect(gray);
  const std::vector<UpperBodyObservation> bodies = upperBodyDetector_.detect(gray);
  std::vector<ImageRect> faceBoxes;
  for (const FaceObservation& face : faces) {
    inference.faceConfidence = std::max(inference.faceConfidence, face.confidence);
    faceBoxes.push_back(face.boundingBox);
  }
  std::vector<ImageRect> bodyBoxes;
  for (const UpperBodyObservation& body : bodies) {
    inference.humanConfidence = std::max(inference.humanConfidence, body.confidence);
    bodyBoxes.push_back(body.boundingBox);
  }

  const std::vector<ImageRect> personBoxes = topPersonBoxes(faceBoxes, bodyBoxes);
  const double personConfidence = inference.personConfidence();
  if (!phoneDetectionProblem_ && (personConfidence >= kPersonConfidence || !personBoxes.empty())) {
    try {
      inference.phoneDetection = detectPhone(bgr, orientation, personBoxes, personConfidence);
    } catch (const PhoneObjectDetectorError& error) {
      // No phone model is installed by default: presence and attention must not depend on one.
      phoneDetectionProblem_ = error.what();
    }
  }

  if (attention.enabled && !faces.empty()) {
    const auto mostConfident = std::max_element(
        faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.confidence < b.confidence; });
    inference.attention = faceAttentionMetrics(faceLandmarker_.measure(gray, mostConfident->pixelBox), attention);
  }
  return inference;
}

void CameraVisionAnalyzer::releaseModels() {
  detector_.releaseModel();
  faceDetector_.releaseModel();
  faceLandmarker_.releaseModel();
  upperBodyDetector_.releaseModel();
  phoneDetectionProblem_.reset();
}

std::optional<PhoneObjectDetection> CameraVisionAnalyzer::detectPhone(const cv::Mat& frame,
                                                                      ImageOrientation orientation,
                                                                      const std::vector<ImageRect>& personBoxes,
                                                                      double personConfidence) {
  useOneOpenCVThread();
  if (frame.empty()) return std::nullopt;
  const cv::Mat image = orientedImage(bgrFrame(frame), orientation);
  const ImageRect extent{0, 0, static_cast<double>(image.cols), static_cast<double>(image.rows)};
  return detector_.evaluate(image, phoneSearchRegions(personBoxes, extent, personConfidence), personBoxes.empty());
}

}  // namespace lanternmoss
