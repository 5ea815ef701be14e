#include "Watchers/camera/FaceDetector.hpp"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>

#include <algorithm>
#include <cmath>

#include "Watchers/camera/FrameImage.hpp"

namespace lanternmoss {

double faceConfidenceFromDetectorScore(double score) { return 1 / (1 + std::exp(-3 * (score - 0.6))); }

struct FaceDetector::Model {
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
};

FaceDetector::FaceDetector() = default;
FaceDetector::~FaceDetector() = default;
void FaceDetector::releaseModel() { model_.reset(); }

std::vector<FaceObservation> FaceDetector::detect(const cv::Mat& gray) {
  CV_Assert(gray.type() == CV_8UC1);
  if (gray.empty()) return {};
  if (!model_) model_ = std::make_unique<Model>();
  const dlib::cv_image<unsigned char> image(gray);
  std::vector<dlib::rect_detection> detections;
  model_->detector(image, detections);
  std::stable_sort(detections.begin(), detections.end(),
                   [](const auto& a, const auto& b) { return a.detection_confidence > b.detection_confidence; });
  const cv::Rect bounds({}, gray.size());
  std::vector<FaceObservation> faces;
  for (const dlib::rect_detection& detection : detections) {
    const dlib::rectangle& r = detection.rect;
    const cv::Rect box = cv::Rect(static_cast<int>(r.left()), static_cast<int>(r.top()), static_cast<int>(r.width()),
                                  static_cast<int>(r.height())) &
                         bounds;
    if (box.empty()) continue;
    faces.push_back(
        {normalizedImageRect(box, gray.size()), faceConfidenceFromDetectorScore(detection.detection_confidence), box});
  }
  return faces;
}

}  // namespace lanternmoss
