#pragma once

// The judgement of the phone detector: whether a raw hit can be a phone seen by a webcam,
// how a rectangle around it supports it, how its region weighs it, and how the candidates
// of a frame (or of the tracker's history) merge into one detection.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/camera/PhoneObjectDetection.hpp"

namespace lanternmoss {

// One rectangle found by the rectangle detector: its box normalized to the whole image.
struct RectangleObservation {
  ImageRect boundingBox{};
  double confidence = 0;

  bool operator==(const RectangleObservation&) const = default;
};

// What the rectangle detector is asked for.
struct RectangleRequest {
  ImageRect regionOfInterest{0, 0, 1, 1};  // normalized
  int maximumObservations = 3;
  double minimumConfidence = 0.25;
  double minimumAspectRatio = 0.2;
  double minimumSize = 0.2;  // of the region's shorter side
  double quadratureToleranceDegrees = 25;
};

// Runs the rectangle detector on the frame image; throws when it fails.
using RectangleDetection = std::function<std::vector<RectangleObservation>(const RectangleRequest&)>;

struct RectangleVerification {
  double score = 0;                   // 0 when nothing supports the box
  std::vector<std::string> labels{};  // empty, or "rect=" and the score

  bool operator==(const RectangleVerification&) const = default;
};

using RectangleVerifier = std::function<RectangleVerification(const ImageRect& box)>;

bool isPlausiblePhoneBox(const std::optional<PhoneSearchRegion>& region, const ImageRect& box, const ImageRect& image);

// A pixel rectangle as a normalized region of interest of `image`; none when it leaves the image.
std::optional<ImageRect> normalizedRegionOfInterest(const ImageRect& rect, const ImageRect& image);

double rectangleSupportScore(double best, const RectangleObservation& observation, const ImageRect& image,
                             const ImageRect& area, double areaSize, double candidateAspect);

// Looks for rectangles around `box`; a failing detector counts as no support and is reported
// through `onFailure` with its description.
RectangleVerification verifyRectangle(const ImageRect& image, const ImageRect& box, const RectangleDetection& detect,
                                      const std::function<void(const std::string&)>& onFailure);

std::optional<PhoneObjectDetection> scorePhoneCandidate(const std::vector<std::string>& labels,
                                                        const std::optional<PhoneSearchRegion>& region,
                                                        double modelConfidence, const ImageRect& box,
                                                        const ImageRect& image, double rectangleScore);

// One raw hit (its rectangle in frame pixels) to a scored candidate, or nothing.
std::optional<PhoneObjectDetection> buildPhoneCandidate(const std::vector<std::string>& labels, const ImageRect& image,
                                                        const std::optional<PhoneSearchRegion>& region,
                                                        double modelConfidence, const ImageRect& rect,
                                                        const RectangleVerifier& verify);

bool boxesOverlap(const ImageRect& a, const ImageRect& b);

std::optional<PhoneObjectDetection> evaluatePhoneGroup(const std::vector<PhoneObjectDetection>& group);

// The single best detection the candidates support, or none.
std::optional<PhoneObjectDetection> groupPhoneDetections(const std::vector<PhoneObjectDetection>& candidates);

}  // namespace lanternmoss
