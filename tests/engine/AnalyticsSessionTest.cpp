#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/AnalyticsBuilder.hpp"
#include "platform/Uuid.hpp"
#include "tests/engine/AnalyticsTestSupport.hpp"

namespace lanternmoss {
namespace {

using namespace lanternmoss::test;
namespace AB = AnalyticsBuilder;

constexpr Date sessionT0 = kMonday9;
using S = SessionState;

// Back-to-back segments of 60 s each, with the states and reasons given.
std::vector<StateSegmentRecord> run(const std::vector<std::pair<S, std::string>>& states) {
  std::vector<StateSegmentRecord> segments;
  Date start = sessionT0;
  for (const auto& [state, reason] : states) {
    segments.push_back(segment(static_cast<std::int64_t>(segments.size()) + 1, state, start, start + 60, reason));
    start += 60;
  }
  return segments;
}

TEST(AnalyticsSession, SecondsGoToTheStateFamilyAndCameraSetUpToSetup) {
  const std::vector<StateSegmentRecord> segments{
      segment(1, S::focused, sessionT0, sessionT0 + 1), segment(2, S::neutral, sessionT0 + 1, sessionT0 + 3),
      segment(3, S::attentionRequired, sessionT0 + 3, sessionT0 + 7),
      segment(4, S::phoneDistraction, sessionT0 + 7, sessionT0 + 15),
      segment(5, S::digitalDistraction, sessionT0 + 15, sessionT0 + 31),
      segment(6, S::away, sessionT0 + 31, sessionT0 + 63, "sleep"),
      segment(7, S::unknown, sessionT0 + 63, sessionT0 + 127),
      segment(8, S::focused, sessionT0 + 127, sessionT0 + 255, "camera_warmup"),
      segment(9, S::unknown, sessionT0 + 255, sessionT0 + 511, "camera_warmup"),
      // Reasons are compared exactly: another case is not camera set-up.
      segment(10, S::unknown, sessionT0 + 511, sessionT0 + 1023, "Camera_Warmup")};
  const SessionBreakdown breakdown = AB::accumulateBreakdown(segments, std::nullopt);
  EXPECT_EQ(breakdown.focused, 1);
  EXPECT_EQ(breakdown.neutral, 2);
  EXPECT_EQ(breakdown.attention, 4);
  EXPECT_EQ(breakdown.phone, 8);
  EXPECT_EQ(breakdown.digital, 16);
  EXPECT_EQ(breakdown.away, 32);
  EXPECT_EQ(breakdown.unknown, 64 + 512);
  EXPECT_EQ(breakdown.setup, 128 + 256);
}

TEST(AnalyticsSession, InterruptionsAreRunsOfOneKind) {
  struct Case {
    const char* name;
    std::vector<std::pair<S, std::string>> states;
    std::int64_t interruptions;
  };
  const std::vector<Case> cases{
      {"none", {}, 0},
      {"one run", {{S::digitalDistraction, "distracting_app"}, {S::digitalDistraction, "distracting_domain"}}, 1},
      {"kind changes", {{S::attentionRequired, "hard_mode_attention_required"}, {S::digitalDistraction, "x"}}, 2},
      {"focus in between", {{S::digitalDistraction, "x"}, {S::focused, "y"}, {S::digitalDistraction, "x"}}, 2},
      {"idle away is its own kind",
       {{S::digitalDistraction, "x"}, {S::away, "idle_afk"}, {S::digitalDistraction, "x"}},
       3},
      {"missing person counts",
       {{S::away, "person_missing"}, {S::away, "auto_pause_person_missing"}, {S::focused, "y"}, {S::away, "idle_afk"}},
       2},
      {"sleep ends a run without counting",
       {{S::phoneDistraction, "phone_visible"}, {S::away, "sleep"}, {S::phoneDistraction, "phone_visible"}},
       2},
      {"camera set-up in unknown ends a run",
       {{S::digitalDistraction, "x"}, {S::unknown, "camera_warmup"}, {S::digitalDistraction, "x"}},
       2},
      {"camera set-up in a distraction state still counts",
       {{S::focused, "y"}, {S::phoneDistraction, "camera_warmup"}},
       1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AB::accumulateBreakdown(run(c.states), std::nullopt).interruptions, c.interruptions) << c.name;

  // The away time of a pause still counts as away.
  EXPECT_EQ(AB::accumulateBreakdown(run(cases[6].states), std::nullopt).away, 60);
}

TEST(AnalyticsSession, ZeroLengthSegmentsStillTakePartInInterruptions) {
  const std::vector<StateSegmentRecord> segments{segment(1, S::digitalDistraction, sessionT0, sessionT0 + 60),
                                                 segment(2, S::focused, sessionT0 + 60, sessionT0 + 60),
                                                 segment(3, S::digitalDistraction, sessionT0 + 60, sessionT0 + 120)};
  const SessionBreakdown breakdown = AB::accumulateBreakdown(segments, std::nullopt);
  EXPECT_EQ(breakdown.interruptions, 2);
  EXPECT_EQ(breakdown.focused, 0);
}

TEST(AnalyticsSession, LiveBreakdownRunsTheNewestSegmentToNowOnlyWhileRunning) {
  // The newest segment is stored up to 10:00 (sessionT0 + 3600); the clock reads 10:05.
  const std::vector<StateSegmentRecord> segments{segment(1, S::neutral, sessionT0, sessionT0 + 1800),
                                                 segment(2, S::focused, sessionT0 + 1800, sessionT0 + 3600)};
  const Date now = sessionT0 + 3900;
  struct Case {
    std::optional<SessionStatus> status;
    double focused;
  };
  for (const Case& c : std::vector<Case>{{SessionStatus::running, 2100},
                                         {SessionStatus::paused, 1800},
                                         {SessionStatus::stopped, 1800},
                                         {std::nullopt, 1800}}) {
    const SessionBreakdown breakdown = AB::sessionBreakdown(segments, c.status, now);
    EXPECT_EQ(breakdown.focused, c.focused) << (c.status ? rawValue(*c.status) : "no session");
    EXPECT_EQ(breakdown.neutral, 1800) << "only the newest segment is extended";
  }

  // A newest segment stored beyond the clock keeps its stored end.
  EXPECT_EQ(AB::sessionBreakdown(segments, SessionStatus::running, sessionT0 + 3000).focused, 1800);
}

TEST(AnalyticsSession, SegmentsAreOrderedBeforeTheNewestOneIsExtended) {
  // Same start, larger id passed first: after ordering, id 5 (focused) is the newest.
  const std::vector<StateSegmentRecord> segments{segment(5, S::focused, sessionT0, sessionT0 + 60),
                                                 segment(4, S::neutral, sessionT0, sessionT0 + 30)};
  const SessionBreakdown breakdown = AB::sessionBreakdown(segments, SessionStatus::running, sessionT0 + 100);
  EXPECT_EQ(breakdown.focused, 100);
  EXPECT_EQ(breakdown.neutral, 30);
}

TEST(AnalyticsSession, NoSegmentsGiveAZeroBreakdown) {
  EXPECT_EQ(AB::sessionBreakdown({}, SessionStatus::running, sessionT0), SessionBreakdown{});
  const SessionSnapshot snapshot = AB::buildSessionSnapshot(
      sessionRecord("A", sessionT0, sessionT0 + 60), {},
      std::vector{lifecycleEvent(1, sessionT0, SessionLifecycleEvent::start, "manual")}, makeUuid);
  EXPECT_EQ(snapshot.breakdown, SessionBreakdown{});
  EXPECT_FALSE(snapshot.primarySource);
  ASSERT_EQ(snapshot.eventLog.size(), 1u);
  EXPECT_EQ(snapshot.eventLog[0].label, "Start: manual");
}

TEST(AnalyticsSession, PrimarySourceIsTheMostDistractingLabel) {
  struct Case {
    const char* name;
    std::vector<StateSegmentRecord> segments;
    std::optional<std::string> primarySource;
  };
  const std::vector<Case> cases{
      {"digital sources add up across segments",
       {segment(1, S::attentionRequired, sessionT0, sessionT0 + 50, "hard_mode_attention_required"),
        segment(2, S::digitalDistraction, sessionT0 + 50, sessionT0 + 90, "distracting_app",
                appPayload("Steam", "com.valve.steam")),
        segment(3, S::focused, sessionT0 + 90, sessionT0 + 200),
        segment(4, S::digitalDistraction, sessionT0 + 200, sessionT0 + 220, "distracting_app",
                appPayload("Steam", "x"))},
       "Steam"},
      {"ties go to the name first in plain text order",
       {segment(1, S::digitalDistraction, sessionT0, sessionT0 + 30, "distracting_app", sourcePayload("steam")),
        segment(2, S::phoneDistraction, sessionT0 + 30, sessionT0 + 60, "phone_visible"),
        segment(3, S::digitalDistraction, sessionT0 + 60, sessionT0 + 90, "distracting_app", sourcePayload("Steam"))},
       "Phone visible"},
      {"a digital distraction without a source label names nothing",
       {segment(1, S::digitalDistraction, sessionT0, sessionT0 + 300, "distracting_app"),
        segment(2, S::attentionRequired, sessionT0 + 300, sessionT0 + 301, "hard_mode_attention_required")},
       "Attention required"},
      {"a distraction segment that has just opened names nothing",
       {segment(1, S::focused, sessionT0, sessionT0 + 300),
        segment(2, S::digitalDistraction, sessionT0 + 300, sessionT0 + 300, "distracting_app",
                appPayload("Steam", "com.valve.steam"))},
       std::nullopt},
      {"focus and neutral time name nothing",
       {segment(1, S::focused, sessionT0, sessionT0 + 300, "productive_match",
                appPayload("Xcode", "com.apple.dt.Xcode")),
        segment(2, S::neutral, sessionT0 + 300, sessionT0 + 600, "neutral_match",
                appPayload("Finder", "com.apple.finder"))},
       std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AB::buildSessionSnapshot(sessionRecord("A", sessionT0, sessionT0 + 600), c.segments, {}, makeUuid)
                  .primarySource,
              c.primarySource)
        << c.name;
}

TEST(AnalyticsSession, SnapshotCountsStoredEndsAndKeepsTheRecord) {
  const FocusSessionRecord session = sessionRecord("A", sessionT0, std::nullopt, SessionStatus::running);
  const std::vector<StateSegmentRecord> segments{segment(2, S::focused, sessionT0 + 60, sessionT0 + 120),
                                                 segment(1, S::digitalDistraction, sessionT0, sessionT0 + 60)};
  const SessionSnapshot snapshot = AB::buildSessionSnapshot(session, segments, {}, makeUuid);
  EXPECT_EQ(snapshot.session, session);
  EXPECT_EQ(snapshot.breakdown.focused, 60);
  EXPECT_EQ(snapshot.breakdown.digital, 60);
  EXPECT_EQ(snapshot.breakdown.interruptions, 1);
}

TEST(AnalyticsSession, EventLogLabelsEachLifecycleEventInTheOrderGiven) {
  const std::vector<BucketEventRecord<SessionEventPayload>> events{
      lifecycleEvent(4, sessionT0 + 40, SessionLifecycleEvent::stop, "inactive_timeout"),
      lifecycleEvent(1, sessionT0, SessionLifecycleEvent::start, "manual"),
      lifecycleEvent(2, sessionT0 + 10, SessionLifecycleEvent::pause, "auto_pause_person_missing"),
      lifecycleEvent(3, sessionT0 + 20, SessionLifecycleEvent::resume, ""),
      lifecycleEvent(5, sessionT0 + 50, SessionLifecycleEvent::pause, "Screen_Locked")};
  const SessionSnapshot snapshot =
      AB::buildSessionSnapshot(sessionRecord("A", sessionT0, sessionT0 + 60), {}, events, makeUuid);
  std::vector<std::string> labels;
  std::vector<Date> timestamps;
  for (const SessionEventLogEntry& entry : snapshot.eventLog) {
    labels.push_back(entry.label);
    timestamps.push_back(entry.timestamp);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Stop: inactive timeout", "Start: manual",
                                              "Pause: auto pause person missing", "Resume: ", "Pause: Screen Locked"}));
  EXPECT_EQ(timestamps, (std::vector<Date>{sessionT0 + 40, sessionT0, sessionT0 + 10, sessionT0 + 20, sessionT0 + 50}));
}

TEST(AnalyticsSession, EveryBuildGivesFreshEventLogIdentities) {
  const std::vector<BucketEventRecord<SessionEventPayload>> events{
      lifecycleEvent(1, sessionT0, SessionLifecycleEvent::start, "manual"),
      lifecycleEvent(2, sessionT0 + 10, SessionLifecycleEvent::stop, "manual")};
  const FocusSessionRecord session = sessionRecord("A", sessionT0, sessionT0 + 60);
  const SessionSnapshot first = AB::buildSessionSnapshot(session, {}, events, makeUuid);
  const SessionSnapshot second = AB::buildSessionSnapshot(session, {}, events, makeUuid);
  std::set<std::string> ids;
  for (const SessionSnapshot* snapshot : {&first, &second})
    for (const SessionEventLogEntry& entry : snapshot->eventLog) {
      EXPECT_EQ(entry.id.size(), 36u);
      ids.insert(entry.id);
    }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_NE(first, second);
  EXPECT_EQ(AB::buildSessionSnapshot(session, {}, {}, makeUuid), AB::buildSessionSnapshot(session, {}, {}, makeUuid));
}

}  // namespace
}  // namespace lanternmoss
