#include <gtest/gtest.h>

#include <vector>

#include "model/AnalyticsSnapshots.hpp"

namespace lanternmoss {
namespace {

StateSegmentRecord segment(std::int64_t id, SessionState state, double seconds, const char* reason = "rule_match") {
  return {.id = id, .sessionID = "S", .state = state, .startedAt = 1000, .endedAt = 1000 + seconds, .reason = reason};
}

std::vector<DisplayStateSegment> fold(const std::vector<StateSegmentRecord>& records) {
  std::vector<DisplayStateSegment> display;
  for (const auto& record : records) appendDisplayStateSegment(display, record);
  return display;
}

TEST(DisplayStateSegments, FoldConsecutiveSegmentsOfOneStateAndTitle) {
  using S = SessionState;
  struct Case {
    const char* name;
    std::vector<StateSegmentRecord> records;
    std::vector<DisplayStateSegment> expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"three focused",
       {segment(1, S::focused, 60), segment(2, S::focused, 0), segment(3, S::focused, 30)},
       {{3, S::focused, "Focused", 90}}},
      {"interleaved states stay apart",
       {segment(1, S::focused, 10), segment(2, S::away, 20, "idle_afk"), segment(3, S::focused, 5)},
       {{1, S::focused, "Focused", 10}, {2, S::away, "Away", 20}, {3, S::focused, "Focused", 5}}},
      {"warm-up is its own title",
       {segment(1, S::focused, 15, "camera_warmup"), segment(2, S::focused, 45)},
       {{1, S::focused, "Setup", 15}, {2, S::focused, "Focused", 45}}},
      {"same title, different states",
       {segment(1, S::away, 5, "attention_required"), segment(2, S::attentionRequired, 5)},
       {{1, S::away, "Attention Required", 5}, {2, S::attentionRequired, "Attention Required", 5}}},
      {"backwards segment merged keeps duration, takes id",
       {segment(1, S::neutral, 40), segment(2, S::neutral, -15)},
       {{2, S::neutral, "Neutral", 40}}},
      {"backwards segment alone counts zero",
       {segment(1, S::neutral, 40), segment(2, S::unknown, -15)},
       {{1, S::neutral, "Neutral", 40}, {2, S::unknown, "Unknown", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(fold(c.records), c.expected) << c.name;
}

TEST(SessionStateSourceStat, IdentityFollowsTheRuleTarget) {
  const SessionStateSourceStat app{"Xcode", 30, RuleTarget{RuleKind::bundleID, "com.apple.dt.Xcode", "Xcode"}};
  const SessionStateSourceStat family{"Xcode", 30, RuleTarget{RuleKind::appFamily, "Xcode", "Xcode"}};
  const SessionStateSourceStat plain{"Xcode", 10, std::nullopt};
  const SessionStateSourceStat plainAgain{"Xcode", 99, std::nullopt};
  EXPECT_EQ(app.identity(), "bundle_id:com.apple.dt.Xcode");
  EXPECT_EQ(family.identity(), "app_family:Xcode");
  EXPECT_NE(app.identity(), family.identity());
  EXPECT_EQ(plain.identity(), "Xcode");
  EXPECT_EQ(plain.identity(), plainAgain.identity());
  EXPECT_NE(plain, plainAgain);
}

TEST(AnalyticsPeriodSnapshot, EmptyValueIsTodayWithNothingInIt) {
  const AnalyticsPeriodSnapshot built{.period = AnalyticsPeriod::today,
                                      .title = "Today",
                                      .detail = "",
                                      .focusedSeconds = 0,
                                      .totalSeconds = 0,
                                      .focusRate = 0,
                                      .interruptions = 0,
                                      .focusTrend = {},
                                      .dailyBreakdowns = {},
                                      .appSources = {},
                                      .websiteSources = {},
                                      .distractionSources = {},
                                      .sessionUsageSnapshots = {},
                                      .canNavigateBackward = false,
                                      .canNavigateForward = false};
  EXPECT_EQ(AnalyticsPeriodSnapshot::empty(), built);
  AnalyticsPeriodSnapshot week = built;
  week.period = AnalyticsPeriod::week;
  EXPECT_NE(week, built);
  AnalyticsPeriodSnapshot withPoint = built;
  withPoint.focusTrend.push_back({.day = 0, .focusRate = 0, .focusedSeconds = 0});
  EXPECT_NE(withPoint, built);

  const DashboardSnapshot& dashboard = DashboardSnapshot::empty();
  EXPECT_EQ(dashboard.analytics, built);
  EXPECT_EQ(dashboard, (DashboardSnapshot{0, 0, 0, built, {}}));
}

TEST(SessionSnapshot, EventLogEntriesMakeSeparateBuildsUnequal) {
  const FocusSessionRecord session{.id = "A1", .startedAt = 10, .createdAt = 10, .updatedAt = 10};
  const SessionSnapshot first{session, {.focused = 60, .interruptions = 1}, "Xcode", {}};
  SessionSnapshot second = first;
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.identity(), "A1");

  SessionSnapshot withLog = first, rebuilt = first;
  withLog.eventLog.push_back({"5B1E3C0A-0000-4000-8000-000000000001", 10, "Session started"});
  rebuilt.eventLog.push_back({"5B1E3C0A-0000-4000-8000-000000000002", 10, "Session started"});
  EXPECT_NE(withLog, rebuilt);

  second.session.updatedAt = 11;
  EXPECT_NE(first, second);
}

TEST(UsageSourceStat, RuleTargetTakesPartInEquality) {
  const UsageSourceStat stat{"Safari", 120, {.focused = 100, .digital = 20}, std::nullopt};
  UsageSourceStat targeted = stat;
  targeted.ruleTarget = RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"};
  EXPECT_NE(stat, targeted);
  UsageSourceStat moved = stat;
  moved.stateBreakdown.unknown = 1;
  EXPECT_NE(stat, moved);
}

}  // namespace
}  // namespace lanternmoss
