#pragma once

// Attention over the last six seconds: a frame that cannot be judged, or has no face, shortly
// after a clear look at the display keeps reporting that look.

#include <optional>
#include <vector>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/TimedHistory.hpp"

namespace lanternmoss {

using TimedAttentionInference = Timed<AttentionInferenceSnapshot>;

inline constexpr double kAttentionHistoryWindow = 6.0;

// `earlier` newest first.
std::optional<AttentionInferenceSnapshot> combineAttentionSamples(
    const std::optional<AttentionInferenceSnapshot>& current, const std::vector<AttentionInferenceSnapshot>& earlier);

// The per-frame results (never the smoothed ones) of the window.
class AttentionHistory {
 public:
  // Records the frame's result, if any, and returns the smoothed attention at `now`.
  std::optional<AttentionInferenceSnapshot> smooth(const std::optional<AttentionInferenceSnapshot>& attention,
                                                   Date now);

  void clear() { samples_.clear(); }
  const std::vector<TimedAttentionInference>& samples() const { return samples_.entries(); }

 private:
  TimedHistory<AttentionInferenceSnapshot> samples_;
};

}  // namespace lanternmoss
