#include "Watchers/camera/OrientationSearch.hpp"

#include <algorithm>

#include "Watchers/camera/CameraWatcherError.hpp"

namespace lanternmoss {
namespace {

constexpr double kSearchConfidence = 0.12;
constexpr double kOrientationPersonConfidence = 0.24;

void sortLargestFirst(std::vector<ImageRect>& boxes) {
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const ImageRect& a, const ImageRect& b) { return a.area() > b.area(); });
}

}  // namespace

std::vector<ImageOrientation> orientationCandidates(std::optional<ImageOrientation> remembered) {
  std::vector<ImageOrientation> candidates;
  if (remembered) candidates.push_back(*remembered);
  for (ImageOrientation orientation :
       {ImageOrientation::up, ImageOrientation::upMirrored, ImageOrientation::left, ImageOrientation::leftMirrored,
        ImageOrientation::right, ImageOrientation::rightMirrored}) {
    if (std::find(candidates.begin(), candidates.end(), orientation) == candidates.end())
      candidates.push_back(orientation);
  }
  return candidates;
}

bool needsOrientationSearch(const std::optional<AttentionInferenceSnapshot>& attention, bool attentionSignalsEnabled,
                            double personConfidence) {
  if (personConfidence < kSearchConfidence) return true;
  if (!attentionSignalsEnabled) return false;
  if (personConfidence < kOrientationPersonConfidence) return false;
  if (!attention) return true;
  return attention->displayAttention != DisplayAttention::onDisplay;
}

int displayAttentionRank(const OrientationInference& inference) {
  if (!inference.attention || inference.personConfidence() < kOrientationPersonConfidence) return 0;
  switch (inference.attention->displayAttention) {
    case DisplayAttention::onDisplay:
      return 3;
    case DisplayAttention::down:
    case DisplayAttention::away:
      return 2;
    case DisplayAttention::unknown:
      return 1;
  }
  return 0;
}

bool isBetterOrientationCandidate(const OrientationInference& candidate, const OrientationInference& best) {
  const double lead = candidate.personConfidence() - best.personConfidence();
  if (lead > 0.03) return true;
  if (lead < -0.03) return false;
  const int candidateRank = displayAttentionRank(candidate);
  const int bestRank = displayAttentionRank(best);
  if (candidateRank != bestRank) return candidateRank > bestRank;
  return lead > 0;
}

std::vector<ImageRect> topPersonBoxes(const std::vector<ImageRect>& faces, const std::vector<ImageRect>& upperBodies) {
  std::vector<ImageRect> boxes = upperBodies;
  sortLargestFirst(boxes);
  std::vector<ImageRect> faceBoxes = faces;
  sortLargestFirst(faceBoxes);
  boxes.insert(boxes.end(), faceBoxes.begin(), faceBoxes.end());
  if (boxes.size() > 3) boxes.resize(3);
  return boxes;
}

OrientationInference searchOrientations(std::optional<ImageOrientation> remembered, bool attentionSignalsEnabled,
                                        const std::function<OrientationInference(ImageOrientation)>& pass) {
  return searchOrientations(orientationCandidates(remembered), attentionSignalsEnabled, pass);
}

OrientationInference searchOrientations(const std::vector<ImageOrientation>& candidates, bool attentionSignalsEnabled,
                                        const std::function<OrientationInference(ImageOrientation)>& pass) {
  if (candidates.empty()) throw CameraWatcherError(CameraWatcherError::Kind::inferenceUnavailable);
  const auto analyse = [&](ImageOrientation orientation) {
    OrientationInference inference = pass(orientation);
    inference.orientation = orientation;
    return inference;
  };
  OrientationInference best = analyse(candidates.front());
  if (!needsOrientationSearch(best.attention, attentionSignalsEnabled, best.personConfidence())) return best;
  for (auto next = candidates.begin() + 1; next != candidates.end(); ++next) {
    OrientationInference candidate = analyse(*next);
    if (isBetterOrientationCandidate(candidate, best)) best = std::move(candidate);
    if (!needsOrientationSearch(best.attention, attentionSignalsEnabled, best.personConfidence())) break;
  }
  return best;
}

std::optional<ImageOrientation> nextPreferredOrientation(std::optional<ImageOrientation> remembered,
                                                         const OrientationInference& best) {
  if (best.personConfidence() >= kSearchConfidence) return best.orientation;
  return remembered;
}

}  // namespace lanternmoss
