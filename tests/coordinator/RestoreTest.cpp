#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

constexpr const char* kInactivityBanner =
    "The previous session ended because it was inactive for more than 3 hours. Start a new session to continue.";

// A session started in one run, and the next launch `age` seconds after its record last
// changed.
TEST(CoordinatorInactivity, ARunningSessionIsEndedAtLaunchOnlyStrictlyPastThreeHours) {
  struct Case {
    double age;
    bool paused;
    bool stopped;
  };
  for (const Case& c :
       {Case{10800, false, false}, Case{10801, false, true}, Case{10800.5, false, true}, Case{5 * 3600, true, false}}) {
    SCOPED_TRACE(std::to_string(c.age) + (c.paused ? " paused" : " running"));
    CoordinatorHarness harness;
    harness.launch();
    harness.start();
    if (c.paused) harness.coordinator().pauseSessionManually();
    const Date updated = harness.rows("SELECT updated_at FROM focus_sessions;").at(0).at("updated_at").get<double>();
    harness.quit();
    harness.clock().set(updated + c.age);

    SessionCoordinator& next = harness.launch();
    const Json row = harness.rows("SELECT status, ended_at FROM focus_sessions;").at(0);
    if (c.stopped) {
      EXPECT_EQ(row.at("status"), "stopped");
      EXPECT_EQ(row.at("ended_at").get<double>(), updated + 10800);
      EXPECT_EQ(harness.lifecycleRows().back(), "stop:inactive_timeout");
      EXPECT_FALSE(next.live.currentSession.get());
      EXPECT_EQ(next.interface.warningBanner.get(), kInactivityBanner);
      // The launch stop opens nothing: the window starts where it always does.
      EXPECT_EQ(next.interface.selectedDestination.get(), AppDestination::home);
    } else {
      EXPECT_EQ(row.at("status"), c.paused ? "paused" : "running");
      ASSERT_TRUE(next.live.currentSession.get());
      EXPECT_FALSE(next.interface.warningBanner.get());
    }
  }
}

TEST(CoordinatorInactivity, AnOldPausedSessionEndsWhenTheUserStartsOrResumes) {
  for (const bool startsAnother : {true, false}) {
    SCOPED_TRACE(startsAnother ? "start" : "resume");
    CoordinatorHarness harness;
    harness.launch();
    harness.start("First");
    harness.coordinator().pauseSessionManually();
    const Date paused = harness.clock().now();
    harness.quit();
    harness.clock().set(paused + 5 * 3600);
    SessionCoordinator& coordinator = harness.launch();
    ASSERT_TRUE(coordinator.live.currentSession.get());

    if (startsAnother)
      harness.start("Second");
    else
      coordinator.resumeSession();

    const Json first = harness.rows("SELECT status, ended_at FROM focus_sessions WHERE goal_text = 'First';").at(0);
    EXPECT_EQ(first.at("status"), "stopped");
    EXPECT_EQ(first.at("ended_at").get<double>(), paused + 10800);
    const std::vector<std::string> expected =
        startsAnother
            ? std::vector<std::string>{"start:manual", "pause:manual", "stop:inactive_timeout", "start:manual"}
            : std::vector<std::string>{"start:manual", "pause:manual", "stop:inactive_timeout"};
    EXPECT_EQ(harness.lifecycleRows(), expected);
    if (startsAnother) {
      ASSERT_TRUE(coordinator.live.currentSession.get());
      EXPECT_EQ(coordinator.live.currentSession.get()->goalText, "Second");
      EXPECT_FALSE(coordinator.interface.warningBanner.get());  // the new start clears it
    } else {
      EXPECT_FALSE(coordinator.live.currentSession.get());
      EXPECT_EQ(coordinator.interface.warningBanner.get(), kInactivityBanner);
    }
  }
}

// Nobody at the desk from the start on: the away time is recorded as it passes, but it is no
// activity, and the session ends three hours after its last; the away time after that end is
// none of the session's.
TEST(CoordinatorInactivity, ARunningSessionOutlivingTheTimeoutWhileOpenEndsAtTheNextStart) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.idleTime().set(600);
  harness.start("First");
  const Date started = harness.clock().now();
  harness.loop().advance(10900);  // nothing touched the record all that time
  harness.start("Second");
  EXPECT_EQ(harness.rows("SELECT ended_at FROM focus_sessions WHERE goal_text = 'First';").at(0).at("ended_at"),
            started + 10800);
  const Json last = harness
                        .rows(
                            "SELECT s.state, MAX(s.ended_at) AS ended_at FROM state_segments s JOIN focus_sessions "
                            "f ON f.id = s.session_id WHERE f.goal_text = 'First';")
                        .at(0);
  EXPECT_EQ(last.at("state"), "away");
  EXPECT_EQ(last.at("ended_at").get<double>(), started + 10800);
  EXPECT_EQ(coordinator.live.currentSession.get()->goalText, "Second");
}

// A session whose process died five hours into it: segment writes never touch the session
// row, so its updated_at is still the start while its segments run on to the fifth hour.
TEST(CoordinatorInactivity, ASessionCutOffAfterHoursOfSegmentsIsMeasuredFromItsLastSegment) {
  constexpr double kHour = 3600;
  const struct {
    double afterLastSegment;
    bool stopped;
  } cases[] = {{4 * kHour, true}, {kHour, false}, {10800, false}, {10801, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.afterLastSegment);
    CoordinatorHarness harness;
    harness.launch();
    harness.start();
    const Json session = harness.rows("SELECT id, started_at FROM focus_sessions;").at(0);
    const std::string id = session.at("id").get<std::string>();
    const Date started = session.at("started_at").get<double>();
    harness.quit();
    const Date lastSegmentEnd = started + 5 * kHour;
    sqlite3Tool(harness.databasePath(),
                fmt::format("DELETE FROM state_segments;"
                            "INSERT INTO state_segments (session_id, state, started_at, ended_at, reason, "
                            "payload_json, created_at) VALUES "
                            "('{0}', 'focused', {1}, {2}, 'rule_productive', '{{}}', {1}),"
                            "('{0}', 'digital_distraction', {2}, {3}, 'distracting_domain', '{{}}', {2}),"
                            "('{0}', 'focused', {3}, {4}, 'rule_productive', '{{}}', {3});",
                            id, started, started + 2 * kHour, started + 3 * kHour, lastSegmentEnd));
    harness.clock().set(lastSegmentEnd + c.afterLastSegment);

    SessionCoordinator& next = harness.launch();
    const Json row = harness.rows("SELECT status, ended_at FROM focus_sessions;").at(0);
    if (!c.stopped) {
      EXPECT_EQ(row.at("status"), "running");
      EXPECT_TRUE(next.live.currentSession.get());
      continue;
    }
    EXPECT_EQ(row.at("status"), "stopped");
    EXPECT_EQ(row.at("ended_at").get<double>(), lastSegmentEnd + 10800);
    EXPECT_EQ(harness.lifecycleRows().back(), "stop:inactive_timeout");
    // The summary covers the whole recorded session and the grace period after it.
    const TelemetryPayload completed = harness.lastCapture("session_completed");
    EXPECT_EQ(completed.at("session_duration_seconds"), 8 * kHour);
    EXPECT_EQ(completed.at("focus_seconds"), 4 * kHour);
    EXPECT_EQ(completed.at("distraction_seconds"), kHour);
  }
}

// What the first run leaves in the store, a second run on the same file shows again.
TEST(CoordinatorRestore, ASecondLaunchRestoresTheSessionItsSegmentsAndTheSelection) {
  CoordinatorHarness harness;
  SessionCoordinator& first = harness.launch();
  first.confirmSessionStartPrompt("Essay", std::nullopt, std::nullopt, FocusSessionMode::screenFocus, "home");
  const std::string id = first.live.currentSession.get()->id;
  // Segments as the live evaluation records them.
  BucketStore& store = first.store();
  const Date t0 = harness.clock().now();
  store.recordDerivedState(id, SessionState::focused, "productive_app", {}, t0 + 30);
  store.recordDerivedState(id, SessionState::digitalDistraction, "distracting_domain", {}, t0 + 90);
  store.recordDerivedState(id, SessionState::focused, "productive_app", {}, t0 + 150);
  store.appendEvent(BucketID::rawFrontmostApp, id, t0 + 20,
                    FrontmostAppEventPayload{"com.apple.TextEdit", "TextEdit", 42, "Essay.txt"});
  // The clock alone moves: no sample of the session's own comes between the seeded segments.
  harness.clock().advance(200);
  first.handleScreenInactive();
  harness.loop().advance(60);
  first.resumeSession();

  const FocusSessionRecord session = *first.live.currentSession.get();
  const std::vector<StateSegmentRecord> segments = first.live.currentSegments.get();
  const SessionBreakdown breakdown = first.live.currentBreakdown.get();
  const std::vector<SessionEventLogEntry> log = first.live.currentEventLog.get();
  // The start and the resume each recorded their moment around the three seeded segments, the
  // last of which the pause brought to its own time.
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(first.interface.selectedSessionID.get(), id);
  EXPECT_EQ(first.interface.selectedSessionSegments.get(), segments);
  ASSERT_EQ(first.interface.selectedSessionFrontmostAppEvents.get().size(), 1u);
  harness.quit();

  harness.loop().advance(5);
  SessionCoordinator& second = harness.launch();
  EXPECT_EQ(second.live.currentSession.get(), session);
  // What the first run left, and the moment the second took the session up again, which opens a
  // segment of its own: the five seconds between are none of the session's.
  std::vector<StateSegmentRecord> restored = second.live.currentSegments.get();
  ASSERT_EQ(restored.size(), segments.size() + 1);
  EXPECT_EQ(restored.back().startedAt, harness.clock().now());
  EXPECT_EQ(restored.back().endedAt, harness.clock().now());
  EXPECT_EQ(second.interface.selectedSessionSegments.get(), restored);
  restored.pop_back();
  EXPECT_EQ(restored, segments);
  EXPECT_EQ(second.live.currentBreakdown.get(), breakdown);
  EXPECT_EQ(second.interface.selectedSessionID.get(), id);
  EXPECT_EQ(second.interface.selectedSessionFrontmostAppEvents.get().size(), 1u);
  ASSERT_TRUE(second.live.latestFrontmostAppEvent);
  EXPECT_EQ(second.live.latestFrontmostAppEvent->payload.windowTitle, "Essay.txt");
  ASSERT_EQ(second.live.currentEventLog.get().size(), log.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(second.live.currentEventLog.get()[i].label, log[i].label);
    EXPECT_EQ(second.live.currentEventLog.get()[i].timestamp, log[i].timestamp);
  }
  EXPECT_EQ(breakdown.focused, 60 + 50);  // the last focused one ended at the pause
  EXPECT_EQ(breakdown.digital, 60);
  ASSERT_EQ(second.history.recentSessions.get().size(), 1u);
  EXPECT_EQ(second.history.recentSessions.get()[0].session, session);
}

TEST(CoordinatorRestore, WithoutAnUnfinishedSessionTheLiveFieldsAreCleared) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const std::string id = coordinator.live.currentSession.get()->id;
  coordinator.store().recordDerivedState(id, SessionState::focused, "productive_app", {}, harness.clock().now() + 5);
  coordinator.store().recordDerivedState(id, SessionState::focused, "productive_app", {}, harness.clock().now() + 65);
  coordinator.store().appendEvent(BucketID::rawIdle, id, harness.clock().now(), IdleEventPayload{false, 3});
  coordinator.reloadFromStore();
  ASSERT_TRUE(coordinator.live.latestIdleEvent);
  PhonePolicySnapshot seen;
  seen.phase = PhonePolicyPhase::confirmed;
  coordinator.inputs.livePhonePolicy.set(seen);

  // The session is ended behind the coordinator's back; the reload shows the store as it is.
  coordinator.store().stopSession(id, "manual", harness.clock().now() + 70);
  coordinator.reloadFromStore();
  EXPECT_FALSE(coordinator.live.currentSession.get());
  EXPECT_TRUE(coordinator.live.currentSegments.get().empty());
  EXPECT_EQ(coordinator.live.currentBreakdown.get(), SessionBreakdown{});
  EXPECT_TRUE(coordinator.live.currentEventLog.get().empty());
  EXPECT_TRUE(coordinator.live.currentSessionLifecycleEvents.empty());
  EXPECT_FALSE(coordinator.live.latestIdleEvent);
  EXPECT_EQ(coordinator.inputs.livePhonePolicy.get(), PhonePolicySnapshot::initial());
  // The stopped session is still selected: it is among the recent ones.
  EXPECT_EQ(coordinator.interface.selectedSessionID.get(), id);
  // The start's own moment and the seeded focused stretch.
  EXPECT_EQ(coordinator.interface.selectedSessionSegments.get().size(), 2u);
  ASSERT_TRUE(coordinator.history.bestSessionSnapshot.get());
  EXPECT_EQ(coordinator.history.bestSessionSnapshot.get()->session.id, id);
}

// Runs the loop until the records read after launch have arrived.
void waitForSessionRecords(CoordinatorHarness& harness) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!harness.coordinator().history.sessionRecordsKnown.get()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the records never arrived";
    if (harness.loop().drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(CoordinatorRestore, TheRecordsArriveAfterLaunchAndEqualAFullRead) {
  CoordinatorHarness harness;
  SessionCoordinator& first = harness.launch();
  // Three stopped sessions, each the holder of one record: the most focus, one clean stretch,
  // the most distraction.
  struct Stretch {
    SessionState state;
    const char* reason;
    double seconds;
  };
  const std::vector<std::vector<Stretch>> sessions = {
      {{SessionState::focused, "productive_app", 1200}, {SessionState::digitalDistraction, "distracting_domain", 60}},
      {{SessionState::focused, "productive_app", 900}},
      {{SessionState::focused, "productive_app", 300}, {SessionState::digitalDistraction, "distracting_domain", 600}}};
  for (const std::vector<Stretch>& stretches : sessions) {
    harness.start();
    const std::string id = first.live.currentSession.get()->id;
    Date at = harness.clock().now();
    for (const Stretch& stretch : stretches) {
      first.store().recordDerivedState(id, stretch.state, stretch.reason, {}, at + 1);
      at += stretch.seconds;
      first.store().recordDerivedState(id, stretch.state, stretch.reason, {}, at);
    }
    harness.clock().set(at + 1);
    first.stopSessionManually();
    harness.loop().advance(60);
  }
  harness.quit();

  SessionCoordinator& next = harness.launch();
  // Not known yet, so no screen may take the missing records for none.
  EXPECT_FALSE(next.history.sessionRecordsKnown.get());
  EXPECT_FALSE(next.history.bestSessionSnapshot.get());
  waitForSessionRecords(harness);
  const std::optional<SessionSnapshot> best = next.history.bestSessionSnapshot.get();
  const std::optional<SessionSnapshot> longest = next.history.longestUninterruptedSessionSnapshot.get();
  const std::optional<SessionSnapshot> worst = next.history.worstSessionSnapshot.get();
  ASSERT_TRUE(best && longest && worst);

  next.reloadFromStore();
  EXPECT_EQ(next.history.bestSessionSnapshot.get(), best);
  EXPECT_EQ(next.history.longestUninterruptedSessionSnapshot.get(), longest);
  EXPECT_EQ(next.history.worstSessionSnapshot.get(), worst);
  EXPECT_TRUE(next.history.sessionRecordsKnown.get());
}

TEST(CoordinatorRestore, TheRecordsReadWaitsForTheFirstFrameUnlessAReloadReadsThemFirst) {
  CoordinatorHarness harness;
  SessionCoordinator& first = harness.launch();
  harness.start();
  const std::string id = first.live.currentSession.get()->id;
  first.store().recordDerivedState(id, SessionState::focused, "productive_app", {}, harness.clock().now() + 1);
  first.store().recordDerivedState(id, SessionState::focused, "productive_app", {}, harness.clock().now() + 600);
  harness.clock().set(harness.clock().now() + 601);
  first.stopSessionManually();
  harness.quit();

  std::vector<std::function<void()>> waiting;
  const auto launchHoldingTheFrame = [&] {
    SessionCoordinatorDependencies dependencies = harness.dependencies();
    dependencies.afterFirstFrame = [&waiting](std::function<void()> task) { waiting.push_back(std::move(task)); };
    return std::ref(harness.launch(std::move(dependencies)));
  };
  // What the first frame releases: the records' read, and the period reader's connections.
  const auto drawFirstFrame = [&waiting] {
    for (const std::function<void()>& task : std::exchange(waiting, {})) task();
  };
  SessionCoordinator& next = launchHoldingTheFrame();
  ASSERT_FALSE(waiting.empty());
  // Nothing is read before the frame, however long the loop runs.
  for (int turn = 0; turn < 20; ++turn) {
    harness.loop().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(next.history.sessionRecordsKnown.get());
  drawFirstFrame();
  waitForSessionRecords(harness);
  ASSERT_TRUE(next.history.bestSessionSnapshot.get());
  EXPECT_EQ(next.history.bestSessionSnapshot.get()->session.id, id);

  // A start, stop or reload before the frame reads the records at once; the waiting read then
  // has nothing to do and changes nothing.
  harness.quit();
  waiting.clear();
  SessionCoordinator& third = launchHoldingTheFrame();
  third.reloadFromStore();
  ASSERT_TRUE(third.history.sessionRecordsKnown.get());
  const std::optional<SessionSnapshot> best = third.history.bestSessionSnapshot.get();
  ASSERT_FALSE(waiting.empty());
  drawFirstFrame();
  for (int turn = 0; turn < 20; ++turn) {
    harness.loop().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(third.history.sessionRecordsKnown.get());
  EXPECT_EQ(third.history.bestSessionSnapshot.get(), best);
}

TEST(CoordinatorRestore, WithoutAStoppedSessionTheRecordsAreKnownToBeNoneAtLaunch) {
  CoordinatorHarness harness;
  harness.launch();
  harness.start();
  harness.quit();
  SessionCoordinator& next = harness.launch();
  EXPECT_TRUE(next.history.sessionRecordsKnown.get());
  EXPECT_FALSE(next.history.bestSessionSnapshot.get());
  EXPECT_FALSE(next.history.worstSessionSnapshot.get());
}

TEST(CoordinatorRestore, ASelectedSessionThatDroppedOutOfTheRecentOnesGivesWayToTheCurrentOne) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Oldest");
  const std::string oldest = coordinator.live.currentSession.get()->id;
  coordinator.stopSessionManually();
  EXPECT_EQ(coordinator.interface.selectedSessionID.get(), oldest);
  for (int i = 0; i < 20; ++i) {
    harness.loop().advance(60);
    harness.start("Later " + std::to_string(i));
    coordinator.stopSessionManually();
  }
  coordinator.selectSession(oldest);
  harness.loop().advance(60);
  harness.start("Current");
  EXPECT_EQ(coordinator.history.recentSessions.get().size(), 20u);
  EXPECT_EQ(coordinator.history.recentSessions.get().front().session.goalText, "Current");
  EXPECT_EQ(coordinator.interface.selectedSessionID.get(), coordinator.live.currentSession.get()->id);
  coordinator.stopSessionManually();
  coordinator.selectSession(oldest);
  coordinator.reloadFromStore();
  EXPECT_EQ(coordinator.interface.selectedSessionID.get(), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss::test
