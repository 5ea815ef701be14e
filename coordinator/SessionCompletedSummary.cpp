#include "coordinator/SessionCompletedSummary.hpp"

#include <cmath>
#include <limits>

#include "engine/AnalyticsBuilder.hpp"

namespace lanternmoss {

std::int64_t roundedWholeSeconds(double seconds) {
  if (!(seconds >= 0.5)) return 0;
  constexpr double kLargest = 9.2e18;  // within int64, so the conversion below is defined
  if (seconds >= kLargest) return static_cast<std::int64_t>(kLargest);
  return std::llround(seconds);
}

SessionCompletedSummary sessionCompletedSummary(const FocusSessionRecord& session,
                                                std::span<const StateSegmentRecord> segments, Date endedAt) {
  const AnalyticsBuilder::CanonicalSegments ordered(segments);
  return sessionCompletedSummaryOfBreakdown(
      session, AnalyticsBuilder::accumulateBreakdown(ordered.segments(), std::nullopt), endedAt);
}

SessionCompletedSummary sessionCompletedSummaryOfBreakdown(const FocusSessionRecord& session,
                                                           const SessionBreakdown& breakdown, Date endedAt) {
  SessionCompletedSummary summary;
  summary.durationSeconds = roundedWholeSeconds(endedAt - session.startedAt);
  summary.focusedSeconds = roundedWholeSeconds(breakdown.focused);
  summary.neutralSeconds = roundedWholeSeconds(breakdown.neutral);
  summary.phoneSeconds = roundedWholeSeconds(breakdown.phone);
  summary.distractionSeconds = roundedWholeSeconds(breakdown.digital);
  summary.awaySeconds = roundedWholeSeconds(breakdown.away);
  summary.unknownSeconds = roundedWholeSeconds(breakdown.unknown);
  summary.interruptions = breakdown.interruptions;
  // Set-up time is left out; attention time counts though it is not reported on its own.
  const double recorded = breakdown.focused + breakdown.neutral + breakdown.attention + breakdown.phone +
                          breakdown.digital + breakdown.away + breakdown.unknown;
  summary.focusRate = recorded > 0 ? breakdown.focused / recorded : 0;
  return summary;
}

}  // namespace lanternmoss
