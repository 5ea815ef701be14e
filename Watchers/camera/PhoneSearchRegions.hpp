#pragma once

// Where one frame is searched for a phone: crops grown around the person, and, when nobody
// is seen clearly, tiles, a bottom band and edge columns across the frame.

#include <vector>

#include "Watchers/camera/PhoneObjectDetection.hpp"

namespace lanternmoss {

inline constexpr double kPhoneSearchRegionMinimumConfidence = 0.22;

// `personBoxes` normalized (at most three, from the vision pass); `frame` the oriented image's extent.
std::vector<PhoneSearchRegion> phoneSearchRegions(const std::vector<ImageRect>& personBoxes, const ImageRect& frame,
                                                  double personConfidence);

// `personBoxes` in pixels, each at least 40 x 40.
std::vector<PhoneSearchRegion> buildPhoneSearchRegions(const std::vector<ImageRect>& personBoxes,
                                                       const ImageRect& frame, double personConfidence,
                                                       double minimumConfidence);

std::vector<PhoneSearchRegion> buildContextualPhoneRegions(const ImageRect& frame, double minimumConfidence);

// Tile starts from `start` every `step` up to `end`, then `end` itself, each floored, none
// within a pixel of an earlier one.
std::vector<double> tilePositions(double start, double end, double step);
std::vector<double> clampDistinctPositions(const std::vector<double>& values, double lo, double hi);

// Keeps regions of at least 72 x 72 pixels whose rectangle no earlier kept region has.
std::vector<PhoneSearchRegion> dedupePhoneSearchRegions(const std::vector<PhoneSearchRegion>& regions);

}  // namespace lanternmoss
