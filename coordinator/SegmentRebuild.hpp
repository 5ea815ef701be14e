#pragma once

// Re-deriving a session's recorded timeline under other rules. The stored segment boundaries
// stay: each segment is one window whose state, reason and payload are derived again from the
// events that were current when the live evaluation opened it (its start; for the first window
// of a running stretch, the stretch's first activity input), as though the session had been
// running; the newest idle event holds until the next, as the live evaluation holds it. Under
// the rules it was recorded with, a timeline comes back as it was. Touching windows that come
// out alike are joined. Pure functions.

#include <vector>

#include "engine/PhonePolicyEngine.hpp"
#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "storage/BucketStore.hpp"

namespace lanternmoss {

// Windows closer than this count as touching when joined.
inline constexpr double kSegmentJoinTolerance = 0.001;

// The rebuilt timeline in window order; empty without segments. The event lists may come in
// any order (the store gives them newest first). `locale` orders rule candidates as the live
// evaluation does, `phonePolicy` is the live evaluation's engine.
std::vector<StateSegmentReplacement> rebuildSegmentsFromEvents(
    const FocusSessionRecord& session, std::vector<StateSegmentRecord> segments, const std::vector<RuleRecord>& rules,
    std::vector<BucketEventRecord<FrontmostAppEventPayload>> appEvents,
    std::vector<BucketEventRecord<BrowserDomainEventPayload>> browserEvents,
    std::vector<BucketEventRecord<CameraEventPayload>> cameraEvents,
    std::vector<BucketEventRecord<IdleEventPayload>> idleEvents, const LocaleContext& locale,
    const PhonePolicyEngine& phonePolicy);

// Appends `next`, or stretches the list's last element to its end when the two touch and agree
// in state, reason and activity (the first window's payload is kept).
void appendSegmentReplacement(const StateSegmentReplacement& next, std::vector<StateSegmentReplacement>& list);

}  // namespace lanternmoss
