#pragma once

// A frame may reach us turned or mirrored. It is analysed under candidate orientations,
// starting with the one that worked last time, until the rules below are satisfied; the
// best result is kept.

#include <functional>
#include <optional>
#include <vector>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/ImageOrientation.hpp"
#include "Watchers/camera/PhoneObjectDetection.hpp"

namespace lanternmoss {

// The result of one vision pass at one orientation.
struct OrientationInference {
  ImageOrientation orientation = ImageOrientation::up;
  double faceConfidence = 0;   // the most confident face; 0 for none
  double humanConfidence = 0;  // the most confident upper body; 0 for none
  std::optional<PhoneObjectDetection> phoneDetection{};
  std::optional<AttentionInferenceSnapshot> attention{};  // of the most confident face

  bool operator==(const OrientationInference&) const = default;

  double personConfidence() const { return faceConfidence > humanConfidence ? faceConfidence : humanConfidence; }
};

// The remembered orientation, then up, upMirrored, left, leftMirrored, right, rightMirrored.
std::vector<ImageOrientation> orientationCandidates(std::optional<ImageOrientation> remembered);

bool needsOrientationSearch(const std::optional<AttentionInferenceSnapshot>& attention, bool attentionSignalsEnabled,
                            double personConfidence);

// on_display 3, down and away 2, unknown 1; 0 without attention or below the person threshold.
int displayAttentionRank(const OrientationInference& inference);

bool isBetterOrientationCandidate(const OrientationInference& candidate, const OrientationInference& best);

// At most three person boxes: the upper bodies largest first, then the faces largest first.
std::vector<ImageRect> topPersonBoxes(const std::vector<ImageRect>& faces, const std::vector<ImageRect>& upperBodies);

// Runs `pass` at the candidates of `remembered` while the rules ask for more and returns the
// best result. An error of any pass ends the search with that error.
OrientationInference searchOrientations(std::optional<ImageOrientation> remembered, bool attentionSignalsEnabled,
                                        const std::function<OrientationInference(ImageOrientation)>& pass);
// The same over the given candidates, in their order.
OrientationInference searchOrientations(const std::vector<ImageOrientation>& candidates, bool attentionSignalsEnabled,
                                        const std::function<OrientationInference(ImageOrientation)>& pass);

// The orientation to try first next time: the best one when it saw enough, else `remembered`.
std::optional<ImageOrientation> nextPreferredOrientation(std::optional<ImageOrientation> remembered,
                                                         const OrientationInference& best);

}  // namespace lanternmoss
