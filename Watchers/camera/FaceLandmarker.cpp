#include "Watchers/camera/FaceLandmarker.hpp"

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <dlib/serialize.h>

#include "Watchers/camera/HeadPoseEstimator.hpp"

namespace lanternmoss {
namespace {

// Landmark numbers of the two eyes' outlines; the subject's left eye is on the image's right.
constexpr int kImageLeftEyeFirst = 36;
constexpr int kImageRightEyeFirst = 42;
constexpr int kEyePoints = 6;

LandmarkRegion eyeRegion(const std::vector<cv::Point2d>& points, int first, const cv::Rect& face) {
  LandmarkRegion region;
  for (int index = first; index < first + kEyePoints; ++index)
    region.push_back({(points[index].x - face.x) / face.width, 1 - (points[index].y - face.y) / face.height});
  return region;
}

}  // namespace

struct FaceLandmarker::Model {
  dlib::shape_predictor predictor;
};

FaceLandmarker::FaceLandmarker(std::filesystem::path modelFile) : modelFile_(std::move(modelFile)) {}
FaceLandmarker::~FaceLandmarker() = default;
void FaceLandmarker::releaseModel() { model_.reset(); }

FaceMeasurement FaceLandmarker::measure(const cv::Mat& gray, const cv::Rect& face) {
  CV_Assert(gray.type() == CV_8UC1 && !face.empty());
  if (!model_) {
    auto model = std::make_unique<Model>();
    try {
      dlib::deserialize(modelFile_.string()) >> model->predictor;
    } catch (const std::exception&) {
      throw VisionModelError("The face landmark model could not be read from " + modelFile_.string() + ".");
    }
    model_ = std::move(model);
  }
  const dlib::cv_image<unsigned char> image(gray);
  const dlib::full_object_detection shape =
      model_->predictor(image, dlib::rectangle(face.x, face.y, face.x + face.width - 1, face.y + face.height - 1));
  std::vector<cv::Point2d> points;
  for (unsigned long index = 0; index < shape.num_parts(); ++index)
    points.emplace_back(static_cast<double>(shape.part(index).x()), static_cast<double>(shape.part(index).y()));
  if (points.size() != 68) throw VisionModelError("The face landmark model does not give 68 points.");

  const HeadAngles angles = estimateHeadPose(points, gray.size());
  FaceMeasurement measurement;
  measurement.yawDegrees = angles.yaw;
  measurement.pitchDegrees = angles.pitch;
  measurement.rollDegrees = angles.roll;
  FaceLandmarkRegions regions;
  regions.leftEye = eyeRegion(points, kImageRightEyeFirst, face);
  regions.rightEye = eyeRegion(points, kImageLeftEyeFirst, face);
  measurement.landmarks = std::move(regions);
  return measurement;
}

}  // namespace lanternmoss
