#pragma once

// What the analytics source files share and nobody else needs.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineConstants.hpp"
#include "model/Records.hpp"

namespace lanternmoss::AnalyticsBuilder::detail {

// Camera set-up time is kept apart from every state's time.
inline bool isCameraWarmup(const StateSegmentRecord& segment) { return segment.reason == reason::cameraWarmup; }

// Adds seconds to the state family of a segment, set-up first, in any of the per-state sums
// (SessionBreakdown, DayBreakdownPoint).
template <class Sums>
void addToStateFamily(Sums& sums, const StateSegmentRecord& segment, double seconds) {
  if (isCameraWarmup(segment)) {
    sums.setup += seconds;
    return;
  }
  switch (segment.state) {
    case SessionState::focused:
      sums.focused += seconds;
      break;
    case SessionState::neutral:
      sums.neutral += seconds;
      break;
    case SessionState::attentionRequired:
      sums.attention += seconds;
      break;
    case SessionState::phoneDistraction:
      sums.phone += seconds;
      break;
    case SessionState::digitalDistraction:
      sums.digital += seconds;
      break;
    case SessionState::away:
      sums.away += seconds;
      break;
    case SessionState::unknown:
      sums.unknown += seconds;
      break;
  }
}

// The seven state families; set-up time is not tracked time.
template <class Sums>
double trackedSeconds(const Sums& sums) {
  return sums.focused + sums.neutral + sums.attention + sums.phone + sums.digital + sums.away + sums.unknown;
}

template <class Sums>
double focusRate(const Sums& sums) {
  const double tracked = trackedSeconds(sums);
  return tracked > 0 ? sums.focused / tracked : 0;
}

enum class InterruptionKind { none, attention, phone, digital, away };

InterruptionKind interruptionKind(const StateSegmentRecord& segment);

// Counts maximal runs of consecutive segments that share one interruption kind.
class InterruptionCounter {
 public:
  void add(const StateSegmentRecord& segment) {
    const InterruptionKind kind = interruptionKind(segment);
    if (kind != InterruptionKind::none && kind != previous_) ++count_;
    previous_ = kind;
  }
  std::int64_t count() const { return count_; }

 private:
  InterruptionKind previous_ = InterruptionKind::none;
  std::int64_t count_ = 0;
};

// Seconds descending, then name ascending in plain byte order (code point order for UTF-8).
template <class Stat, class Name>
void sortByMostSeconds(std::vector<Stat>& stats, Name name) {
  std::stable_sort(stats.begin(), stats.end(), [&](const Stat& a, const Stat& b) {
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return name(a) < name(b);
  });
}

}  // namespace lanternmoss::AnalyticsBuilder::detail
