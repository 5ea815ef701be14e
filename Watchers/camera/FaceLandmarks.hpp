#pragma once

// The eye and pupil landmarks of one face, and what attention reads from them. Points are
// fractions of the face's box, origin at its lower-left corner, y upwards.

#include <optional>
#include <vector>

namespace lanternmoss {

struct LandmarkPoint {
  double x = 0;
  double y = 0;

  bool operator==(const LandmarkPoint&) const = default;
};

using LandmarkRegion = std::vector<LandmarkPoint>;

// A region the landmark model does not provide is absent.
struct FaceLandmarkRegions {
  std::optional<LandmarkRegion> leftEye{};
  std::optional<LandmarkRegion> rightEye{};
  std::optional<LandmarkRegion> leftPupil{};
  std::optional<LandmarkRegion> rightPupil{};

  bool operator==(const FaceLandmarkRegions&) const = default;
};

// Mean height of every eye and pupil point; absent without landmarks or points.
std::optional<double> meanEyeLandmarkY(const std::optional<FaceLandmarkRegions>& landmarks);

// Where the pupil sits between the eye's corners, -1 to 1 (0 centred); absent unless there is
// a pupil point and an eye at least 0.02 wide.
std::optional<double> pupilHorizontalOffset(const std::optional<LandmarkRegion>& pupil,
                                            const std::optional<LandmarkRegion>& eye);

// The mean of the two eyes' offsets that exist.
std::optional<double> averagePupilOffset(const std::optional<FaceLandmarkRegions>& landmarks);

bool pupilLandmarksPresent(const std::optional<FaceLandmarkRegions>& landmarks);

}  // namespace lanternmoss
