#include <algorithm>
#include <cctype>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"
#include "engine/SegmentListFigures.hpp"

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
  SegmentListFigures figures;
  figures.follow(orderedSegments);
  return figures.breakdown(orderedSegments, openEnd);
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
  SegmentListFigures figures;
  figures.follow(ordered.segments());
  return buildSessionSnapshot(session, figures, ordered.segments(), lifecycleEvents, newEntryID);
}

SessionSnapshot buildSessionSnapshot(const FocusSessionRecord& session, const SegmentListFigures& figures,
                                     std::span<const StateSegmentRecord> orderedSegments,
                                     std::span<const BucketEventRecord<SessionEventPayload>> lifecycleEvents,
                                     const std::function<std::string()>& newEntryID) {
  SessionSnapshot snapshot;
  snapshot.session = session;
  snapshot.breakdown = figures.breakdown(orderedSegments);
  snapshot.primarySource = figures.primarySource(orderedSegments);
  snapshot.eventLog.reserve(lifecycleEvents.size());
  for (const BucketEventRecord<SessionEventPayload>& event : lifecycleEvents)
    snapshot.eventLog.push_back({newEntryID(), event.timestamp, eventLogLabel(event.payload)});
  return snapshot;
}

}  // namespace lanternmoss::AnalyticsBuilder
