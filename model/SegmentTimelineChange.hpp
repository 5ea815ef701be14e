#pragma once

// The one rule by which a session's timeline takes a decision about its present moment: the
// newest segment grows, takes the decided state whole, is cut where the state began, or is
// closed for the next segment; or it lies before the running stretch and keeps its end, with the
// gap after it. The store carries out the answer in its rows and the coordinator on its live
// copy of the segments, so the figures each shows are made by the same rule. Plain values: it
// lives beside the records so that the store, which sees nothing above itself, can apply it.

#include <optional>
#include <string_view>

#include "model/Date.hpp"
#include "model/DerivedStatePayload.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// What a segment holds or a decision says: a state, for a reason, from an activity.
struct SegmentActivity {
  SessionState state;
  std::string_view reason;
  const DerivedStatePayload& payload;
};

// One segment holds both: the same state for the same reason from the same activity.
bool sameSegmentActivity(const SegmentActivity& lhs, const SegmentActivity& rhs);

// Whether a segment that ended at `segmentEnd` belongs to the stretch of running time that
// began at `runningSince` (its start, its last resume, or the moment a restarted program took
// it up again): it ended no earlier. One that ended before lies before a pause or an absence.
// Without a stretch told, the session is taken to have run throughout.
bool belongsToRunningStretch(Date segmentEnd, std::optional<Date> runningSince);

// The end the newest segment takes when the session went on in the segment's state up to `at`
// (a pause, a stop, a sample that changed nothing): `at`, unless the segment lies before the
// running stretch or already reaches `at` (it is never shortened).
std::optional<Date> continuedSegmentEnd(Date newestEnd, Date runningSince, Date at);

// A decision about the present moment: what it says, when it was made, and, when told and
// earlier, when the decided state began (the user left, or came back, before the sample that
// told so).
struct SegmentDecision {
  SegmentActivity activity;
  Date at = 0;
  std::optional<Date> since;
};

enum class SegmentTimelineStep {
  // The same activity goes on: the newest segment ends at the decision, with its payload.
  grow,
  // The state began no later than the newest segment: the newest takes it whole.
  relabel,
  // The state began inside the newest segment: the newest ends there, and a segment of the
  // state opens from there to the decision.
  cut,
  // Another activity from the decision on: the newest ends there, and a segment opens.
  closeAndOpen,
  // The running stretch has no segment yet: one opens at the stretch's start, and a newest
  // segment from before the stretch keeps its end, with the gap after it.
  open,
};

struct SegmentTimelineChange {
  SegmentTimelineStep step = SegmentTimelineStep::open;
  // Where the newest segment ends now; every step but `open`.
  Date newestEnd = 0;
  // The segment that opens; `cut`, `closeAndOpen` and `open`.
  Date openedStart = 0;
  Date openedEnd = 0;

  bool operator==(const SegmentTimelineChange&) const = default;

  // What the decision does to a timeline whose newest segment is `newest` (none: the session
  // has none yet). No segment ends before it began, even for a decision dated before its start,
  // and a stretch's first segment begins with the stretch (or at the decision, if that is earlier).
  static SegmentTimelineChange of(const StateSegmentRecord* newest, std::optional<Date> runningSince,
                                  const SegmentDecision& decision);

  // The newest segment gives way to one that opens.
  bool closesNewest() const { return step == SegmentTimelineStep::cut || step == SegmentTimelineStep::closeAndOpen; }
};

}  // namespace lanternmoss
