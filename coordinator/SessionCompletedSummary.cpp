#include "coordinator/SessionCompletedSummary.hpp"

#include <cmath>
#include <limits>

#include "engine/AnalyticsBuilder.hpp"

namespace lanternmoss {

namespace {

// Rounded half away from zero; a result below 1 (or no number at all) is 0.
std::int64_t wholeSeconds(double seconds) {
  if (!(seconds >= 0.5)) return 0;
  constexpr double kLargest = 9.2e18;  // within int64, so the conversion below is defined
  if (seconds >= kLargest) return static_cast<std::int64_t>(kLargest);
  return std::llround(seconds);
}

}  // namespace

SessionCompletedSummary sessionCompletedSummary(const FocusSessionRecord& session,
                                                std::span<const StateSegmentRecord> segments, Date endedAt) {
  const AnalyticsBuilder::CanonicalSegments ordered(segments);
  const SessionBreakdown breakdown = AnalyticsBuilder::accumulateBreakdown(ordered.segments(), std::nullopt);
  SessionCompletedSummary summary;
  summary.durationSeconds = wholeSeconds(endedAt - session.startedAt);
  summary.focusedSeconds = wholeSeconds(breakdown.focused);
  summary.neutralSeconds = wholeSeconds(breakdown.neutral);
  summary.phoneSeconds = wholeSeconds(breakdown.phone);
  summary.distractionSeconds = wholeSeconds(breakdown.digital);
  summary.awaySeconds = wholeSeconds(breakdown.away);
  summary.unknownSeconds = wholeSeconds(breakdown.unknown);
  summary.interruptions = breakdown.interruptions;
  // Set-up time is left out; attention time counts though it is not reported on its own.
  const double recorded = breakdown.focused + breakdown.neutral + breakdown.attention + breakdown.phone +
                          breakdown.digital + breakdown.away + breakdown.unknown;
  summary.focusRate = recorded > 0 ? breakdown.focused / recorded : 0;
  return summary;
}

}  // namespace lanternmoss
