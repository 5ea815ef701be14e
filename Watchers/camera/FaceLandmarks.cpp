#include "Watchers/camera/FaceLandmarks.hpp"

#include <algorithm>

namespace lanternmoss {

std::optional<double> meanEyeLandmarkY(const std::optional<FaceLandmarkRegions>& landmarks) {
  if (!landmarks) return std::nullopt;
  double sum = 0;
  std::size_t count = 0;
  for (const auto* region :
       {&landmarks->leftPupil, &landmarks->rightPupil, &landmarks->leftEye, &landmarks->rightEye}) {
    if (!*region) continue;
    for (const LandmarkPoint& point : **region) sum += point.y;
    count += (*region)->size();
  }
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

std::optional<double> pupilHorizontalOffset(const std::optional<LandmarkRegion>& pupil,
                                            const std::optional<LandmarkRegion>& eye) {
  if (!pupil || !eye || pupil->empty() || eye->size() < 2) return std::nullopt;
  const auto [minPoint, maxPoint] =
      std::minmax_element(eye->begin(), eye->end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  const double minX = minPoint->x;
  const double maxX = maxPoint->x;
  if (!(maxX - minX > 0.02)) return std::nullopt;
  double pupilX = 0;
  for (const LandmarkPoint& point : *pupil) pupilX += point.x;
  pupilX /= static_cast<double>(pupil->size());
  const double offset = (pupilX - (minX + maxX) / 2) / std::max(0.001, (maxX - minX) / 2);
  return std::clamp(offset, -1.0, 1.0);
}

std::optional<double> averagePupilOffset(const std::optional<FaceLandmarkRegions>& landmarks) {
  if (!landmarks) return std::nullopt;
  double sum = 0;
  int count = 0;
  for (const auto& offset : {pupilHorizontalOffset(landmarks->leftPupil, landmarks->leftEye),
                             pupilHorizontalOffset(landmarks->rightPupil, landmarks->rightEye)}) {
    if (!offset) continue;
    sum += *offset;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

bool pupilLandmarksPresent(const std::optional<FaceLandmarkRegions>& landmarks) {
  if (!landmarks) return false;
  const auto hasPoint = [](const std::optional<LandmarkRegion>& region) { return region && !region->empty(); };
  return hasPoint(landmarks->leftPupil) || hasPoint(landmarks->rightPupil);
}

}  // namespace lanternmoss
