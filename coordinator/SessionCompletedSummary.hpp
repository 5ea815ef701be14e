#pragma once

#include <cstdint>
#include <span>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"

namespace lanternmoss {

// What a finished session amounted to, in whole seconds: the figures of its completion
// telemetry and of a challenge result.
struct SessionCompletedSummary {
  std::int64_t durationSeconds = 0;
  std::int64_t focusedSeconds = 0;
  std::int64_t neutralSeconds = 0;
  std::int64_t phoneSeconds = 0;
  std::int64_t distractionSeconds = 0;  // digital distraction only
  std::int64_t awaySeconds = 0;
  std::int64_t unknownSeconds = 0;
  std::int64_t interruptions = 0;
  double focusRate = 0;  // focused share of all recorded time, 0 to 1

  bool operator==(const SessionCompletedSummary&) const = default;
};

// Seconds rounded half away from zero; a result below one second (or no number) counts as 0.
std::int64_t roundedWholeSeconds(double seconds);

// The session's segments (in any order) added up, its duration up to `endedAt`, each count
// rounded by roundedWholeSeconds.
SessionCompletedSummary sessionCompletedSummary(const FocusSessionRecord& session,
                                                std::span<const StateSegmentRecord> segments, Date endedAt);
// The same from a breakdown already added up; the focus rate comes from its unrounded figures.
SessionCompletedSummary sessionCompletedSummaryOfBreakdown(const FocusSessionRecord& session,
                                                           const SessionBreakdown& breakdown, Date endedAt);

}  // namespace lanternmoss
