#include <algorithm>

#include "engine/AnalyticsBuilder.hpp"
#include "engine/AnalyticsBuilderDetail.hpp"

namespace lanternmoss::AnalyticsBuilder {

namespace {

bool canonicallyBefore(const StateSegmentRecord& a, const StateSegmentRecord& b) {
  if (a.startedAt != b.startedAt) return a.startedAt < b.startedAt;
  return a.id < b.id;
}

}  // namespace

bool segmentsOutOfOrder(std::span<const StateSegmentRecord> segments) {
  for (std::size_t i = 1; i < segments.size(); ++i)
    if (canonicallyBefore(segments[i], segments[i - 1])) return true;
  return false;
}

CanonicalSegments::CanonicalSegments(std::span<const StateSegmentRecord> segments) : view_(segments) {
  if (!segmentsOutOfOrder(segments)) return;
  sorted_.assign(segments.begin(), segments.end());
  std::stable_sort(sorted_.begin(), sorted_.end(), canonicallyBefore);
  view_ = sorted_;
}

double segmentDuration(const StateSegmentRecord& segment) {
  const double duration = segment.endedAt - segment.startedAt;
  return duration > 0 ? duration : 0;
}

std::vector<SegmentSeconds> segmentDurations(std::span<const StateSegmentRecord> segments) {
  std::vector<SegmentSeconds> durations;
  durations.reserve(segments.size());
  for (const StateSegmentRecord& segment : segments) durations.push_back({&segment, segmentDuration(segment)});
  return durations;
}

DateInterval sessionInterval(const FocusSessionRecord& session, std::span<const StateSegmentRecord> segments,
                             Date now) {
  const Date segmentEnd = segments.empty() ? session.startedAt : segments.back().endedAt;
  const Date recordEnd = session.endedAt.value_or(session.updatedAt);
  Date end = std::max(recordEnd, segmentEnd);
  if (session.status == SessionStatus::running) end = std::max(end, now);
  return {session.startedAt, std::max(session.startedAt, end)};
}

namespace detail {

InterruptionKind interruptionKind(const StateSegmentRecord& segment) {
  switch (segment.state) {
    case SessionState::attentionRequired:
      return InterruptionKind::attention;
    case SessionState::phoneDistraction:
      return InterruptionKind::phone;
    case SessionState::digitalDistraction:
      return InterruptionKind::digital;
    case SessionState::away:
      // Sleep, lock and manual pauses are breaks, not interruptions.
      if (segment.reason == reason::personMissing || segment.reason == reason::autoPausePersonMissing ||
          segment.reason == reason::idleAfk)
        return InterruptionKind::away;
      return InterruptionKind::none;
    case SessionState::focused:
    case SessionState::neutral:
    case SessionState::unknown:
      return InterruptionKind::none;
  }
  return InterruptionKind::none;
}

}  // namespace detail

}  // namespace lanternmoss::AnalyticsBuilder
