#pragma once

// Keeps a phone that was clearly seen a moment ago from flickering out when the detector's
// confidence dips for a frame.

#include <vector>

#include "Watchers/camera/TimedHistory.hpp"

namespace lanternmoss {

using TimedPhoneConfidence = Timed<double>;

inline constexpr double kPhoneConfidenceHistoryWindow = 6.0;

struct PhoneConfidenceSample {
  double age = 0;  // seconds before now
  double confidence = 0;

  bool operator==(const PhoneConfidenceSample&) const = default;
};

double holdRecentPhoneConfidence(const std::vector<PhoneConfidenceSample>& samples, double raw);

// The raw phone confidences of the window, oldest first.
class PhoneConfidenceHistory {
 public:
  // Records `raw` at `now` and returns the smoothed confidence.
  double smooth(Date now, double raw);

  void clear() { entries_.clear(); }
  const std::vector<TimedPhoneConfidence>& entries() const { return entries_.entries(); }

 private:
  TimedHistory<double> entries_;
};

}  // namespace lanternmoss
