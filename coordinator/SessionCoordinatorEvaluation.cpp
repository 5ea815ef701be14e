// The live evaluation: the present moment of the current session judged by the state engine
// from the latest inputs, recorded in its segment, and the automatic resume of a session
// paused by the engine once the cause has cleared.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/LiveInputRules.hpp"
#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "engine/RuleResolution.hpp"
#include "engine/StateEngine.hpp"
#include "model/SegmentTimelineChange.hpp"

namespace lanternmoss {

namespace {

template <class Record>
auto payloadOf(const std::optional<Record>& record) {
  return record ? std::optional(record->payload) : std::nullopt;
}

// Lends the window's samples to an engine input for one evaluation and takes them back,
// also when the evaluation throws.
class CameraHistoryLoan {
 public:
  CameraHistoryLoan(RecentCameraWindow& window, std::vector<CameraEvent>& holder, bool lend)
      : window_(window), holder_(holder), lent_(lend) {
    if (lent_) window_.swapSamples(holder_);
  }
  ~CameraHistoryLoan() {
    if (lent_) window_.swapSamples(holder_);
  }
  CameraHistoryLoan(const CameraHistoryLoan&) = delete;
  CameraHistoryLoan& operator=(const CameraHistoryLoan&) = delete;

 private:
  RecentCameraWindow& window_;
  std::vector<CameraEvent>& holder_;
  bool lent_;
};

bool segmentOrder(const StateSegmentRecord& lhs, const StateSegmentRecord& rhs) {
  return lhs.startedAt != rhs.startedAt ? lhs.startedAt < rhs.startedAt : lhs.id < rhs.id;
}

}  // namespace

void SessionCoordinator::evaluateLiveState() { evaluateLiveStateSince(std::nullopt); }

void SessionCoordinator::evaluateLiveStateSince(std::optional<Date> since) {
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  // Paused by hand or by the system: the paused time is in no segment, so nothing is recorded
  // until the session runs again.
  if (!session || !isLiveSession(*session)) return;
  const std::optional<StateEngineDecision> decision = decidePresentState(*session, false);
  if (!decision) return;

  live.violationCount.set(decision->nextViolationCount);
  interface.warningBanner.set(warningLabelForDecision(*decision));
  RecordedDecision recorded;
  if (!succeedsOrShowsFailure([&] {
        recorded = store_->recordDecision(session->id, decision->state, decision->reason, decision->payload,
                                          live.now.get(), runningSince(session->id), since);
      }))
    return;
  updateCurrentSegments(recorded.segment, recorded.change);
  liveNotifications_->scheduleLiveNotification(*decision, session->id, recorded.segment);
  refreshCurrentEventLog();
  succeedsOrShowsFailure([&] { refreshDashboardAfterEvaluation(); });
}

StateEngineInput SessionCoordinator::makeStateEngineInput(const FocusSessionRecord& session, bool evaluateAsRunning) {
  StateEngineInput input;
  fillStateEngineInput(input, session, evaluateAsRunning);
  if (session.cameraTrackingEnabled) input.cameraHistory = recentCameraWindow_.samples();
  return input;
}

std::optional<StateEngineDecision> SessionCoordinator::decidePresentState(const FocusSessionRecord& session,
                                                                          bool evaluateAsRunning) {
  StateEngineInput input;
  fillStateEngineInput(input, session, evaluateAsRunning);
  const CameraHistoryLoan loan(recentCameraWindow_, input.cameraHistory, session.cameraTrackingEnabled);
  return StateEngine::evaluate(input);
}

void SessionCoordinator::fillStateEngineInput(StateEngineInput& input, const FocusSessionRecord& session,
                                              bool evaluateAsRunning) {
  const Date now = live.now.get();
  input.now = now;
  input.session = session;
  if (evaluateAsRunning) {
    input.session->status = SessionStatus::running;
    input.session->lastPauseReason.reset();
  }
  input.camera = session.cameraTrackingEnabled ? live.latestCameraEvent : std::nullopt;
  // After an event that names no application, neither it nor a browser's page is in front.
  const bool unknownApp = live.latestFrontmostAppEvent && namesNoApplication(live.latestFrontmostAppEvent->payload);
  input.frontmostApp = unknownApp ? std::nullopt : live.latestFrontmostAppEvent;
  input.browserDomain = unknownApp ? std::nullopt : live.latestBrowserDomainEvent;
  // The stored idle event holds until the next change, as a rebuild of the timeline holds it;
  // a sample that stopped coming changes nothing the store does not know.
  input.idle = live.latestIdleEvent;
  if (input.idle) input.idle->timestamp = now;
  input.ignoreOnceUntil = evaluateAsRunning ? std::nullopt : live.ignoreOnceUntil.get();
  input.violationCount = evaluateAsRunning ? 0 : live.violationCount.get();
  input.scoringMode = session.scoringMode;
  input.activityResolution = resolveActivity(payloadOf(input.frontmostApp), payloadOf(input.browserDomain),
                                             overlaidRules(session.sessionMode), dependencies_.locale);
  // Without the camera the history is empty, so phone detection alone sees no phone.
  static const std::vector<CameraEvent> noHistory;
  const std::vector<CameraEvent>& samples = session.cameraTrackingEnabled ? recentCameraWindow_.samples() : noHistory;
  input.phonePolicy =
      session.phoneDetectionEnabled ? phonePolicyEngine_.evaluate(now, samples) : PhonePolicySnapshot::initial();
  inputs.livePhonePolicy.set(input.phonePolicy);
  input.presenceAutoPause = PresenceAutoPauseSnapshot::initial();
}

const RuleIndex& SessionCoordinator::overlaidRules(FocusSessionMode mode) {
  if (!overlaidRules_ || overlaidRulesMode_ != mode) {
    overlaidRules_.emplace(applySessionModeOverlays(history.rules.get(), mode));
    overlaidRulesMode_ = mode;
  }
  return *overlaidRules_;
}

void SessionCoordinator::updateCurrentSegments(const StateSegmentRecord& segment, const SegmentTimelineChange& change) {
  const std::vector<StateSegmentRecord>& current = live.currentSegments.get();
  // The newest segment ends where the change ended it in the store, when it gave way.
  const std::optional<Date> newestEnd = change.closesNewest() ? std::optional(change.newestEnd) : std::nullopt;
  // The selection that mirrors the list takes the same change rather than a copy of it.
  const std::vector<StateSegmentRecord>& selected = interface.selectedSessionSegments.get();
  const bool selectionMirrorsList =
      selected.size() == current.size() && (current.empty() || (selected.back().id == current.back().id &&
                                                                selected.back().startedAt == current.back().startedAt));
  live.currentSegments.modify([&](std::vector<StateSegmentRecord>& segments) {
    currentSegmentsChangedFrom_ = placeSegment(segments, segment, newestEnd);
  });
  if (selectionFollowsCurrentSession()) {
    if (selectionMirrorsList)
      interface.selectedSessionSegments.modify(
          [&](std::vector<StateSegmentRecord>& segments) { placeSegment(segments, segment, newestEnd); });
    else
      mirrorCurrentSegmentsIntoSelection();
  }
  for (auto* figures : {&todayFigures_, &shownPeriodFigures_})
    if (*figures && !(*figures)->recordSegment(segment, change.closesNewest())) figures->reset();
}

void SessionCoordinator::followCurrentSegments(const std::vector<StateSegmentRecord>& segments) {
  const std::optional<std::size_t> changedFrom = std::exchange(currentSegmentsChangedFrom_, std::nullopt);
  // The coordinator's own changes keep the list in order; a list written whole is looked at.
  currentSegmentsInOrder_ = changedFrom || !AnalyticsBuilder::segmentsOutOfOrder(segments);
  if (!changedFrom || *changedFrom < currentSegmentFigures_.counted()) currentSegmentFigures_.reset();
  currentSegmentFigures_.follow(segments);
  live.currentBreakdown.set(currentSegmentFigures_.breakdown(segments));
}

std::size_t SessionCoordinator::placeSegment(std::vector<StateSegmentRecord>& segments,
                                             const StateSegmentRecord& segment, std::optional<Date> newestEnd) {
  // Row ids are unique and a stored segment keeps its start, so an entry for the segment's row
  // sits where its start and id order it: the open segment at the back nearly always, else
  // found by halving. A new segment, which no entry has, costs the same at any length of list.
  auto same = segments.end();
  if (!segments.empty() && segments.back().id == segment.id) {
    same = segments.end() - 1;
  } else {
    const auto place = std::lower_bound(segments.begin(), segments.end(), segment, segmentOrder);
    if (place != segments.end() && place->id == segment.id) same = place;
  }
  std::size_t changed = 0;
  if (same != segments.end()) {
    *same = segment;
    changed = static_cast<std::size_t>(same - segments.begin());
  } else {
    changed = segments.size();
    if (!segments.empty() && newestEnd) {
      // The newest segment ends on screen where it ended in the store, also when that is before
      // the time it had reached (a state found to have begun before the sample that told it).
      StateSegmentRecord& last = segments.back();
      if (last.sessionID == segment.sessionID && last.startedAt <= *newestEnd && last.endedAt != *newestEnd) {
        last.endedAt = *newestEnd;
        changed = segments.size() - 1;
      }
    }
    segments.push_back(segment);
  }
  // The list was in order before, so only the changed entries can be out of place.
  const auto before = [&](std::size_t index) { return segmentOrder(segments[index + 1], segments[index]); };
  const std::size_t from = changed > 0 ? changed - 1 : 0;
  for (std::size_t index = from; index + 1 < segments.size() && index <= changed; ++index) {
    if (before(index)) {
      std::stable_sort(segments.begin(), segments.end(), segmentOrder);
      return 0;
    }
  }
  if (segments.size() >= 2 && before(segments.size() - 2)) {
    std::stable_sort(segments.begin(), segments.end(), segmentOrder);
    return 0;
  }
  return changed;
}

void SessionCoordinator::refreshDashboardAfterEvaluation() {
  switch (interface.selectedDestination.get()) {
    case AppDestination::home:
      refreshDashboardSnapshot(true);
      break;
    case AppDestination::analytics:
      refreshDashboardSnapshot(false);
      break;
    default:
      break;
  }
}

bool SessionCoordinator::autoResumeIfCleared(const FocusSessionRecord& session, std::optional<Date> since) {
  // A person-missing pause is ended by the user only, who must be back in front of the camera.
  if (session.status != SessionStatus::paused || !isAutoPauseReason(session.lastPauseReason) ||
      session.lastPauseReason == reason::autoPausePersonMissing)
    return false;
  const std::optional<StateEngineDecision> decision = decidePresentState(session, true);
  if (!decision) return false;

  const bool cleared =
      (session.lastPauseReason == reason::autoPausePhoneVisible && decision->state != SessionState::unknown) ||
      decision->state == SessionState::focused;
  if (cleared) {
    store_->resumeSession(session.id, live.now.get(), std::string(ResumeSource::automatic));
    live.currentSession.set(store_->sessionByID(session.id));
    for (auto* figures : {&todayFigures_, &shownPeriodFigures_})
      if (*figures && (!live.currentSession.get() || !(*figures)->replaceSession(*live.currentSession.get())))
        figures->reset();
    live.violationCount.set(0);
    interface.warningBanner.set(std::nullopt);
    liveNotifications_->resetLiveNotificationState(true);
    if (const std::optional<FocusSessionRecord>& resumed = live.currentSession.get()) {
      refreshLifecycleEvents(resumed->id);
      refreshCurrentEventLog();
    }
    recordBrowserContextForFrontmostBrowser();
    telemetry_->trackSessionResumed(ResumeSource::automatic);
    evaluateLiveState();
    return true;
  }

  // Still paused: the timeline keeps showing what happens meanwhile.
  interface.warningBanner.set(warningLabelForDecision(*decision));
  const RecordedDecision recorded =
      store_->recordDecision(session.id, decision->state, decision->reason, decision->payload, live.now.get(),
                             runningSince(session.id), since);
  updateCurrentSegments(recorded.segment, recorded.change);
  refreshCurrentEventLog();
  refreshDashboardAfterEvaluation();
  return false;
}

void SessionCoordinator::followUpStoredInput(const FocusSessionRecord& session, std::optional<Date> since) {
  if (!autoResumeIfCleared(session, since)) evaluateLiveStateSince(since);
}

}  // namespace lanternmoss
