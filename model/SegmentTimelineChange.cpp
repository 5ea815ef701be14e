#include "model/SegmentTimelineChange.hpp"

#include <algorithm>

namespace lanternmoss {

bool sameSegmentActivity(const SegmentActivity& lhs, const SegmentActivity& rhs) {
  return lhs.state == rhs.state && lhs.reason == rhs.reason &&
         lhs.payload.activitySignature() == rhs.payload.activitySignature();
}

bool belongsToRunningStretch(Date segmentEnd, std::optional<Date> runningSince) {
  return !runningSince || segmentEnd >= *runningSince;
}

std::optional<Date> continuedSegmentEnd(Date newestEnd, Date runningSince, Date at) {
  if (!belongsToRunningStretch(newestEnd, runningSince) || newestEnd >= at) return std::nullopt;
  return at;
}

SegmentTimelineChange SegmentTimelineChange::of(const StateSegmentRecord* newest, std::optional<Date> runningSince,
                                                const SegmentDecision& decision) {
  const Date at = decision.at;
  // A plain flag and date rather than an optional: GCC 12's optimiser takes the optional's value
  // for unset on some paths and warns.
  const bool toldSince = decision.since && *decision.since < at;
  const Date since = toldSince ? *decision.since : at;
  if (newest && belongsToRunningStretch(newest->endedAt, runningSince)) {
    const Date end = std::max(at, newest->startedAt);
    if (sameSegmentActivity({newest->state, newest->reason, newest->payload}, decision.activity))
      return {SegmentTimelineStep::grow, end};
    if (toldSince && since <= newest->startedAt) return {SegmentTimelineStep::relabel, end};
    if (toldSince) return {SegmentTimelineStep::cut, since, since, end};
    return {SegmentTimelineStep::closeAndOpen, end, at, at};
  }
  // The stretch's first segment begins with the stretch: the time between its start and the
  // first decision is spent in the state that decision found, not in none. Without a stretch
  // told, from when its state began, if that is told.
  const Date start = runningSince ? std::min(*runningSince, at) : since;
  return {SegmentTimelineStep::open, 0, start, at};
}

}  // namespace lanternmoss
