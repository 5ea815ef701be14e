// Every activity input reaches the coordinator here: mirrored into the live fields at once,
// and, while the session takes inputs, stored as a raw event and followed by the automatic
// resume check or the live evaluation. Failures end the input and go to the banner.

#include <algorithm>
#include <cmath>

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/LiveInputRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/ApplicationIdentity.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/SegmentTimelineChange.hpp"
#include "model/TextLimits.hpp"

namespace lanternmoss {

namespace {

// The session that takes inputs, if any.
std::optional<FocusSessionRecord> liveInputSession(const std::optional<FocusSessionRecord>& session) {
  if (!session || !isSessionLiveForInput(session->status, session->lastPauseReason)) return std::nullopt;
  return session;
}

// Titles are other programs' texts: a longer one is cut here, before it is shown or stored.
std::optional<std::string> boundedTitle(const std::optional<std::string>& title) {
  if (!title || title->size() <= TextLimit::title) return title;  // no more characters than bytes
  return prefixOfCharacters(*title, TextLimit::title);
}

}  // namespace

void SessionCoordinator::applyFrontmostAppSnapshot(const FrontmostAppSnapshot& received) {
  FrontmostAppSnapshot snapshot = received;
  snapshot.windowTitle = boundedTitle(received.windowTitle);
  if (snapshot.bundleID != kOwnApplicationBundleID)
    inputs.lastOtherFrontmostApp.set(
        FrontmostAppEventPayload{snapshot.bundleID, snapshot.appName, snapshot.processID, snapshot.windowTitle});
  inputs.liveFrontmostAppName.set(snapshot.appName);
  inputs.liveFrontmostAppBundleID.set(snapshot.bundleID);
  inputs.liveFrontmostWindowTitle.set(snapshot.windowTitle);

  const std::optional<FocusSessionRecord>& current = live.currentSession.get();
  // Our own window in front: the user is looking at the camera's readings, so they should be fresh.
  if (snapshot.bundleID == kOwnApplicationBundleID)
    cameraWatcher_->requestSampleIfStale(
        samplingInterval(current ? current->samplingMode : settings.samplingMode.get()));

  const std::optional<FocusSessionRecord> session = liveInputSession(current);
  if (!session) return;
  const Date previous = live.latestFrontmostAppEvent ? live.latestFrontmostAppEvent->timestamp : session->startedAt;
  // Never before the session began, nor before the application stored last.
  const Date at = latestDate(snapshot.observedAt, previous, session->startedAt);
  if (const std::optional<FrontmostAppEvent>& latest = live.latestFrontmostAppEvent;
      latest && latest->payload.bundleID == snapshot.bundleID && latest->payload.processID == snapshot.processID &&
      latest->payload.windowTitle == snapshot.windowTitle)
    return;
  live.now.set(std::max(live.now.get(), at));

  succeedsOrShowsFailure([&] {
    FrontmostAppEventPayload payload;
    payload.bundleID = snapshot.bundleID;
    payload.appName = snapshot.appName;
    payload.processID = snapshot.processID;
    payload.windowTitle = snapshot.windowTitle;
    live.latestFrontmostAppEvent = store_->appendEvent(BucketID::rawFrontmostApp, session->id, at, payload);
    takeStoredActivityEvent(live.latestFrontmostAppEvent, std::nullopt);
    recordBrowserContextForFrontmostBrowser();
    followUpStoredInput(*session);
  });
}

void SessionCoordinator::applyBrowserDomainEvent(const SafariBridge::DomainEvent& received) {
  SafariBridge::DomainEvent event = received;
  event.pageTitle = boundedTitle(received.pageTitle);
  const std::optional<std::string>& frontmost = inputs.liveFrontmostAppBundleID.get();
  const std::optional<std::string_view> expected = frontmost ? browserNameInFront(*frontmost) : std::nullopt;
  if (!expected || *expected != event.browser) {
    logger().notice("Ignored browser domain event from " +
                    std::string(SafariBridge::loggableBrowserName(event.browser)) +
                    " because the frontmost app did not match");
    return;
  }
  const Date receivedAt = clock_.now();
  inputs.liveBrowserName.set(event.browser);
  inputs.liveBrowserDomain.set(event.domain);
  inputs.liveBrowserURLScheme.set(event.urlScheme);
  inputs.liveBrowserPageTitle.set(event.pageTitle);
  inputs.lastBrowserExtensionMessageAt.set(receivedAt);
  logger().notice("Applied browser domain event from " + std::string(SafariBridge::loggableBrowserName(event.browser)) +
                  " seq " + std::to_string(event.sequence));
  trackFirstBrowserConnection(event.browser);

  const std::optional<FocusSessionRecord> session = liveInputSession(live.currentSession.get());
  if (!session) return;
  // The same page again, by whichever road, is stored once.
  if (const std::optional<BrowserDomainEvent>& latest = live.latestBrowserDomainEvent;
      latest && latest->payload.domain == event.domain && latest->payload.urlScheme == event.urlScheme &&
      latest->payload.browser == event.browser && latest->payload.pageTitle == event.pageTitle)
    return;

  succeedsOrShowsFailure([&] {
    BrowserDomainEventPayload payload;
    payload.browser = event.browser;
    payload.domain = event.domain;
    payload.urlScheme = event.urlScheme;
    payload.pageTitle = event.pageTitle;
    // Stamped on receipt: the sender's clock is not ours.
    live.latestBrowserDomainEvent = store_->appendEvent(BucketID::rawBrowserDomain, session->id, receivedAt, payload);
    takeStoredActivityEvent(std::nullopt, live.latestBrowserDomainEvent);
    live.now.set(std::max(live.now.get(), receivedAt));
    followUpStoredInput(*session);
  });
}

void SessionCoordinator::handleBridgeDomainEvent(const SafariBridge::DomainEvent& event) {
  postBridgeDomainEvent(weak_from_this(), mainLoop_, event);
}

void SessionCoordinator::handleBridgeError(const LocalBrowserBridgeServerError& error) {
  postBridgeError(weak_from_this(), mainLoop_, error);
}

void SessionCoordinator::postBridgeDomainEvent(const std::weak_ptr<SessionCoordinator>& coordinator, MainLoop& loop,
                                               const SafariBridge::DomainEvent& event) {
  loop.post([coordinator, event] {
    if (const auto strong = coordinator.lock()) strong->applyBrowserDomainEvent(event);
  });
}

void SessionCoordinator::postBridgeError(const std::weak_ptr<SessionCoordinator>& coordinator, MainLoop& loop,
                                         const LocalBrowserBridgeServerError& error) {
  loop.post([coordinator, error] {
    if (const auto strong = coordinator.lock()) strong->reportError(error);
  });
}

void SessionCoordinator::applyIdleSample(const IdleSnapshot& sample) {
  const Date sampledAt = clock_.now();
  inputs.liveIdleSeconds.set(sample.idleSeconds);
  inputs.liveIdleIsAFK.set(sample.afk);
  inputs.lastIdleSampleAt.set(sampledAt);

  const std::optional<FocusSessionRecord> session = liveInputSession(live.currentSession.get());
  if (!session) return;
  live.now.set(std::max(live.now.get(), sampledAt));
  const std::optional<IdleEvent> previous = live.latestIdleEvent;
  const bool changed = !previous || previous->payload.afk != sample.afk;
  // The engine always sees the newest idle time, stored or not.
  IdleEvent latest;
  latest.id = previous ? previous->id : 0;
  latest.sessionID = session->id;
  latest.timestamp = sampledAt;
  latest.payload.afk = sample.afk;
  latest.payload.idleSeconds = sample.idleSeconds;
  live.latestIdleEvent = latest;

  succeedsOrShowsFailure([&] {
    // Only a change of the away flag is stored and judged. A sample that changes nothing still
    // says the session went on as it was up to now: the newest segment reaches it, however long
    // nothing changes; a stretch of running time without a segment yet (a session taken up again
    // after a restart) is judged instead.
    if (!changed && continueNewestSegment(*session, sampledAt)) return;
    if (!changed) {
      followUpStoredInput(*session);
      return;
    }
    // The sample tells when the change happened, whenever it was taken: the user left when the
    // time without input reached the threshold, and came back at the last input. Not before the
    // running stretch, nor before the sample that said otherwise, nor after this one. Away
    // begins at the threshold's moment whatever opened after it (the segments since are judged
    // again with it); a return gives way only to the newest segment, so is not dated before it.
    const Date lastInput = sampledAt - static_cast<double>(sample.idleSeconds);
    Date changedAt = sample.afk ? lastInput + static_cast<double>(idleWatcher_->afkThresholdSeconds()) : lastInput;
    const std::optional<Date> stretchBegan = runningSince(session->id);
    changedAt = std::max(changedAt, stretchBegan.value_or(session->startedAt));
    if (previous && previous->sessionID == session->id) changedAt = std::max(changedAt, previous->timestamp);
    bool opensBeforeNewest = false;
    if (const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
        stretchBegan && !segments.empty() && segments.back().sessionID == session->id &&
        belongsToRunningStretch(segments.back().endedAt, stretchBegan)) {
      if (!sample.afk) changedAt = std::max(changedAt, segments.back().startedAt);
      opensBeforeNewest = changedAt < std::min(segments.back().startedAt, sampledAt);
    }
    changedAt = std::min(changedAt, sampledAt);
    // Stored at that moment, with the idle time it had then, so that the session's timeline
    // judged again from its stored inputs (a rule changed) finds the change where it happened.
    IdleEventPayload stored;
    stored.afk = sample.afk;
    stored.idleSeconds = static_cast<std::int64_t>(std::max(0.0, std::floor(changedAt - lastInput)));
    latest.id = store_->appendEvent(BucketID::rawIdle, session->id, changedAt, stored).id;
    if (opensBeforeNewest) rederiveSegmentsFrom(*session, changedAt);
    live.latestIdleEvent = latest;
    followUpStoredInput(*session, changedAt);
  });
}

bool SessionCoordinator::continueNewestSegment(const FocusSessionRecord& session, Date at) {
  const std::optional<Date> since = runningSince(session.id);
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  if (!since || segments.empty() || segments.back().sessionID != session.id ||
      !belongsToRunningStretch(segments.back().endedAt, since))
    return false;
  // The live copy takes what the store did, not what it would be expected to do: a stored end
  // that no longer reads is not grown, and neither then is the copy's.
  const std::optional<SegmentTimelineChange> change = store_->extendNewestSegment(session.id, at, *since);
  if (!change) return true;
  StateSegmentRecord grown = segments.back();
  grown.endedAt = change->newestEnd;
  updateCurrentSegments(grown, *change);
  refreshCurrentEventLog();
  refreshDashboardAfterEvaluation();
  return true;
}

void SessionCoordinator::applyFrontmostAppUnknown(Date at) {
  inputs.liveFrontmostAppName.set(std::nullopt);
  inputs.liveFrontmostAppBundleID.set(std::nullopt);
  inputs.liveFrontmostWindowTitle.set(std::nullopt);

  const std::optional<FocusSessionRecord> session = liveInputSession(live.currentSession.get());
  if (!session) return;
  // Nothing known to take back: no application stored yet, or its loss stored already.
  const std::optional<FrontmostAppEvent>& latest = live.latestFrontmostAppEvent;
  if (!latest || namesNoApplication(latest->payload)) return;
  const Date stamped = latestDate(at, latest->timestamp, session->startedAt);
  live.now.set(std::max(live.now.get(), stamped));

  succeedsOrShowsFailure([&] {
    live.latestFrontmostAppEvent =
        store_->appendEvent(BucketID::rawFrontmostApp, session->id, stamped, FrontmostAppEventPayload{});
    takeStoredActivityEvent(live.latestFrontmostAppEvent, std::nullopt);
    followUpStoredInput(*session);
  });
}

void SessionCoordinator::trackFirstBrowserConnection(std::string_view browserName) {
  std::optional<BucketStore::BrowserKind> kind;
  std::string_view kindText;
  if (browserName == "Safari") {
    kind = BucketStore::BrowserKind::safari;
    kindText = "safari";
  } else if (browserName == "Chrome") {
    kind = BucketStore::BrowserKind::chrome;
    kindText = "chrome";
  }
  if (!kind) return;
  PostHogTracking& analytics = *postHog_;
  analytics.setupIfNeeded();
  if (!analytics.isEnabled() || !analytics.didSetup()) return;
  try {
    if (store_->browserConnectedTrackedAt(*kind)) return;
    telemetry_->capture(TelemetryEventName::browserExtensionConnectedFirstTime,
                        {{TelemetryPropertyKey::browserKind, std::string(kindText)}});
    store_->setBrowserConnectedTrackedAt(live.now.get(), *kind);
  } catch (const std::exception& error) {
    reportError(error);
  }
}

}  // namespace lanternmoss
