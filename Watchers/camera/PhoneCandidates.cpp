#include "Watchers/camera/PhoneCandidates.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace lanternmoss {
namespace {

double supportBonus(std::int64_t supportCount) {
  return supportCount > 1 ? std::min(0.15, 0.05 * static_cast<double>(supportCount - 1)) : 0.0;
}

double rank(const PhoneObjectDetection& detection) {
  return detection.confidence + (detection.intersectsFocusZone ? 0.05 : 0.0) +
         (detection.isFullFrameDetection ? 0.02 : 0.0) + supportBonus(detection.supportCount);
}

}  // namespace

bool isPlausiblePhoneBox(const std::optional<PhoneSearchRegion>& region, const ImageRect& box, const ImageRect& image) {
  const double w = box.width;
  const double h = box.height;
  if (!(w >= 18) || !(h >= 24)) return false;
  const double areaRatio = (w * h) / std::max(1.0, image.width * image.height);
  if (areaRatio < (region ? 0.0009 : 0.002)) return false;
  if (areaRatio > 0.22) return false;
  const double aspect = std::min(w, h) / std::max(w, h);
  if (aspect > 0.74 && areaRatio < 0.0045) return false;
  return aspect >= 0.2 && aspect <= 0.84;
}

std::optional<ImageRect> normalizedRegionOfInterest(const ImageRect& rect, const ImageRect& image) {
  const ImageRect r = intersection(integral(rect), image);
  if (!(image.width > 0) || !(image.height > 0) || !(r.width > 0) || !(r.height > 0)) return std::nullopt;
  const ImageRect n{(r.x - image.x) / image.width, (r.y - image.y) / image.height, r.width / image.width,
                    r.height / image.height};
  if (n.x < 0 || n.y < 0 || n.maxX() > 1 || n.maxY() > 1) return std::nullopt;
  return n;
}

double rectangleSupportScore(double best, const RectangleObservation& observation, const ImageRect& image,
                             const ImageRect& area, double areaSize, double candidateAspect) {
  const ImageRect overlap = intersection(scaledToPixels(observation.boundingBox, image.width, image.height), area);
  double areaContribution = 0;
  double aspectContribution = 0;
  if (!overlap.isEmpty()) {
    const double fraction = overlap.area() / areaSize;
    const double overlapAspect = std::min(overlap.width, overlap.height) / std::max(overlap.width, overlap.height);
    const double t1 = (fraction - 0.18) / 0.56;
    if (t1 > 0) areaContribution = 0.35 * std::min(1.0, t1);
    const double t2 = 1 - std::abs(overlapAspect - candidateAspect) / 0.32;
    if (t2 > 0) aspectContribution = 0.2 * std::min(1.0, t2);
  }
  const double score = std::min(0.99, areaContribution + aspectContribution + 0.45 * observation.confidence);
  return best <= score ? score : best;
}

RectangleVerification verifyRectangle(const ImageRect& image, const ImageRect& box, const RectangleDetection& detect,
                                      const std::function<void(const std::string&)>& onFailure) {
  const ImageRect area = intersection(integral(grownBy(box, 0.18 * box.width, 0.12 * box.height)), image);
  if (area.width < 28 || area.height < 40) return {};
  RectangleRequest request;
  request.regionOfInterest = normalizedRegionOfInterest(area, image).value_or(ImageRect{0, 0, 1, 1});
  std::vector<RectangleObservation> observations;
  try {
    observations = detect(request);
  } catch (const std::exception& error) {
    if (onFailure) onFailure(error.what());
    return {};
  }
  const double areaSize = std::max(1.0, area.width * area.height);
  const double aspect = std::min(box.width, box.height) / std::max(box.width, box.height);
  double score = 0;
  for (const RectangleObservation& observation : observations)
    score = rectangleSupportScore(score, observation, image, area, areaSize, aspect);
  if (!(score > 0)) return {};
  return {score, {fmt::format("rect={:.2f}", score)}};
}

std::optional<PhoneObjectDetection> scorePhoneCandidate(const std::vector<std::string>& labels,
                                                        const std::optional<PhoneSearchRegion>& region,
                                                        double modelConfidence, const ImageRect& box,
                                                        const ImageRect& image, double rectangleScore) {
  if (!isPlausiblePhoneBox(region, box, image)) return std::nullopt;
  const double boost = rectangleScore <= 0 ? 1.0 : 1 + 0.22 * rectangleScore;
  if (!region) {
    const double score = std::min(0.99, modelConfidence * boost);
    if (score < 0.32) return std::nullopt;
    return PhoneObjectDetection{score, labels, box, false, 1, true};
  }
  const double score = std::min(0.99, modelConfidence * region->confidenceMultiplier * boost);
  if (score < region->minimumConfidence) return std::nullopt;
  return PhoneObjectDetection{score, labels, box, region->kind == PhoneSearchRegion::Kind::personProximate, 1, false};
}

std::optional<PhoneObjectDetection> buildPhoneCandidate(const std::vector<std::string>& labels, const ImageRect& image,
                                                        const std::optional<PhoneSearchRegion>& region,
                                                        double modelConfidence, const ImageRect& rect,
                                                        const RectangleVerifier& verify) {
  const ImageRect box = intersection(integral(rect), {0, 0, image.width, image.height});
  if (!isPlausiblePhoneBox(region, box, image)) return std::nullopt;
  RectangleVerification verification;
  if (modelConfidence >= 0.12) verification = verify(box);
  std::vector<std::string> allLabels = labels;
  allLabels.insert(allLabels.end(), verification.labels.begin(), verification.labels.end());
  return scorePhoneCandidate(allLabels, region, modelConfidence, box, image, verification.score);
}

bool boxesOverlap(const ImageRect& a, const ImageRect& b) {
  const ImageRect shared = intersection(a, b);
  if (shared.isEmpty()) return false;
  const double i = shared.area();
  const double u = a.area() + b.area() - i;
  if (u > 0 && i / u >= 0.14) return true;
  const double smaller = std::min(a.area(), b.area());
  return smaller > 0 && i / smaller >= 0.4;
}

std::optional<PhoneObjectDetection> evaluatePhoneGroup(const std::vector<PhoneObjectDetection>& group) {
  if (group.empty()) return std::nullopt;
  const PhoneObjectDetection* best = &group.front();
  bool anyFocus = false;
  bool anyFull = false;
  for (const PhoneObjectDetection& member : group) {
    if (member.confidence > best->confidence) best = &member;
    anyFocus = anyFocus || member.intersectsFocusZone;
    anyFull = anyFull || member.isFullFrameDetection;
  }
  const double m = best->confidence;
  const auto n = static_cast<std::int64_t>(group.size());
  bool accepted = false;
  if (anyFocus)
    accepted = m >= 0.48 || (n >= 2 && m >= 0.36);
  else if (anyFull)
    accepted = m >= 0.58 || (n >= 2 && m >= 0.42);
  else
    accepted = m >= 0.78 || (n >= 3 && m >= 0.58) || (n >= 4 && m >= 0.48);
  if (!accepted) return std::nullopt;
  const double confidence = std::min(0.99, m + (anyFull ? 0.02 : 0.0) + supportBonus(n));
  return PhoneObjectDetection{confidence, best->labels, best->boundingBox, anyFocus, n, anyFull};
}

std::optional<PhoneObjectDetection> groupPhoneDetections(const std::vector<PhoneObjectDetection>& candidates) {
  if (candidates.empty()) return std::nullopt;
  std::vector<const PhoneObjectDetection*> sorted;
  for (const PhoneObjectDetection& candidate : candidates) sorted.push_back(&candidate);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto* a, const auto* b) { return a->confidence > b->confidence; });

  std::vector<std::vector<PhoneObjectDetection>> groups;
  for (const PhoneObjectDetection* candidate : sorted) {
    const auto joins = [&](const std::vector<PhoneObjectDetection>& group) {
      return std::any_of(group.begin(), group.end(), [&](const PhoneObjectDetection& member) {
        return boxesOverlap(member.boundingBox, candidate->boundingBox);
      });
    };
    const auto group = std::find_if(groups.begin(), groups.end(), joins);
    if (group != groups.end())
      group->push_back(*candidate);
    else
      groups.push_back({*candidate});
  }

  std::optional<PhoneObjectDetection> best;
  for (const auto& group : groups) {
    std::optional<PhoneObjectDetection> result = evaluatePhoneGroup(group);
    if (result && (!best || rank(*result) > rank(*best))) best = std::move(result);
  }
  return best;
}

}  // namespace lanternmoss
