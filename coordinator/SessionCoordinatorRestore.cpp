// The coordinator never patches its session fields by hand: after every lifecycle change it
// reloads them from the store. Here too the inactivity timeout, which ends a session left
// untouched for more than three hours.

#include <span>
#include <string_view>
#include <unordered_map>

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "model/AppSettingKeys.hpp"
#include "platform/Uuid.hpp"

namespace lanternmoss {

namespace {

constexpr int kRestoredRecentSessionLimit = 20;
constexpr std::string_view kInactivityBanner =
    "The previous session ended because it was inactive for more than 3 hours. Start a new session to continue.";

std::vector<FocusSessionRecord> decodeFocusSessionRows(BucketStore& store, const std::vector<SQLiteRow>& rows) {
  return store.decodeReadableRows(StoreTable::focusSessions, rows, &BucketStore::sessionFromRow);
}

std::vector<std::string> sessionIDs(const std::vector<FocusSessionRecord>& sessions) {
  std::vector<std::string> ids;
  ids.reserve(sessions.size());
  for (const FocusSessionRecord& session : sessions) ids.push_back(session.id);
  return ids;
}

constexpr std::string_view kRecordsQueueLabel = "com.velmora.Lanternmoss.records";

SessionSnapshot stoppedSessionSnapshot(const FocusSessionRecord& session,
                                       std::span<const StateSegmentRecord> segments) {
  return AnalyticsBuilder::buildSessionSnapshot(session, segments, {}, makeUuid);
}

}  // namespace

// Reads only the store it is given, so that it can run on a thread and connection of its own.
SessionRecords readSessionRecords(BucketStore& store, Date now) {
  const std::vector<FocusSessionRecord> sessions = decodeFocusSessionRows(
      store, store.database().query("SELECT * FROM focus_sessions\nWHERE status = ?\nORDER BY started_at DESC;",
                                    {rawValue(SessionStatus::stopped)}));
  // The records are chosen by each session's breakdown, which states, reasons and times decide:
  // every session is counted from its segments without their payloads, one session at a time,
  // so that years of history are never held at once. A session without segments keeps the
  // figures of an empty list.
  std::vector<SessionSnapshot> snapshots;
  snapshots.reserve(sessions.size());
  for (const FocusSessionRecord& session : sessions) snapshots.push_back(stoppedSessionSnapshot(session, {}));
  std::unordered_map<std::string_view, std::size_t> positions;
  positions.reserve(sessions.size());
  for (std::size_t i = 0; i < sessions.size(); ++i) positions.emplace(sessions[i].id, i);
  store.forEachSessionSegmentsWithoutPayloads(
      sessionIDs(sessions), [&](const std::string& sessionID, std::span<const StateSegmentRecord> segments) {
        const auto found = positions.find(sessionID);
        if (found == positions.end()) return;
        // What buildSessionSnapshot counts for a stopped session.
        snapshots[found->second].breakdown =
            AnalyticsBuilder::sessionBreakdown(segments, sessions[found->second].status, now);
      });
  // The holders' snapshots in full, their main distraction read from the payloads.
  const auto full = [&](const std::optional<SessionSnapshot>& holder) -> std::optional<SessionSnapshot> {
    if (!holder) return std::nullopt;
    return stoppedSessionSnapshot(holder->session, store.stateSegments(holder->session.id));
  };
  return {full(AnalyticsBuilder::bestSession(snapshots)),
          full(AnalyticsBuilder::longestUninterruptedSession(snapshots)),
          full(AnalyticsBuilder::worstSession(snapshots))};
}

void SessionCoordinator::reloadFromStore() { reloadFromStore(RecordsRead::atOnce); }

void SessionCoordinator::reloadFromStore(RecordsRead recordsRead) {
  forgetPeriodFigures();
  loadSettingsAndRules();
  live.currentSession.set(store_->latestUnfinishedSession());
  followRunningStretch();
  restoreCurrentSession();
  history.recentSessions.set(loadRecentSessions(kRestoredRecentSessionLimit));
  if (recordsRead == RecordsRead::afterLaunch)
    loadSessionRecordsAfterLaunch();
  else
    loadSessionRecords();
  syncSelectedSession();
  refreshDashboardSnapshot(false);
  syncWatchersToSession();
  cameraWatcher_->setCaptureQuality(settings.cameraCaptureQuality.get());
  cameraWatcher_->setAttentionSignals(settings.attentionSignalsEnabled.get(), settings.attentionCalibration.get());
}

void SessionCoordinator::loadSettingsAndRules() {
  history.rules.set(store_->allRules());
  loadCaptureSettings();
  loadTelemetrySettings();
  loadAttentionSettings();
  loadRememberedSwitches();
  loadLaunchAndNotificationSettings();
}

void SessionCoordinator::restoreCurrentSession() {
  const std::optional<FocusSessionRecord> session = live.currentSession.get();
  if (!session) {
    live.currentSegments.set({});
    interface.selectedSessionSegments.set({});
    clearSelectedSessionEvents();
    live.currentEventLog.set({});
    live.currentSessionLifecycleEvents.clear();
    live.latestCameraEvent.reset();
    live.latestFrontmostAppEvent.reset();
    live.latestBrowserDomainEvent.reset();
    live.latestIdleEvent.reset();
    recentCameraWindow_ = RecentCameraWindow();
    inputs.livePhonePolicy.set(PhonePolicySnapshot::initial());
    return;
  }
  recentCameraWindow_ = RecentCameraWindow(recentCameraEvents(session->id));
  live.latestCameraEvent =
      store_->latestBucketEvent(BucketID::rawCamera, session->id, &BucketStore::decodeCameraEventRow);
  live.latestFrontmostAppEvent =
      store_->latestBucketEvent(BucketID::rawFrontmostApp, session->id, &BucketStore::decodeFrontmostAppEventRow);
  live.latestBrowserDomainEvent =
      store_->latestBucketEvent(BucketID::rawBrowserDomain, session->id, &BucketStore::decodeBrowserDomainEventRow);
  live.latestIdleEvent = store_->latestBucketEvent(BucketID::rawIdle, session->id, &BucketStore::decodeIdleEventRow);
  // Counted afresh as it is written (followCurrentSegments).
  live.currentSegments.set(store_->stateSegments(session->id));
  refreshLifecycleEvents(session->id);
  mirrorCurrentSegmentsIntoSelection();
}

std::vector<SessionSnapshot> SessionCoordinator::loadRecentSessions(int limit) {
  const std::vector<FocusSessionRecord> sessions = decodeFocusSessionRows(
      *store_, store_->database().query("SELECT * FROM focus_sessions\nORDER BY started_at DESC\nLIMIT ?;", {limit}));
  const std::vector<std::string> ids = sessionIDs(sessions);
  return recentSessionSnapshots(sessions, store_->stateSegmentsForSessions(ids), store_->bucketEventsForSessions(ids));
}

void SessionCoordinator::loadSessionRecords() {
  ++sessionRecordsRead_;
  showSessionRecords(readSessionRecords(*store_, live.now.get()));
}

void SessionCoordinator::loadSessionRecordsAfterLaunch() {
  const std::uint64_t read = ++sessionRecordsRead_;
  // Without a stopped session there is no record, and nothing to wait for.
  if (store_->stoppedSessionCount() == 0) {
    showSessionRecords({});
    return;
  }
  // Every segment of every stopped session is read: on years of history that would keep the
  // first window waiting. Its own connection reads them on a thread of its own once the window
  // has drawn (so that the read takes no processor time from the window's first frame); the
  // records are not known until then.
  history.sessionRecordsKnown.set(false);
  if (!dependencies_.afterFirstFrame) {
    startSessionRecordsRead(read);
    return;
  }
  dependencies_.afterFirstFrame([weak = weak_from_this(), read] {
    const auto coordinator = weak.lock();
    // Gone, or a reload since has read them at once.
    if (!coordinator || coordinator->sessionRecordsRead_ != read) return;
    coordinator->startSessionRecordsRead(read);
  });
}

void SessionCoordinator::startSessionRecordsRead(std::uint64_t read) {
  // Nobody waits for the records as they wait for a period they page to: the read yields.
  if (!recordsQueue_)
    recordsQueue_ = std::make_unique<SerialQueue>(std::string(kRecordsQueueLabel), SerialQueue::Priority::background);
  recordsQueue_->post([path = dependencies_.databasePath, &clock = clock_, now = live.now.get(), read,
                       weak = weak_from_this(), &loop = mainLoop_] {
    std::optional<SessionRecords> records;
    std::vector<BucketStore::UnreadableRow> unreadable;
    try {
      BucketStore reader(BucketStore::ReadOnly{}, path, clock);
      records = readSessionRecords(reader, now);
      unreadable = reader.takeUnreadableRows();
    } catch (const std::exception&) {
      // Read again on the main thread below, where a failure is shown as every read's is.
    }
    loop.post([weak, read, records = std::move(records), unreadable = std::move(unreadable)] {
      const auto coordinator = weak.lock();
      if (!coordinator) return;
      coordinator->store_->noteUnreadableRows(unreadable);
      // A reload since has read them already, from a newer store.
      if (coordinator->sessionRecordsRead_ != read) return;
      if (records)
        coordinator->showSessionRecords(*records);
      else
        coordinator->succeedsOrShowsFailure([&] { coordinator->loadSessionRecords(); });
    });
  });
}

void SessionCoordinator::showSessionRecords(const SessionRecords& records) {
  history.bestSessionSnapshot.set(records.best);
  history.longestUninterruptedSessionSnapshot.set(records.longestUninterrupted);
  history.worstSessionSnapshot.set(records.worst);
  history.sessionRecordsKnown.set(true);
}

void SessionCoordinator::syncSelectedSession() {
  const std::optional<FocusSessionRecord>& current = live.currentSession.get();
  std::optional<std::string> selected = interface.selectedSessionID.get();
  const std::vector<SessionSnapshot>& recent = history.recentSessions.get();
  const bool kept = selected && std::any_of(recent.begin(), recent.end(), [&](const SessionSnapshot& snapshot) {
                      return snapshot.session.id == *selected;
                    });
  if (!kept) selected = current ? std::optional<std::string>(current->id) : std::nullopt;
  interface.selectedSessionID.set(selected);
  if (!selected) {
    interface.selectedSessionSegments.set(live.currentSegments.get());
    clearSelectedSessionEvents();
    return;
  }
  if (current && current->id == *selected)
    interface.selectedSessionSegments.set(live.currentSegments.get());
  else
    interface.selectedSessionSegments.set(store_->stateSegments(*selected));
  loadSelectedSessionEvents(*selected);
}

bool SessionCoordinator::stopIfInactive(const FocusSessionRecord& session, bool admitPaused, bool reload) {
  const std::optional<Date> lastPresenceEnd = store_->lastPresenceEnd(session.id);
  if (!isSessionInactivePastTimeout(session, lastPresenceEnd, live.now.get(), admitPaused)) return false;
  // It ended when it was last seen active, plus the grace period, not now; so never before its
  // last segment of presence. Away time recorded after that end is no time of the session.
  const Date end = lastRecordedActivity(session, lastPresenceEnd) + kInactivityTimeout;
  store_->endSegmentsBy(session.id, end);
  finishSession(session, reason::inactiveTimeout, end, std::string(kInactivityBanner), reload);
  return true;
}

void SessionCoordinator::recoverStaleSessionAtLaunch() {
  // A paused session survives the launch however old; it ends when the user next starts or
  // resumes.
  if (const std::optional<FocusSessionRecord> session = store_->latestUnfinishedSession())
    stopIfInactive(*session, false, false);
}

}  // namespace lanternmoss
