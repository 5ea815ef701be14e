// The session's state as the screens read it: running or paused, the state and reason key of the
// last segment, the live breakdown, the signal phase and the resume guard. Their words are the
// presenters' (ui/presenters/SessionStateTexts).

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "engine/SegmentListFigures.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kIdleReasonKey = "idle";

}  // namespace

const StateSegmentRecord* SessionCoordinator::lastCurrentSegment() const {
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  return segments.empty() ? nullptr : &segments.back();
}

bool SessionCoordinator::isSessionRunning() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  return session && session->status == SessionStatus::running;
}

bool SessionCoordinator::isSessionPaused() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  return session && session->status == SessionStatus::paused;
}

SessionState SessionCoordinator::currentState() const {
  const StateSegmentRecord* last = lastCurrentSegment();
  return last ? last->state : SessionState::unknown;
}

std::string SessionCoordinator::currentReasonKey() const {
  if (const StateSegmentRecord* last = lastCurrentSegment()) return last->reason;
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (session && session->lastPauseReason) return *session->lastPauseReason;
  return std::string(kIdleReasonKey);
}

SessionBreakdown SessionCoordinator::currentSessionLiveBreakdown() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  // A list written out of segment order is counted in order, afresh.
  if (!currentSegmentsInOrder_)
    return AnalyticsBuilder::sessionBreakdown(segments, session ? std::optional(session->status) : std::nullopt,
                                              live.now.get());
  // The kept figures of every segment but the newest, which runs on to now while the session runs.
  const bool running = session && session->status == SessionStatus::running;
  return currentSegmentFigures_.breakdown(segments, running ? std::optional(live.now.get()) : std::nullopt);
}

SignalPhase SessionCoordinator::signalPhase() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session) return SignalPhase::standby;
  return pausedWithoutAutoPause(*session) ? SignalPhase::paused : SignalPhase::active;
}

bool SessionCoordinator::canResumeCurrentSession() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session || session->status != SessionStatus::paused) return false;
  if (session->lastPauseReason != reason::autoPausePersonMissing) return true;
  return cameraSeesPersonRecently();
}

}  // namespace lanternmoss
