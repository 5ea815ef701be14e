#include <algorithm>
#include <cctype>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"

namespace lanternmoss::AnalyticsBuilder {

std::string eventLogLabel(const SessionEventPayload& payload) {
  std::string label(rawValue(payload.event));
  if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  label += ": ";
  std::string reasonText = payload.reason;
  std::replace(reasonText.begin(), reasonText.end(), '_', ' ');
  return label + reasonText;
}

SessionBreakdown accumulateBreakdown(std::span<const StateSegmentRecord> orderedSegments, std::optional<Date> openEnd) {
  SessionBreakdown breakdown;
  detail::InterruptionCounter interruptions;
  for (std::size_t i = 0; i < orderedSegments.size(); ++i) {
    const StateSegmentRecord& segment = orderedSegments[i];
    double duration = segmentDuration(segment);
    // Only the newest segment runs on to the open end, and it is never shortened.
    if (openEnd && i + 1 == orderedSegments.size())
      duration = std::max(0.0, std::max(segment.endedAt, *openEnd) - segment.startedAt);
    detail::addToStateFamily(breakdown, segment, duration);
    interruptions.add(segment);
  }
  breakdown.interruptions = interruptions.count();
  return breakdown;
}

SessionBreakdown sessionBreakdown(std::span<const StateSegmentRecord> segments, std::optional<SessionStatus> status,
                                  Date now) {
  const CanonicalSegments ordered(segments);
  const std::optional<Date> openEnd = status == SessionStatus::running ? std::optional<Date>(now) : std::nullopt;
  return accumulateBreakdown(ordered.segments(), openEnd);
}

SessionSnapshot buildSessionSnapshot(const FocusSessionRecord& session, std::span<const StateSegmentRecord> segments,
                                     std::span<const BucketEventRecord<SessionEventPayload>> lifecycleEvents,
                                     const std::function<std::string()>& newEntryID) {
  const CanonicalSegments ordered(segments);
  SessionSnapshot snapshot;
  snapshot.session = session;
  snapshot.breakdown = accumulateBreakdown(ordered.segments(), std::nullopt);

  const std::vector<SegmentSeconds> durations = segmentDurations(ordered.segments());
  const std::vector<DistractionSourceStat> distractions = distractionSources(durations);
  if (!distractions.empty()) snapshot.primarySource = distractions.front().name;

  snapshot.eventLog.reserve(lifecycleEvents.size());
  for (const BucketEventRecord<SessionEventPayload>& event : lifecycleEvents)
    snapshot.eventLog.push_back({newEntryID(), event.timestamp, eventLogLabel(event.payload)});
  return snapshot;
}

}  // namespace lanternmoss::AnalyticsBuilder
