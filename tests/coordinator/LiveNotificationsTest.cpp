// Live notifications through the real coordinator: the watchers' inputs are evaluated, the
// notices go to a recording notification center, and the quick actions come back from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coordinator/LiveNotifications.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

using Authorization = UserNotificationAuthorizationStatus;

StateEngineDecision decisionOf(SessionState state, std::string reason, bool autoPause = false) {
  StateEngineDecision decision;
  decision.state = state;
  decision.reason = std::move(reason);
  decision.shouldAutoPause = autoPause;
  return decision;
}

StateSegmentRecord segmentWithID(std::int64_t id) {
  StateSegmentRecord segment;
  segment.id = id;
  return segment;
}

// A harness whose desktop answers the permission question as given, launched and with a
// camera-less session running.
struct Notices {
  explicit Notices(Authorization status = Authorization::authorized, bool withSentry = false) {
    harness.userNotifications().status = status;
    if (withSentry) {
      harness.policy.sentryEnabled = true;
      harness.telemetryConfiguration.sentryDSN = "https://public@crash.example/42";
    }
    coordinator = &harness.launch();
    harness.loop().drain();  // the permission read of the launch
    harness.start();
    harness.loop().drain();
  }

  SessionCoordinator& c() { return *coordinator; }
  RecordingUserNotificationCenter& center() { return harness.userNotifications(); }
  const std::vector<UserNotificationRequest>& added() { return center().added; }
  std::string sessionID() { return c().live.currentSession.get()->id; }
  std::int64_t lastSegmentID() { return c().live.currentSegments.get().back().id; }

  // The user brings an application to the front, a few seconds later.
  void front(const std::string& bundleID, const std::string& name) {
    harness.clock().advance(2);
    c().applyFrontmostAppSnapshot({bundleID, name, 7, std::nullopt, harness.clock().now()});
    harness.loop().drain();
  }
  void page(const std::string& domain, std::int64_t sequence) {
    harness.clock().advance(2);
    c().applyBrowserDomainEvent({"Safari", domain, "https", std::nullopt, std::nullopt, 0, sequence});
    harness.loop().drain();
  }
  // Every second, as the tick would.
  void wait(int seconds) { harness.loop().advance(seconds); }
  std::size_t captures(std::string_view event) {
    const std::vector<std::string> events = harness.capturedEvents();
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
  }
  std::size_t logLines(const std::string& text) const {
    const std::vector<std::string> lines = harness.log().lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  std::vector<HttpRequest> crashReports() {
    std::vector<HttpRequest> out;
    for (const HttpRequest& request : harness.transport().requests())
      if (request.url.find("/envelope/") != std::string::npos) out.push_back(request);
    return out;
  }

  CoordinatorHarness harness;
  SessionCoordinator* coordinator = nullptr;
};

TEST(LiveNotifications, ADistractingAppIsNamedWithItsQuickActionsAndCounted) {
  Notices n;
  EXPECT_EQ(n.center().categories, (std::vector<UserNotificationCategory>{
                                       {"LIVE_DISTRACTING_CLASSIFICATION",
                                        {{"mark_productive", "Mark Productive"}, {"mark_neutral", "Mark Neutral"}}}}));
  n.front("com.hnc.Discord", "Discord");
  ASSERT_EQ(n.added().size(), 1u);
  const UserNotificationRequest& notice = n.added().back();
  EXPECT_EQ(notice.identifier, n.sessionID() + ":distracting:" + std::to_string(n.lastSegmentID()));
  EXPECT_EQ(notice.content.title, "Distracting app or site");
  EXPECT_EQ(notice.content.body,
            "A distracting app or site is active. Switch back to your intended work to keep focus time moving.");
  EXPECT_EQ(notice.content.subtitle, "Discord");
  EXPECT_EQ(notice.content.categoryIdentifier, "LIVE_DISTRACTING_CLASSIFICATION");
  EXPECT_TRUE(notice.content.playsDefaultSound);
  EXPECT_EQ(notice.content.userInfo, (std::map<std::string, std::string>{{"rule_target_kind", "bundle_id"},
                                                                         {"rule_target_match_value", "com.hnc.Discord"},
                                                                         {"rule_target_display_label", "Discord"}}));
  const TelemetryPayload delivered = n.harness.lastCapture("notification_delivered");
  EXPECT_EQ(delivered.at("notification_type"), Json("distracting"));
  EXPECT_EQ(delivered.at("session_origin"), Json("manual"));
  EXPECT_EQ(n.logLines("Scheduling local notification: " + notice.identifier), 1u);
  EXPECT_EQ(n.logLines("Scheduled local notification: " + notice.identifier), 1u);
}

TEST(LiveNotifications, MarkNeutralFromTheNoticeStoresARuleForThatSiteAndATapChangesNothing) {
  Notices n;
  n.front("com.apple.Safari", "Safari");
  n.page("youtube.com", 1);
  ASSERT_FALSE(n.added().empty());
  const UserNotificationRequest notice = n.added().back();
  ASSERT_EQ(notice.content.categoryIdentifier, "LIVE_DISTRACTING_CLASSIFICATION");
  EXPECT_EQ(notice.content.userInfo.at("rule_target_kind"), "domain");
  EXPECT_EQ(notice.content.userInfo.at("rule_target_match_value"), "youtube.com");

  const auto neutralRules = [&] {
    return n.harness
        .rows("SELECT COUNT(*) AS n FROM rules WHERE match_value = 'youtube.com' AND classification = 'neutral';")
        .at(0)
        .at("n")
        .get<int>();
  };
  const std::optional<std::string> bannerBefore = n.c().interface.warningBanner.get();
  n.center().respond(
      {std::string(UserNotificationResponse::kDefaultActionIdentifier), notice.identifier, notice.content.userInfo});
  n.harness.loop().drain();
  EXPECT_EQ(neutralRules(), 0);
  EXPECT_EQ(n.c().interface.warningBanner.get(), bannerBefore);

  n.center().respond({"mark_neutral", notice.identifier, notice.content.userInfo});
  n.harness.loop().drain();
  EXPECT_EQ(neutralRules(), 1);
  EXPECT_EQ(n.c().interface.warningBanner.get(), "Marked youtube.com as Neutral.");

  // A notice whose user info lost its target says so.
  n.center().respond({"mark_productive", notice.identifier, {{"rule_target_kind", "domain"}}});
  n.harness.loop().drain();
  EXPECT_EQ(n.c().interface.warningBanner.get(), "No supported app or site was attached to that notification.");
}

TEST(LiveNotifications, ASecondKindWithinTheCooldownWaitsForTheTickAndTheSameSegmentIsNeverRepeated) {
  Notices n;
  n.front("com.hnc.Discord", "Discord");
  ASSERT_EQ(n.added().size(), 1u);
  const Date first = n.harness.clock().now();

  n.harness.idleTime().set(600);
  n.wait(3);  // the idle watcher's next sample: away
  ASSERT_EQ(n.c().live.currentSegments.get().back().reason, "idle_afk");
  EXPECT_EQ(n.added().size(), 1u);
  ASSERT_TRUE(n.c().liveNotifications().pendingLiveNotification);
  while (n.harness.clock().now() < first + 89) n.wait(1);
  EXPECT_EQ(n.added().size(), 1u);
  while (n.harness.clock().now() < first + 90) n.wait(1);
  ASSERT_EQ(n.added().size(), 2u);
  EXPECT_EQ(n.added().back().content.title, "Away from desk");
  EXPECT_EQ(n.added().back().content.body, "Lanternmoss cannot confirm desk presence right now.");
  EXPECT_FALSE(n.added().back().content.categoryIdentifier);
  EXPECT_TRUE(n.added().back().content.userInfo.empty());
  EXPECT_EQ(n.captures("notification_delivered"), 2u);

  // The same segment and kind again, long after the cool-down: nothing.
  n.wait(200);
  EXPECT_EQ(n.added().size(), 2u);
}

TEST(LiveNotifications, BackToWorkDropsTheHeldNotice) {
  Notices n;
  n.front("com.hnc.Discord", "Discord");
  n.harness.idleTime().set(600);
  n.wait(3);
  ASSERT_TRUE(n.c().liveNotifications().pendingLiveNotification);
  n.harness.idleTime().set(0);
  n.front("com.editor.Code", "Code");  // back to work: a new segment
  n.wait(120);
  EXPECT_EQ(n.added().size(), 1u);
  EXPECT_FALSE(n.c().liveNotifications().pendingLiveNotification);
}

TEST(LiveNotifications, TheTickDropsANoticeHeldForASegmentThatIsNotTheLast) {
  // As after a rebuilt timeline: the notice must not be posted for another segment.
  Notices n;
  n.front("com.hnc.Discord", "Discord");
  ASSERT_EQ(n.added().size(), 1u);
  n.c().liveNotifications().scheduleLiveNotification(decisionOf(SessionState::away, "idle_afk"), n.sessionID(),
                                                     segmentWithID(n.lastSegmentID() + 100));
  ASSERT_TRUE(n.c().liveNotifications().pendingLiveNotification);
  n.wait(120);
  EXPECT_EQ(n.added().size(), 1u);
  EXPECT_FALSE(n.c().liveNotifications().pendingLiveNotification);
}

TEST(LiveNotifications, ANewSessionsFirstNoticeIsNotHeldByTheLastSessions) {
  Notices n;
  n.front("com.hnc.Discord", "Discord");
  ASSERT_EQ(n.added().size(), 1u);
  n.c().stopSessionManually();
  n.harness.start();
  n.front("com.editor.Code", "Code");
  n.front("com.hnc.Discord", "Discord");
  ASSERT_EQ(n.added().size(), 2u);
  EXPECT_EQ(n.added().back().identifier.rfind(n.sessionID() + ":distracting:", 0), 0u);
}

TEST(LiveNotifications, BackToFocusedWorkLetsTheSameSegmentNoticeComeAgain) {
  // A decision without a kind clears the last key only when it is focused or unknown; it is
  // the key, not the cool-down, that would stop a repeat of the same segment.
  Notices n;
  const std::string session = n.sessionID();
  const StateSegmentRecord segment = segmentWithID(77);
  const StateEngineDecision distracting = decisionOf(SessionState::digitalDistraction, "distracting_domain");
  const StateEngineDecision neutral = decisionOf(SessionState::neutral, "strict_requires_productive_match");
  const StateEngineDecision focused = decisionOf(SessionState::focused, "productive_app");

  n.c().liveNotifications().scheduleLiveNotification(distracting, session, segment);
  n.harness.clock().advance(100);
  n.harness.loop().advance(1);
  const std::size_t posted = n.added().size();
  n.c().liveNotifications().scheduleLiveNotification(neutral, session, segment);
  n.c().liveNotifications().scheduleLiveNotification(distracting, session, segment);
  EXPECT_EQ(n.added().size(), posted);
  n.c().liveNotifications().scheduleLiveNotification(focused, session, segment);
  n.c().liveNotifications().scheduleLiveNotification(distracting, session, segment);
  n.harness.loop().drain();
  EXPECT_EQ(n.added().size(), posted + 1);
}

TEST(LiveNotifications, AnAutomaticPauseIsTitledSoAndNeverWaits) {
  Notices n;
  n.front("com.hnc.Discord", "Discord");
  const std::size_t posted = n.added().size();
  n.c().liveNotifications().scheduleLiveNotification(
      decisionOf(SessionState::phoneDistraction, "auto_pause_phone_visible", true), n.sessionID(),
      segmentWithID(n.lastSegmentID() + 1));
  n.harness.loop().drain();
  ASSERT_EQ(n.added().size(), posted + 1);
  EXPECT_EQ(n.added().back().content.title, "Session auto-paused");
}

TEST(LiveNotifications, WithTheSwitchOffNothingIsPostedOrHeld) {
  Notices n(Authorization::notDetermined);
  n.c().settings.liveNotificationsEnabled.set(false);
  n.front("com.hnc.Discord", "Discord");
  n.wait(5);
  EXPECT_TRUE(n.added().empty());
  EXPECT_FALSE(n.c().liveNotifications().pendingLiveNotification);
}

TEST(LiveNotifications, AFailedRequestIsReportedOnceAndItsKeyIsNotTriedAgain) {
  Notices n(Authorization::authorized, true);
  n.center().addError = "The notification service went away";
  const std::size_t reportsBefore = n.crashReports().size();
  n.front("com.hnc.Discord", "Discord");
  n.wait(120);
  EXPECT_EQ(n.added().size(), 1u);
  const std::vector<HttpRequest> reports = n.crashReports();
  ASSERT_EQ(reports.size(), reportsBefore + 1);
  EXPECT_NE(reports.back().body.find("The notification service went away"), std::string::npos);
  EXPECT_NE(reports.back().body.find("\"tags\":{\"component\":\"notifications\"}"), std::string::npos);
  EXPECT_EQ(n.logLines("Scheduled local notification"), 0u);
}

// ---- permission --------------------------------------------------------------------------

TEST(NotificationPermission, TheDesktopsAnswerBecomesTheStateByTable) {
  struct Case {
    Authorization status;
    NotificationPermissionState state;
    const char* telemetry;
  };
  const std::vector<Case> cases{
      {Authorization::notDetermined, NotificationPermissionState::notDetermined, nullptr},
      {Authorization::denied, NotificationPermissionState::denied, "denied"},
      {Authorization::authorized, NotificationPermissionState::authorized, "granted"},
      {Authorization::provisional, NotificationPermissionState::provisional, "provisional"},
      {Authorization::ephemeral, NotificationPermissionState::provisional, "provisional"},
      {Authorization::unavailable, NotificationPermissionState::unsupported, "unsupported"},
  };
  for (const Case& c : cases) {
    CoordinatorHarness harness;
    harness.userNotifications().status = c.status;
    SessionCoordinator& coordinator = harness.launch();
    EXPECT_EQ(coordinator.notifications.notificationPermissionState.get(), NotificationPermissionState::notDetermined);
    const std::optional<NotificationStatusFacts> launchStatus = coordinator.notifications.notificationStatusFacts.get();
    harness.loop().drain();
    EXPECT_EQ(coordinator.notifications.notificationPermissionState.get(), c.state);
    EXPECT_NE(coordinator.notifications.notificationStatusFacts.get(), launchStatus);  // the status line follows
    EXPECT_EQ(harness.userNotifications().requests, 0);                                // a launch only reads
    const std::vector<std::string> events = harness.capturedEvents();
    const auto resolved = std::count(events.begin(), events.end(), "permission_status_resolved");
    if (c.telemetry == nullptr) {
      EXPECT_EQ(resolved, 0);
      continue;
    }
    EXPECT_EQ(resolved, 1);
    const TelemetryPayload payload = harness.lastCapture("permission_status_resolved");
    EXPECT_EQ(payload.at("permission_kind"), Json("notifications"));
    EXPECT_EQ(payload.at("permission_status"), Json(c.telemetry));
    // The same answer again: only the log line.
    coordinator.liveNotifications().refreshNotificationAuthorization();
    harness.loop().drain();
    const std::vector<std::string> later = harness.capturedEvents();
    EXPECT_EQ(std::count(later.begin(), later.end(), "permission_status_resolved"), 1);
  }
}

TEST(NotificationPermission, AHeldNoticeIsDeliveredOnceAllowedAndDroppedOnceRefused) {
  for (const Authorization answer :
       {Authorization::authorized, Authorization::ephemeral, Authorization::denied, Authorization::unavailable}) {
    Notices n(Authorization::notDetermined);
    n.center().statusAfterRequest = answer;
    n.front("com.hnc.Discord", "Discord");
    ASSERT_TRUE(n.c().liveNotifications().pendingLiveNotification);
    EXPECT_TRUE(n.added().empty());
    n.c().liveNotifications().requestNotificationAuthorization();
    n.harness.loop().drain();
    const bool allowed = answer == Authorization::authorized || answer == Authorization::ephemeral;
    EXPECT_EQ(n.added().size(), allowed ? 1u : 0u) << static_cast<int>(answer);
    EXPECT_FALSE(n.c().liveNotifications().pendingLiveNotification);
    EXPECT_GE(n.logLines("Notification authorization updated: "), 1u);
  }
}

TEST(NotificationPermission, OnlyAnUndecidedPermissionIsAskedForAndAStartAsksWhenNoticesAreOn) {
  {
    Notices n(Authorization::notDetermined);  // the start asked
    EXPECT_EQ(n.center().requests, 1);
  }
  {
    Notices n(Authorization::denied);
    EXPECT_EQ(n.center().requests, 0);
    EXPECT_EQ(n.c().notifications.notificationPermissionState.get(), NotificationPermissionState::denied);
    n.front("com.hnc.Discord", "Discord");
    EXPECT_FALSE(n.c().liveNotifications().pendingLiveNotification);
  }
  {
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    coordinator.settings.liveNotificationsEnabled.set(false);
    harness.start();
    harness.loop().drain();
    EXPECT_EQ(harness.userNotifications().requests, 0);
  }
}

TEST(NotificationPermission, WithoutANotificationCenterNoticesAreUnsupported) {
  CoordinatorHarness harness;
  harness.userNotificationCenter = nullptr;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  harness.loop().drain();
  EXPECT_EQ(coordinator.notifications.notificationPermissionState.get(), NotificationPermissionState::unsupported);
  harness.clock().advance(2);
  coordinator.applyFrontmostAppSnapshot({"com.hnc.Discord", "Discord", 7, std::nullopt, harness.clock().now()});
  harness.loop().advance(2);
  EXPECT_FALSE(coordinator.liveNotifications().pendingLiveNotification);
}

TEST(NotificationPermission, AFailedRequestIsReportedWithoutTagsAndTheStateFollowsTheDesktop) {
  Notices n(Authorization::notDetermined, true);
  n.center().requestError = "No permission dialog";
  n.center().statusAfterRequest = Authorization::provisional;
  const std::size_t reportsBefore = n.crashReports().size();
  n.c().liveNotifications().requestNotificationAuthorization();
  n.harness.loop().drain();
  const std::vector<HttpRequest> reports = n.crashReports();
  ASSERT_EQ(reports.size(), reportsBefore + 1);
  EXPECT_NE(reports.back().body.find("No permission dialog"), std::string::npos);
  EXPECT_NE(reports.back().body.find("\"tags\":{}"), std::string::npos);
  EXPECT_EQ(n.c().notifications.notificationPermissionState.get(), NotificationPermissionState::provisional);
}

}  // namespace
}  // namespace lanternmoss::test
