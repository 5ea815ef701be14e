// After a rule change the current session's recorded timeline is derived again from its
// stored inputs under the new rules, keeping the segment boundaries; past sessions keep
// what they were recorded with.

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SegmentRebuild.hpp"
#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

namespace {

StateSegmentReplacement replacementOf(const StateSegmentRecord& segment) {
  return {segment.state, segment.startedAt, segment.endedAt, segment.reason, segment.payload};
}

}  // namespace

std::vector<StateSegmentReplacement> SessionCoordinator::rebuildCurrentSessionWindows(
    const FocusSessionRecord& session, const std::vector<StateSegmentRecord>& windows) {
  // Every stored input, decoded strictly: one row that does not decode fails the whole rebuild.
  auto apps = store_->bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, session.id, false, {});
  auto browsers = store_->bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, session.id, false, {});
  auto cameras = store_->bucketEvents<CameraEventPayload>(BucketID::rawCamera, session.id, false, {});
  auto idles = store_->bucketEvents<IdleEventPayload>(BucketID::rawIdle, session.id, false, {});
  return rebuildSegmentsFromEvents(session, windows, history.rules.get(), std::move(apps), std::move(browsers),
                                   std::move(cameras), std::move(idles), dependencies_.locale, phonePolicyEngine_);
}

void SessionCoordinator::rederiveSegmentsFrom(const FocusSessionRecord& session, Date from) {
  std::vector<StateSegmentRecord> windows;
  std::vector<StateSegmentReplacement> kept;
  for (const StateSegmentRecord& segment : live.currentSegments.get()) {
    if (segment.sessionID != session.id) continue;
    if (segment.startedAt < from && segment.endedAt > from) {
      StateSegmentRecord before = segment;
      before.endedAt = from;
      StateSegmentRecord after = segment;
      after.startedAt = from;
      windows.push_back(before);
      windows.push_back(after);
      kept.push_back(replacementOf(before));
      continue;
    }
    windows.push_back(segment);
    if (segment.endedAt <= from) kept.push_back(replacementOf(segment));
  }
  // What lies before `from` stays as recorded; from there on, the windows as now judged.
  std::vector<StateSegmentReplacement> timeline = kept;
  for (StateSegmentReplacement window : rebuildCurrentSessionWindows(session, windows)) {
    if (window.endedAt <= from) continue;
    window.startedAt = std::max(window.startedAt, from);
    appendSegmentReplacement(window, timeline);
  }
  live.currentSegments.set(store_->replaceStateSegments(session.id, timeline));
  mirrorCurrentSegmentsIntoSelection();
  forgetPeriodFigures();
}

bool SessionCoordinator::reclassifyCurrentSessionSegments() {
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  if (!session || segments.empty()) return false;

  const std::vector<StateSegmentReplacement> rebuilt = rebuildCurrentSessionWindows(*session, segments);

  std::vector<StateSegmentReplacement> stored;
  stored.reserve(segments.size());
  for (const StateSegmentRecord& segment : segments) stored.push_back(replacementOf(segment));
  if (stored == rebuilt) return false;
  store_->replaceStateSegments(session->id, rebuilt);
  forgetPeriodFigures();
  return true;
}

void SessionCoordinator::reclassifyAfterRuleChange() {
  reloadFromStore();
  if (!reclassifyCurrentSessionSegments()) {
    evaluateLiveState();
    return;
  }
  // Every screen shows the rewritten timeline; a session the engine paused may now resume.
  reloadFromStore();
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (session && session->status == SessionStatus::paused && isAutoPauseReason(session->lastPauseReason))
    autoResumeIfCleared(*session);
}

}  // namespace lanternmoss
