// What the dashboard and the history screens read: the period shown and its navigation, the
// dashboard snapshot, and the selected session with its segments and events.

#include <algorithm>
#include <thread>

#include "coordinator/SessionCoordinator.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "engine/PeriodSnapshotAccumulator.hpp"
#include "platform/Uuid.hpp"

namespace lanternmoss {

namespace {

constexpr int kRecentCameraEventLimit = 30;

template <class List>
const typename List::mapped_type* entryFor(const List& list, const std::string& id) {
  const auto found = list.find(id);
  return found == list.end() ? nullptr : &found->second;
}

// Kept figures that hold the period containing the anchor, else figures read for it.
AnalyticsBuilder::PeriodSnapshotAccumulator& periodFigures(
    std::optional<AnalyticsBuilder::PeriodSnapshotAccumulator>& kept, PeriodFiguresReader& reader, BucketStore& store,
    AnalyticsPeriod period, Date anchor, const AnalyticsCalendar& calendar) {
  if (!kept || kept->period() != period ||
      kept->interval() != AnalyticsBuilder::periodInterval(period, anchor, calendar))
    kept = reader.read(store, period, anchor, calendar);
  return *kept;
}

// A change the kept figures cannot take in place drops them.
template <class Change>
void applyToFigures(std::optional<AnalyticsBuilder::PeriodSnapshotAccumulator>& figures, Change change) {
  if (figures && !change(*figures)) figures.reset();
}

}  // namespace

// ---- period and dashboard ------------------------------------------------------------------

void SessionCoordinator::followCurrentAnalyticsPeriod() {
  if (history.analyticsFollowsCurrentPeriod.get()) history.analyticsAnchor.set(live.now.get());
}

bool SessionCoordinator::analyticsAnchorIsCurrentPeriod(Date date) const {
  const AnalyticsPeriod period = history.analyticsPeriod.get();
  const std::optional<DateInterval> dateInterval = calendar_.interval(period, date);
  const std::optional<DateInterval> nowInterval = calendar_.interval(period, live.now.get());
  return dateInterval && nowInterval && dateInterval->start == nowInterval->start;
}

DateInterval SessionCoordinator::analyticsPeriodBounds() const {
  return AnalyticsBuilder::periodInterval(history.analyticsPeriod.get(), history.analyticsAnchor.get(), calendar_);
}

void SessionCoordinator::refreshDashboardSnapshot(bool light) {
  followCurrentAnalyticsPeriod();
  const Date now = live.now.get();
  AnalyticsPeriodSnapshot todaySnapshot =
      periodFigures(todayFigures_, periodFiguresReader(), *store_, AnalyticsPeriod::today, now, calendar_)
          .snapshot(now);

  const AnalyticsPeriod period = history.analyticsPeriod.get();
  DashboardSnapshot dashboard;
  dashboard.focusTodaySeconds = todaySnapshot.focusedSeconds;
  dashboard.focusRateToday = todaySnapshot.focusRate;
  dashboard.interruptionsToday = todaySnapshot.interruptions;
  if (period == AnalyticsPeriod::today && analyticsAnchorIsCurrentPeriod(history.analyticsAnchor.get())) {
    dashboard.analytics = std::move(todaySnapshot);
  } else if (light && interface.selectedDestination.get() != AppDestination::analytics) {
    // Away from the analytics screen a light refresh keeps what it has rather than read a period.
    const AnalyticsPeriodSnapshot& shown = history.dashboardSnapshot.get().analytics;
    dashboard.analytics = shown.period == period ? shown : AnalyticsPeriodSnapshot::empty();
  } else {
    dashboard.analytics = periodFigures(shownPeriodFigures_, periodFiguresReader(), *store_, period,
                                        history.analyticsAnchor.get(), calendar_)
                              .snapshot(now);
  }
  dashboard.recentSessions = history.recentSessions.get();
  history.dashboardSnapshot.set(std::move(dashboard));
}

PeriodFiguresReader& SessionCoordinator::periodFiguresReader() {
  if (!periodFiguresReader_) {
    // One core is left to the rest of the program and the desktop. Each worker has a connection
    // and its page cache; three beside the main thread split a month four ways.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    periodFiguresReader_ = std::make_unique<PeriodFiguresReader>(store_->database().filePath(), clock_,
                                                                 calendar_.locale(), std::min(cores - 1, 3u));
    // The workers' connections open once the window has drawn, so that the first period the
    // user pages to does not wait for them, and the launch does not either.
    if (dependencies_.afterFirstFrame)
      dependencies_.afterFirstFrame([weak = weak_from_this()] {
        if (const auto coordinator = weak.lock(); coordinator && coordinator->periodFiguresReader_)
          coordinator->periodFiguresReader_->prepare();
      });
  }
  return *periodFiguresReader_;
}

void SessionCoordinator::forgetPeriodFigures() {
  todayFigures_.reset();
  shownPeriodFigures_.reset();
}

void SessionCoordinator::setAnalyticsPeriod(AnalyticsPeriod period) {
  if (period == history.analyticsPeriod.get()) return;
  history.analyticsPeriod.set(period);
  history.analyticsFollowsCurrentPeriod.set(analyticsAnchorIsCurrentPeriod(history.analyticsAnchor.get()));
  if (history.analyticsFollowsCurrentPeriod.get()) history.analyticsAnchor.set(live.now.get());
  refreshDashboardReportingErrors();
}

void SessionCoordinator::showPreviousAnalyticsPeriod() {
  followCurrentAnalyticsPeriod();
  const std::optional<Date> earlier =
      calendar_.adding(history.analyticsPeriod.get(), history.analyticsAnchor.get(), -1);
  if (!earlier) return;
  history.analyticsAnchor.set(*earlier);
  history.analyticsFollowsCurrentPeriod.set(false);
  refreshDashboardReportingErrors();
}

void SessionCoordinator::showNextAnalyticsPeriod() {
  if (!history.dashboardSnapshot.get().analytics.canNavigateForward) return;
  followCurrentAnalyticsPeriod();
  const std::optional<Date> later = calendar_.adding(history.analyticsPeriod.get(), history.analyticsAnchor.get(), 1);
  if (!later) return;
  const bool current = analyticsAnchorIsCurrentPeriod(*later);
  history.analyticsFollowsCurrentPeriod.set(current);
  history.analyticsAnchor.set(current ? live.now.get() : *later);
  refreshDashboardReportingErrors();
}

void SessionCoordinator::refreshDashboardReportingErrors() {
  succeedsOrShowsFailure([&] { refreshDashboardSnapshot(false); });
}

// ---- selection -----------------------------------------------------------------------------

void SessionCoordinator::selectSession(const std::string& sessionID) {
  interface.selectedSessionID.set(sessionID);
  if (!succeedsOrShowsFailure([&] {
        interface.selectedSessionSegments.set(store_->stateSegments(sessionID));
        loadSelectedSessionEvents(sessionID);
      }))
    return;
  const std::vector<SessionSnapshot>& recent = history.recentSessions.get();
  const auto snapshot = std::find_if(recent.begin(), recent.end(),
                                     [&](const SessionSnapshot& entry) { return entry.session.id == sessionID; });
  if (snapshot != recent.end()) live.currentEventLog.set(snapshot->eventLog);
}

void SessionCoordinator::openSessionDetail(const std::string& sessionID) {
  interface.selectedDestination.set(AppDestination::sessions);
  selectSession(sessionID);
  interface.showsSelectedSessionDetail.set(true);
}

void SessionCoordinator::loadSelectedSessionEvents(const std::string& sessionID) {
  interface.selectedSessionFrontmostAppEvents.set(
      store_->bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, sessionID, false, std::nullopt));
  interface.selectedSessionBrowserDomainEvents.set(
      store_->bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, sessionID, false, std::nullopt));
}

void SessionCoordinator::clearSelectedSessionEvents() {
  interface.selectedSessionFrontmostAppEvents.set({});
  interface.selectedSessionBrowserDomainEvents.set({});
}

bool SessionCoordinator::selectionFollowsCurrentSession() const {
  const std::optional<std::string>& selected = interface.selectedSessionID.get();
  const std::optional<FocusSessionRecord>& current = live.currentSession.get();
  return !selected || (current && current->id == *selected);
}

void SessionCoordinator::mirrorCurrentSegmentsIntoSelection() {
  if (selectionFollowsCurrentSession()) interface.selectedSessionSegments.set(live.currentSegments.get());
}

void SessionCoordinator::appendLiveEventToSelection(const std::optional<FrontmostAppEvent>& appEvent,
                                                    const std::optional<BrowserDomainEvent>& browserEvent) {
  if (!selectionFollowsCurrentSession()) return;
  if (appEvent)
    interface.selectedSessionFrontmostAppEvents.modify(
        [&](std::vector<FrontmostAppEvent>& events) { events.push_back(*appEvent); });
  if (browserEvent)
    interface.selectedSessionBrowserDomainEvents.modify(
        [&](std::vector<BrowserDomainEvent>& events) { events.push_back(*browserEvent); });
}

void SessionCoordinator::takeStoredActivityEvent(const std::optional<FrontmostAppEvent>& appEvent,
                                                 const std::optional<BrowserDomainEvent>& browserEvent) {
  for (auto* figures : {&todayFigures_, &shownPeriodFigures_}) {
    if (appEvent) applyToFigures(*figures, [&](auto& kept) { return kept.recordApplication(*appEvent); });
    if (browserEvent) applyToFigures(*figures, [&](auto& kept) { return kept.recordPage(*browserEvent); });
  }
  appendLiveEventToSelection(appEvent, browserEvent);
}

std::optional<SessionSnapshot> SessionCoordinator::selectedSessionSnapshot() const {
  std::optional<std::string> id = interface.selectedSessionID.get();
  if (!id && live.currentSession.get()) id = live.currentSession.get()->id;
  if (!id) return std::nullopt;
  for (const SessionSnapshot& snapshot : history.recentSessions.get())
    if (snapshot.session.id == *id) return snapshot;
  return std::nullopt;
}

std::optional<SessionUsageSnapshot> SessionCoordinator::selectedSessionUsage() const {
  const std::optional<SessionSnapshot> snapshot = selectedSessionSnapshot();
  if (!snapshot) return std::nullopt;
  const std::vector<StateSegmentRecord>& segments = interface.selectedSessionSegments.get();
  const DateInterval interval = AnalyticsBuilder::sessionInterval(snapshot->session, segments, live.now.get());
  const std::vector<AnalyticsBuilder::ActivitySlice> slices = AnalyticsBuilder::activitySlices(
      interval, interface.selectedSessionFrontmostAppEvents.get(), interface.selectedSessionBrowserDomainEvents.get());
  SessionUsageSnapshot usage;
  usage.session = snapshot->session;
  usage.appSources = AnalyticsBuilder::usageSources(false, segments, interval, slices);
  usage.websiteSources = AnalyticsBuilder::usageSources(true, segments, interval, slices);
  return usage;
}

// ---- reads for the core --------------------------------------------------------------------

std::vector<CameraEvent> SessionCoordinator::recentCameraEvents(const std::string& sessionID) {
  return store_->bucketEvents<CameraEventPayload>(BucketID::rawCamera, sessionID, false, kRecentCameraEventLimit);
}

std::vector<SessionSnapshot> SessionCoordinator::recentSessionSnapshots(
    const std::vector<FocusSessionRecord>& sessions,
    const std::map<std::string, std::vector<StateSegmentRecord>>& segmentsBySession,
    const std::map<std::string, std::vector<SessionLifecycleEventRecord>>& eventsBySession) const {
  std::vector<SessionSnapshot> snapshots;
  snapshots.reserve(sessions.size());
  for (const FocusSessionRecord& session : sessions) {
    const auto* segments = entryFor(segmentsBySession, session.id);
    const auto* events = entryFor(eventsBySession, session.id);
    snapshots.push_back(AnalyticsBuilder::buildSessionSnapshot(
        session, segments ? std::span<const StateSegmentRecord>(*segments) : std::span<const StateSegmentRecord>(),
        events ? std::span<const SessionLifecycleEventRecord>(*events) : std::span<const SessionLifecycleEventRecord>(),
        makeUuid));
  }
  return snapshots;
}

}  // namespace lanternmoss
