#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "coordinator/ChallengeDisplayName.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/RecordOrder.hpp"
#include "coordinator/SessionCompletedSummary.hpp"
#include "platform/UserDefaults.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

using Reason = std::optional<std::string>;

FocusSessionRecord sessionWith(SessionStatus status, Reason pauseReason = std::nullopt, Date updatedAt = 0) {
  FocusSessionRecord session;
  session.id = "S";
  session.status = status;
  session.lastPauseReason = std::move(pauseReason);
  session.updatedAt = updatedAt;
  return session;
}

TEST(LifecycleRules, ASessionTakesInputsWhileRunningOrPausedAutomatically) {
  struct Case {
    SessionStatus status;
    Reason reason;
    bool live;
  };
  const std::vector<Case> cases = {
      {SessionStatus::running, std::nullopt, true},
      {SessionStatus::running, "manual", true},  // a stale reason on a running record does not matter
      {SessionStatus::paused, "auto_pause_phone_visible", true},
      {SessionStatus::paused, "auto_pause_person_missing", true},
      {SessionStatus::paused, "auto_pause_", true},
      {SessionStatus::paused, "manual", false},
      {SessionStatus::paused, "sleep", false},
      {SessionStatus::paused, "screen_inactive", false},
      {SessionStatus::paused, std::nullopt, false},
      {SessionStatus::paused, "Auto_pause_phone_visible", false},  // letter case counts
      {SessionStatus::paused, "auto_paus", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSessionLiveForInput(c.status, c.reason), c.live) << c.reason.value_or("none");
    EXPECT_EQ(isLiveSession(sessionWith(c.status, c.reason)), c.live) << c.reason.value_or("none");
  }
}

// Seconds are counted from the later of the record's last change and its last segment's end.
TEST(LifecycleRules, ASessionIsInactiveOnlyStrictlyPastThreeHoursAfterItsLastActivity) {
  const Date updated = 1'000'000;
  struct Case {
    SessionStatus status;
    double secondsLater;
    bool admitPaused;
    bool inactive;
    std::optional<double> segmentEndAfterUpdate = std::nullopt;
  };
  const std::vector<Case> cases = {
      {SessionStatus::running, 10800, false, false},  // exactly three hours: not yet
      {SessionStatus::running, 10800.001, false, true},
      {SessionStatus::running, 10801, false, true},
      {SessionStatus::paused, 18000, false, false},  // paused sessions only when admitted
      {SessionStatus::paused, 18000, true, true},
      {SessionStatus::paused, 10800, true, false},
      {SessionStatus::stopped, 99999, true, false},  // never a stopped one
      {SessionStatus::running, -5, true, false},     // a clock behind the record
      // Segments that grew after the record last changed.
      {SessionStatus::running, 18000 + 10800, false, false, 18000},
      {SessionStatus::running, 18000 + 10801, false, true, 18000},
      {SessionStatus::paused, 18000 + 10800, true, false, 18000},
      // A segment that ended before the record's last change counts for nothing.
      {SessionStatus::running, 10801, false, true, -600},
  };
  for (const Case& c : cases) {
    const FocusSessionRecord session = sessionWith(c.status, std::nullopt, updated);
    const std::optional<Date> segmentEnd =
        c.segmentEndAfterUpdate ? std::optional<Date>(updated + *c.segmentEndAfterUpdate) : std::nullopt;
    EXPECT_EQ(isSessionInactivePastTimeout(session, segmentEnd, updated + c.secondsLater, c.admitPaused), c.inactive)
        << rawValue(c.status) << " +" << c.secondsLater << " segment +" << c.segmentEndAfterUpdate.value_or(0);
    EXPECT_EQ(lastRecordedActivity(session, segmentEnd), std::max(updated, segmentEnd.value_or(updated)));
  }
}

TEST(LifecycleRules, TelemetryWordsForPauseResumeAndStopReasons) {
  struct PauseCase {
    const char* reason;
    const char* value;
    const char* kind;
  };
  const std::vector<PauseCase> pauses = {
      {"manual", "manual", "manual"},
      {"sleep", "sleep", "system"},
      {"screen_inactive", "screen_inactive", "system"},
      {"auto_pause_person_missing", "person_missing", "auto"},
      {"auto_pause_phone_visible", "phone_visible", "auto"},
      {"auto_pause_distracting_domain", "distracting_domain", "auto"},
      {"auto_pause_distracting_app", "distracting_app", "auto"},
      {"auto_pause_something_new", "other", "auto"},
      {"Manual", "other", "auto"},
      {"", "other", "auto"},
  };
  for (const PauseCase& c : pauses) {
    EXPECT_EQ(pauseReasonTelemetryValue(c.reason), c.value) << c.reason;
    EXPECT_EQ(pauseKindTelemetryValue(c.reason), c.kind) << c.reason;
  }
  EXPECT_EQ(resumeReasonTelemetryValue("manual"), "manual");
  EXPECT_EQ(resumeReasonTelemetryValue("auto"), "auto");
  EXPECT_EQ(resumeReasonTelemetryValue("challenge"), "other");

  struct StopCase {
    const char* reason;
    SessionOrigin origin;
    const char* value;
  };
  const std::vector<StopCase> stops = {
      {"manual", SessionOrigin::manual, "manual"},
      {"manual", SessionOrigin::autoLogin, "manual"},
      {"inactive_timeout", SessionOrigin::autoLogin, "inactive_timeout"},
      {"sleep", SessionOrigin::manual, "sleep"},
      {"sleep", SessionOrigin::autoLogin, "sleep_auto_login"},
      {"quit", SessionOrigin::manual, "other"},
  };
  for (const StopCase& c : stops) EXPECT_EQ(stopReasonTelemetryValue(c.reason, c.origin), c.value) << c.reason;
}

TEST(LifecycleRules, SamplingIntervalsByMode) {
  EXPECT_EQ(samplingInterval(SamplingMode::standard), 3.0);
  EXPECT_EQ(samplingInterval(SamplingMode::balanced), 6.0);
  EXPECT_EQ(samplingInterval(SamplingMode::batterySaver), 15.0);
}

TEST(ChallengeDisplayName, NamesAreTrimmedDefaultedAndCutByCharacters) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::string forty(40, 'a');
  const std::vector<Case> cases = {
      {"  Ada \n", "Ada"},
      {" \t\n\u2003 ", "Someone"},
      {"", "Someone"},
      {forty + "b", forty},
      {forty, forty},
      // Forty accented letters are forty characters but eighty or more bytes.
      {std::string(20, 'x') +
           [] {
             std::string accents;
             for (int i = 0; i < 25; ++i) accents += "e\u0301";
             return accents;
           }(),
       std::string(20, 'x') +
           [] {
             std::string accents;
             for (int i = 0; i < 20; ++i) accents += "e\u0301";
             return accents;
           }()},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizedChallengeDisplayName(c.input), c.expected) << c.input;
}

TEST(ChallengeDisplayName, TheSavedNameWinsOverTheLoginName) {
  test::TemporaryFolder folder;
  FileUserDefaults defaults(folder.path() / "defaults.json");
  EXPECT_EQ(initialChallengeDisplayName(defaults, "  tester\n"), "tester");
  EXPECT_EQ(initialChallengeDisplayName(defaults, " "), "Someone");
  defaults.setString("challenge_display_name", "  Grace Hopper ");
  EXPECT_EQ(initialChallengeDisplayName(defaults, "tester"), "Grace Hopper");
}

TEST(RecordOrder, RecentSessionsNewestFirstThenGreaterIDAndEventsOldestFirstThenSmallerID) {
  const auto snapshot = [](std::string id, Date startedAt) {
    SessionSnapshot s;
    s.session.id = std::move(id);
    s.session.startedAt = startedAt;
    return s;
  };
  std::vector<SessionSnapshot> recent = {snapshot("A", 10), snapshot("C", 20), snapshot("B", 20), snapshot("D", 5)};
  sortRecentSessions(recent);
  std::vector<std::string> ids;
  for (const SessionSnapshot& s : recent) ids.push_back(s.session.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"C", "B", "A", "D"}));

  std::vector<BucketEventRecord<IdleEventPayload>> events = {
      {7, BucketID::rawIdle, "S", 20, {}}, {3, BucketID::rawIdle, "S", 20, {}}, {9, BucketID::rawIdle, "S", 10, {}}};
  sortEventsByTime(events);
  EXPECT_EQ(events[0].id, 9);
  EXPECT_EQ(events[1].id, 3);
  EXPECT_EQ(events[2].id, 7);
}

StateSegmentRecord segment(std::int64_t id, SessionState state, Date start, Date end, std::string reason = "") {
  StateSegmentRecord s;
  s.id = id;
  s.sessionID = "S";
  s.state = state;
  s.startedAt = start;
  s.endedAt = end;
  s.reason = std::move(reason);
  return s;
}

TEST(SessionCompletedSummary, AddsUpTheSegmentsAndRoundsHalvesAwayFromZero) {
  FocusSessionRecord session;
  session.startedAt = 1000;
  // Out of order on purpose; a warm-up segment is left out of the rate.
  const std::vector<StateSegmentRecord> segments = {
      segment(3, SessionState::digitalDistraction, 1100.25, 1130.75, "distracting_domain"),
      segment(1, SessionState::unknown, 1000, 1010, "camera_warmup"),
      segment(2, SessionState::focused, 1010, 1100.25, "productive_app"),
      segment(4, SessionState::focused, 1130.75, 1159.5, "productive_app"),
      segment(5, SessionState::neutral, 1159.5, 1159.9, "neutral_app"),
  };
  const SessionCompletedSummary summary = sessionCompletedSummary(session, segments, 1059.5);
  EXPECT_EQ(summary.durationSeconds, 60);  // 59.5 rounds up
  EXPECT_EQ(summary.focusedSeconds, 119);  // 90.25 + 28.75
  EXPECT_EQ(summary.distractionSeconds, 31);
  EXPECT_EQ(summary.neutralSeconds, 0);  // 0.4 s rounds to nothing
  EXPECT_EQ(summary.unknownSeconds, 0);
  EXPECT_EQ(summary.interruptions, 1);
  EXPECT_DOUBLE_EQ(summary.focusRate, 119.0 / (119.0 + 30.5 + 0.4));

  const SessionCompletedSummary empty = sessionCompletedSummary(session, {}, 999);
  EXPECT_EQ(empty, SessionCompletedSummary{});  // a negative duration counts as 0, no segments as rate 0
}

}  // namespace
}  // namespace lanternmoss
