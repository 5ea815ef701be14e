// How a session leaves the running state and comes back: pauses (by hand, for sleep and the
// screen), the manual resume with its guard, the stop, and the event log of the current
// session. Every change is written by the store first and then reloaded from it.

#include <algorithm>

#include "coordinator/ChallengeRooms.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/LiveNotifications.hpp"
#include "coordinator/RecordOrder.hpp"
#include "coordinator/SessionCompletedSummary.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "platform/Uuid.hpp"

namespace lanternmoss {

namespace {

constexpr std::size_t kRecentSessionLimit = 20;

constexpr std::string_view kSleepPauseBanner = "Session paused because the computer went to sleep.";
constexpr std::string_view kSleepStopBanner = "Automatic session stopped because the computer went to sleep.";
constexpr std::string_view kWakeBanner = "The computer woke up. Resume the session when you are ready.";
constexpr std::string_view kScreenInactiveBanner = "Session paused because the screen became inactive.";
constexpr std::string_view kScreenActiveBanner = "The screen is active again. Resume the session when you are ready.";

// How long a camera sample showing a person counts as recent: two sampling intervals.
double personFreshnessWindow(SamplingMode mode) { return 2 * samplingInterval(mode); }

bool pausedFor(const std::optional<FocusSessionRecord>& session, std::string_view reason) {
  return session && session->status == SessionStatus::paused && session->lastPauseReason == reason;
}

}  // namespace

// ---- the running stretch -------------------------------------------------------------------

void SessionCoordinator::followRunningStretch() {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session || !isLiveSession(*session)) {
    runningStretch_.reset();
    return;
  }
  // Begun now unless this session was already live: what happened before now (a pause, or the
  // time this program was not running) was not seen, and no segment grows across it.
  if (!runningStretch_ || runningStretch_->sessionID != session->id)
    runningStretch_ = RunningStretch{session->id, live.now.get()};
}

Date SessionCoordinator::takeActionTime() {
  live.now.set(std::max(live.now.get(), clock_.now()));
  return live.now.get();
}

std::optional<Date> SessionCoordinator::runningSince(const std::string& sessionID) const {
  if (!runningStretch_ || runningStretch_->sessionID != sessionID) return std::nullopt;
  return runningStretch_->since;
}

void SessionCoordinator::endRunningStretch(const FocusSessionRecord& session, Date at) {
  const std::optional<Date> since = runningSince(session.id);
  if (!since) return;
  store_->extendNewestSegment(session.id, at, *since);
}

// ---- pause ---------------------------------------------------------------------------------

void SessionCoordinator::pauseForSystemEvent(const std::string& sessionID, std::string_view reason,
                                             const std::string& banner) {
  if (const std::optional<FocusSessionRecord> session = live.currentSession.get(); session && session->id == sessionID)
    endRunningStretch(*session, live.now.get());
  store_->pauseSession(sessionID, std::string(reason), live.now.get());
  live.violationCount.set(0);
  interface.warningBanner.set(banner);
  reloadFromStore();
  telemetry_->trackSessionPaused(reason);
}

void SessionCoordinator::pauseSessionManually() {
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session) return;
  succeedsOrShowsFailure([&] {
    const Date at = takeActionTime();
    endRunningStretch(*session, at);
    store_->pauseSession(session->id, std::string(reason::manual), at);
    live.violationCount.set(0);
    liveNotifications_->resetLiveNotificationState(true);
    reloadFromStore();
    telemetry_->trackSessionPaused(reason::manual);
  });
}

// ---- resume --------------------------------------------------------------------------------

void SessionCoordinator::resumeSession() {
  takeActionTime();
  if (const std::optional<FocusSessionRecord> current = live.currentSession.get())
    if (stopIfInactive(*current, true, true)) return;
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session) return;
  canResumeSession(*session);
  store_->resumeSession(session->id, live.now.get(), std::string(ResumeSource::manual));
  live.violationCount.set(0);
  interface.warningBanner.set(std::nullopt);
  liveNotifications_->resetLiveNotificationState(true);
  reloadFromStore();
  recordBrowserContextForFrontmostBrowser();
  telemetry_->trackSessionResumed(ResumeSource::manual);
  evaluateLiveState();
}

void SessionCoordinator::canResumeSession(const FocusSessionRecord& session) const {
  if (session.lastPauseReason == reason::autoPausePersonMissing && !cameraSeesPersonRecently())
    throw SessionCoordinatorError::returnToCameraBeforeResuming();
}

bool SessionCoordinator::cameraSeesPersonRecently() const {
  const std::optional<Date> sampledAt = inputs.lastCameraSampleAt.get();
  if (inputs.liveCameraHealth.get() != CameraHealth::ok || inputs.liveCameraPersonPresent.get() != true || !sampledAt)
    return false;
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  const SamplingMode mode = session ? session->samplingMode : settings.samplingMode.get();
  return live.now.get() - *sampledAt <= personFreshnessWindow(mode);
}

void SessionCoordinator::recordBrowserContextForFrontmostBrowser() {
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  const std::optional<std::string> domain = inputs.liveBrowserDomain.get();
  const std::optional<std::string> frontmost = inputs.liveFrontmostAppBundleID.get();
  if (!session || session->status != SessionStatus::running || !domain || !frontmost) return;
  const auto browser = supportedBrowserNames().find(*frontmost);
  if (browser == supportedBrowserNames().end()) return;
  if (live.latestBrowserDomainEvent && live.latestBrowserDomainEvent->payload.domain == *domain) return;

  const Date at = std::max(session->startedAt, inputs.lastBrowserExtensionMessageAt.get().value_or(live.now.get()));
  BrowserDomainEventPayload payload;
  payload.browser = browser->second;
  payload.domain = *domain;
  payload.urlScheme = inputs.liveBrowserURLScheme.get().value_or("https");
  payload.pageTitle = inputs.liveBrowserPageTitle.get();
  const BrowserDomainEvent event = store_->appendEvent(BucketID::rawBrowserDomain, session->id, at, payload);
  live.latestBrowserDomainEvent = event;
  takeStoredActivityEvent(std::nullopt, event);
  if (at > live.now.get()) live.now.set(at);
}

// ---- stop ----------------------------------------------------------------------------------

void SessionCoordinator::stopSession(const FocusSessionRecord& session, std::string_view reason,
                                     const std::optional<std::string>& banner) {
  // The time up to the stop was spent in the state the session was in; a session paused by hand
  // or by the system has no running stretch, and its segments keep ending at the pause.
  endRunningStretch(session, live.now.get());
  finishSession(session, reason, live.now.get(), banner, true);
  openSessionDetail(session.id);
}

SessionCompletedSummary SessionCoordinator::finishSession(const FocusSessionRecord& session, std::string_view reason,
                                                          Date endedAt, const std::optional<std::string>& banner,
                                                          bool reload) {
  // The summary and its properties describe the session as it was before the stop is written.
  const std::vector<StateSegmentRecord> segments = store_->stateSegments(session.id);
  const SessionCompletedSummary summary = sessionCompletedSummary(session, segments, endedAt);
  const TelemetryPropertyValues properties = telemetry_->sessionEndTelemetryProperties(session, summary, reason);
  const FocusSessionRecord stopped = store_->stopSession(session.id, std::string(reason), endedAt).session;
  if (settings.telemetryEnabled.get()) telemetry_->capture(TelemetryEventName::sessionCompleted, properties);
  interface.warningBanner.set(banner);
  live.violationCount.set(0);
  live.ignoreOnceUntil.set(std::nullopt);
  liveNotifications_->resetLiveNotificationState(true);
  if (reload) reloadFromStore();
  // Only once the stop is stored and, when asked for, reloaded: a failure throws past it.
  challengeRooms_->uploadChallengeResultAfterStop(stopped, summary);
  return summary;
}

void SessionCoordinator::stopSessionManually() {
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session) return;
  takeActionTime();
  succeedsOrShowsFailure([&] { stopSession(*session, reason::manual, std::nullopt); });
}

// ---- event log -----------------------------------------------------------------------------

void SessionCoordinator::refreshLifecycleEvents(const std::string& sessionID) {
  live.currentSessionLifecycleEvents =
      store_->bucketEvents<SessionEventPayload>(BucketID::rawSession, sessionID, false, std::nullopt);
  live.currentEventLog.set(sessionEventLogEntries(live.currentSessionLifecycleEvents));
}

std::vector<SessionEventLogEntry> SessionCoordinator::sessionEventLogEntries(
    const std::vector<SessionLifecycleEventRecord>& events) const {
  std::vector<SessionEventLogEntry> entries;
  entries.reserve(events.size());
  for (const SessionLifecycleEventRecord& event : events)
    entries.push_back({makeUuid(), event.timestamp, AnalyticsBuilder::eventLogLabel(event.payload)});
  return entries;
}

void SessionCoordinator::refreshCurrentEventLog() {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session) return;
  // The segment figures follow the list, so the snapshot costs the same however long the session.
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  SessionSnapshot snapshot = AnalyticsBuilder::buildSessionSnapshot(*session, currentSegmentFigures_, segments,
                                                                    live.currentSessionLifecycleEvents, makeUuid);
  history.recentSessions.modify([&](std::vector<SessionSnapshot>& recent) {
    const auto same = std::find_if(recent.begin(), recent.end(),
                                   [&](const SessionSnapshot& entry) { return entry.session.id == session->id; });
    if (same != recent.end())
      *same = std::move(snapshot);
    else
      recent.push_back(std::move(snapshot));
    sortRecentSessions(recent);
    if (recent.size() > kRecentSessionLimit) recent.resize(kRecentSessionLimit);
  });
}

// ---- sleep, wake and the screen ------------------------------------------------------------

void SessionCoordinator::handleWillSleep() {
  live.now.set(clock_.now());
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session) return;
  succeedsOrShowsFailure([&] {
    // A session started at login ends with the login's day; it is not kept paused.
    if (session->sessionOrigin == SessionOrigin::autoLogin)
      stopSession(*session, reason::sleep, std::string(kSleepStopBanner));
    else if (session->status == SessionStatus::running)
      pauseForSystemEvent(session->id, reason::sleep, std::string(kSleepPauseBanner));
  });
}

void SessionCoordinator::handleDidWake() {
  live.now.set(clock_.now());
  if (pausedFor(live.currentSession.get(), reason::sleep)) interface.warningBanner.set(std::string(kWakeBanner));
}

void SessionCoordinator::handleScreenInactive() {
  live.now.set(clock_.now());
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session || session->status != SessionStatus::running) return;
  succeedsOrShowsFailure(
      [&] { pauseForSystemEvent(session->id, reason::screenInactive, std::string(kScreenInactiveBanner)); });
}

void SessionCoordinator::handleScreenActive() {
  live.now.set(clock_.now());
  if (pausedFor(live.currentSession.get(), reason::screenInactive))
    interface.warningBanner.set(std::string(kScreenActiveBanner));
}

}  // namespace lanternmoss
