#include "Watchers/camera/HeadPoseEstimator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace lanternmoss {
namespace {

// A generic adult face in millimetres, in the camera's axes when it looks straight into it
// (x to the image's right, y down, z away from the camera), with the nose tip at the origin.
// Each point is paired with its landmark: nose tip, chin, the outer eye corners and the mouth
// corners, image-left first.
const std::array<cv::Point3d, 6> kFaceModel{
    {{0, 0, 0}, {0, 63.6, 12.5}, {-43.3, -32.7, 26}, {43.3, -32.7, 26}, {-28.9, 28.9, 24.1}, {28.9, 28.9, 24.1}}};
constexpr std::array<int, 6> kModelLandmarks{30, 8, 36, 45, 48, 54};

constexpr double kDegrees = 180 / CV_PI;

}  // namespace

HeadAngles estimateHeadPose(const std::vector<cv::Point2d>& landmarks, const cv::Size& imageSize) {
  CV_Assert(landmarks.size() == 68);
  std::vector<cv::Point3d> model(kFaceModel.begin(), kFaceModel.end());
  std::vector<cv::Point2d> points;
  for (int index : kModelLandmarks) points.push_back(landmarks[index]);
  const double focal = imageSize.width;
  const cv::Matx33d camera(focal, 0, imageSize.width / 2.0, 0, focal, imageSize.height / 2.0, 0, 0, 1);
  cv::Vec3d rotationVector;
  cv::Vec3d translation;
  cv::solvePnP(model, points, camera, cv::noArray(), rotationVector, translation, false, cv::SOLVEPNP_ITERATIVE);
  cv::Matx33d rotation;
  cv::Rodrigues(rotationVector, rotation);

  // Express the head's rotation in axes whose z points from the camera to the face.
  const cv::Vec3d forward = cv::normalize(translation);
  const cv::Vec3d across = cv::normalize(cv::Vec3d(0, 1, 0).cross(forward));
  const cv::Vec3d down = forward.cross(across);
  const cv::Matx33d sight(across[0], down[0], forward[0], across[1], down[1], forward[1], across[2], down[2],
                          forward[2]);
  const cv::Matx33d head = sight.t() * rotation;

  HeadAngles angles;
  angles.pitch = std::atan2(head(2, 1), head(2, 2)) * kDegrees;
  angles.yaw = std::asin(std::clamp(-head(2, 0), -1.0, 1.0)) * kDegrees;
  angles.roll = std::atan2(head(1, 0), head(0, 0)) * kDegrees;
  return angles;
}

}  // namespace lanternmoss
