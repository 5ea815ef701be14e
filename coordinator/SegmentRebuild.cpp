#include "coordinator/SegmentRebuild.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/RuleResolution.hpp"
#include "engine/StateEngine.hpp"
#include "model/SegmentTimelineChange.hpp"

namespace lanternmoss {

namespace {

// Oldest first, equal times by row id: the store's newest-first lists are simply turned
// around, anything else is sorted.
template <class Record>
void sortOldestFirst(std::vector<Record>& records) {
  const auto before = [](const Record& lhs, const Record& rhs) {
    return lhs.timestamp != rhs.timestamp ? lhs.timestamp < rhs.timestamp : lhs.id < rhs.id;
  };
  if (std::is_sorted(records.rbegin(), records.rend(), before))
    std::reverse(records.begin(), records.end());
  else if (!std::is_sorted(records.begin(), records.end(), before))
    std::stable_sort(records.begin(), records.end(), before);
}

// One event stream read up to each window's start in turn.
template <class Record>
class Stream {
 public:
  explicit Stream(std::vector<Record> records) : records_(std::move(records)) { sortOldestFirst(records_); }

  // Passes every event at or before `time`; calls `passed` with each.
  template <class Passed>
  void advance(Date time, Passed passed) {
    while (next_ < records_.size() && records_[next_].timestamp <= time) passed(records_[next_++]);
  }
  void advance(Date time) {
    advance(time, [](const Record&) {});
  }

  // The last event passed.
  const Record* latest() const { return next_ == 0 ? nullptr : &records_[next_ - 1]; }
  // The time of the first event not yet passed, when it comes before `end`.
  std::optional<Date> nextBefore(Date end) const {
    if (next_ < records_.size() && records_[next_].timestamp < end) return records_[next_].timestamp;
    return std::nullopt;
  }

 private:
  std::vector<Record> records_;
  std::size_t next_ = 0;
};

template <class Record>
std::optional<Record> copyOf(const Record* record) {
  return record ? std::optional<Record>(*record) : std::nullopt;
}

template <class Record>
auto payloadOf(const Record* record) {
  return record ? std::optional(record->payload) : std::nullopt;
}

}  // namespace

std::vector<StateSegmentReplacement> rebuildSegmentsFromEvents(
    const FocusSessionRecord& session, std::vector<StateSegmentRecord> segments, const std::vector<RuleRecord>& rules,
    std::vector<BucketEventRecord<FrontmostAppEventPayload>> appEvents,
    std::vector<BucketEventRecord<BrowserDomainEventPayload>> browserEvents,
    std::vector<BucketEventRecord<CameraEventPayload>> cameraEvents,
    std::vector<BucketEventRecord<IdleEventPayload>> idleEvents, const LocaleContext& locale,
    const PhonePolicyEngine& phonePolicy) {
  std::vector<StateSegmentReplacement> result;
  if (segments.empty()) return result;
  std::stable_sort(segments.begin(), segments.end(), [](const StateSegmentRecord& lhs, const StateSegmentRecord& rhs) {
    return lhs.startedAt != rhs.startedAt ? lhs.startedAt < rhs.startedAt : lhs.id < rhs.id;
  });

  // Every window is judged as though the session had been running.
  FocusSessionRecord running = session;
  running.status = SessionStatus::running;
  running.lastPauseReason.reset();
  const RuleIndex overlaid(applySessionModeOverlays(rules, running.sessionMode));

  Stream apps(std::move(appEvents));
  Stream browsers(std::move(browserEvents));
  Stream cameras(std::move(cameraEvents));
  Stream idles(std::move(idleEvents));
  // Every camera event so far, oldest first, never trimmed.
  std::vector<BucketEventRecord<CameraEventPayload>> cameraHistory;

  StateEngineInput input;
  input.session = running;
  input.scoringMode = running.scoringMode;
  input.presenceAutoPause = PresenceAutoPauseSnapshot::initial();
  std::optional<Date> previousEnd;
  for (const StateSegmentRecord& window : segments) {
    // A window is judged as the live evaluation judged it when it opened: with the inputs at its
    // start. A running stretch's first window begins at the stretch's start, before its first
    // decision, which came with the stretch's first activity input: it is judged there.
    Date judgedAt = window.startedAt;
    const bool opensStretch = !previousEnd || window.startedAt > *previousEnd + kSegmentJoinTolerance;
    previousEnd = window.endedAt;
    apps.advance(judgedAt);
    browsers.advance(judgedAt);
    cameras.advance(judgedAt,
                    [&](const BucketEventRecord<CameraEventPayload>& event) { cameraHistory.push_back(event); });
    if (opensStretch) {
      std::optional<Date> firstInput;
      for (const std::optional<Date> next :
           {apps.nextBefore(window.endedAt), browsers.nextBefore(window.endedAt),
            running.cameraTrackingEnabled ? cameras.nextBefore(window.endedAt) : std::nullopt})
        if (next && (!firstInput || *next < *firstInput)) firstInput = next;
      judgedAt = firstInput.value_or(judgedAt);
      apps.advance(judgedAt);
      browsers.advance(judgedAt);
      cameras.advance(judgedAt,
                      [&](const BucketEventRecord<CameraEventPayload>& event) { cameraHistory.push_back(event); });
    }
    idles.advance(judgedAt);
    const Date start = judgedAt;

    input.now = start;
    // After an event that names no application, neither it nor a browser's page is in front.
    const bool unknownApp = apps.latest() && namesNoApplication(apps.latest()->payload);
    const auto* app = unknownApp ? nullptr : apps.latest();
    const auto* page = unknownApp ? nullptr : browsers.latest();
    input.frontmostApp = copyOf(app);
    input.browserDomain = copyOf(page);
    // An idle event is stored at each change of the away flag, so the newest holds until the
    // next: it is as fresh as the window's moment.
    input.idle = copyOf(idles.latest());
    if (input.idle) input.idle->timestamp = start;
    input.camera = running.cameraTrackingEnabled ? copyOf(cameras.latest()) : std::nullopt;
    input.activityResolution = resolveActivity(payloadOf(app), payloadOf(page), overlaid, locale);
    input.phonePolicy =
        running.phoneDetectionEnabled ? phonePolicy.evaluate(start, cameraHistory) : PhonePolicySnapshot::initial();
    // The history is lent to the input for the one call, not copied into it.
    if (running.cameraTrackingEnabled) input.cameraHistory.swap(cameraHistory);
    const std::optional<StateEngineDecision> decision = StateEngine::evaluate(input);
    if (running.cameraTrackingEnabled) input.cameraHistory.swap(cameraHistory);
    if (!decision) continue;
    input.violationCount = decision->nextViolationCount;
    appendSegmentReplacement(
        StateSegmentReplacement{decision->state, window.startedAt, window.endedAt, decision->reason, decision->payload},
        result);
  }
  return result;
}

void appendSegmentReplacement(const StateSegmentReplacement& next, std::vector<StateSegmentReplacement>& list) {
  if (!list.empty()) {
    StateSegmentReplacement& last = list.back();
    if (std::abs(next.startedAt - last.endedAt) < kSegmentJoinTolerance &&
        sameSegmentActivity({last.state, last.reason, last.payload}, {next.state, next.reason, next.payload})) {
      last.endedAt = next.endedAt;
      return;
    }
  }
  list.push_back(next);
}

}  // namespace lanternmoss
