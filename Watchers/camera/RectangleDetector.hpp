#pragma once

// Finds rectangles (four straight sides, corners near right angles) in a region of an image:
// edges, their outlines, and a four-corner polygon test.

#include <opencv2/core.hpp>
#include <vector>

#include "Watchers/camera/PhoneCandidates.hpp"

namespace lanternmoss {

// A rectangle's confidence is how well its outline fills the four-corner polygon (outline area
// over polygon area, at most 1) times how square its corners are (1 minus the largest corner's
// deviation from 90 degrees over 90). Boxes are normalized to the whole image.
std::vector<RectangleObservation> detectRectangles(const cv::Mat& image, const RectangleRequest& request);

}  // namespace lanternmoss
