#pragma once

// Steadies phone detection across frames: a phone seen again at the same place gains support,
// one that drops out for a frame or two fades instead of vanishing.

#include <optional>
#include <vector>

#include "Watchers/camera/PhoneObjectDetection.hpp"
#include "Watchers/camera/TimedHistory.hpp"

namespace lanternmoss {

class PhoneDetectionTracker {
 public:
  // The detector's detection of one frame, as it came: unmerged and unaged.
  using TimedDetection = Timed<PhoneObjectDetection>;

  explicit PhoneDetectionTracker(double historyWindow = 4.0) : historyWindow_(historyWindow) {}

  // Takes the frame's detection (or none) at `now` and returns the frame's tracked detection.
  std::optional<PhoneObjectDetection> ingest(const std::optional<PhoneObjectDetection>& detection, Date now);

  void clear() { recentDetections_.clear(); }
  double historyWindow() const { return historyWindow_; }
  const std::vector<TimedDetection>& recentDetections() const { return recentDetections_.entries(); }

 private:
  double historyWindow_;
  TimedHistory<PhoneObjectDetection> recentDetections_;
};

}  // namespace lanternmoss
