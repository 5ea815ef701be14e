#pragma once

// The fixed orders of the coordinator's lists. Each sort is stable and compares times
// exactly. Segments are ordered by AnalyticsBuilder's canonical order (start, then row id).

#include <algorithm>
#include <vector>

#include "model/AnalyticsSnapshots.hpp"
#include "model/Records.hpp"

namespace lanternmoss {

// Earlier timestamp first; at the same instant the smaller event id first.
template <class Payload>
bool eventOrderBefore(const BucketEventRecord<Payload>& a, const BucketEventRecord<Payload>& b) {
  if (a.timestamp != b.timestamp) return a.timestamp < b.timestamp;
  return a.id < b.id;
}

template <class Payload>
void sortEventsByTime(std::vector<BucketEventRecord<Payload>>& events) {
  std::stable_sort(events.begin(), events.end(), eventOrderBefore<Payload>);
}

// Later start first; at the same instant the greater session id (plain byte order) first.
bool recentSessionOrderBefore(const SessionSnapshot& a, const SessionSnapshot& b);
void sortRecentSessions(std::vector<SessionSnapshot>& sessions);

}  // namespace lanternmoss
