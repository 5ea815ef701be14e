#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

constexpr double kHistoryDay = 86400;

// The harness starts on Tuesday 2026-03-10 09:00 UTC; weeks start on Sunday (en_US).
TEST(CoordinatorDashboard, ThePeriodFollowsTheClockUntilTheUserGoesBack) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  const Date now = harness.clock().now();
  const auto analytics = [&] { return coordinator.history.dashboardSnapshot.get().analytics; };

  coordinator.setAnalyticsPeriod(AnalyticsPeriod::week);
  EXPECT_TRUE(coordinator.history.analyticsFollowsCurrentPeriod.get());
  EXPECT_EQ(analytics().period, AnalyticsPeriod::week);
  EXPECT_EQ(analytics().title, "This Week");
  EXPECT_FALSE(analytics().canNavigateForward);

  coordinator.showNextAnalyticsPeriod();  // there is no next week yet
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now);

  coordinator.showPreviousAnalyticsPeriod();
  EXPECT_FALSE(coordinator.history.analyticsFollowsCurrentPeriod.get());
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now - 7 * kHistoryDay);
  EXPECT_EQ(analytics().title, "Week of Mar 1, 2026");
  EXPECT_TRUE(analytics().canNavigateForward);

  // The previous week's Tuesday lies in this month: choosing the month follows the clock again.
  coordinator.setAnalyticsPeriod(AnalyticsPeriod::month);
  EXPECT_TRUE(coordinator.history.analyticsFollowsCurrentPeriod.get());
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now);

  coordinator.showPreviousAnalyticsPeriod();
  EXPECT_EQ(analytics().title, "February 2026");
  coordinator.showNextAnalyticsPeriod();
  EXPECT_TRUE(coordinator.history.analyticsFollowsCurrentPeriod.get());
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now);
  EXPECT_EQ(analytics().title, "March 2026");

  // A day of an earlier week keeps its anchor when the week is chosen ...
  coordinator.setAnalyticsPeriod(AnalyticsPeriod::today);
  for (int i = 0; i < 3; ++i) coordinator.showPreviousAnalyticsPeriod();
  coordinator.setAnalyticsPeriod(AnalyticsPeriod::week);
  EXPECT_FALSE(coordinator.history.analyticsFollowsCurrentPeriod.get());
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now - 3 * kHistoryDay);
  // ... while an earlier day of this week goes back to following.
  coordinator.setAnalyticsPeriod(AnalyticsPeriod::today);
  while (coordinator.history.analyticsAnchor.get() < now - kHistoryDay / 2) coordinator.showNextAnalyticsPeriod();
  coordinator.showPreviousAnalyticsPeriod();
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now - kHistoryDay);
  coordinator.setAnalyticsPeriod(AnalyticsPeriod::week);
  EXPECT_TRUE(coordinator.history.analyticsFollowsCurrentPeriod.get());
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), now);
}

TEST(CoordinatorDashboard, AFollowingDashboardRollsOverWithTheClock) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().advance(16 * 3600);  // past midnight
  coordinator.refreshDashboardSnapshot(false);
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), harness.clock().now());
  EXPECT_EQ(coordinator.history.dashboardSnapshot.get().analytics.title, "Today");
}

TEST(CoordinatorDashboard, TodaysFiguresComeFromTheSessionsOfTheDay) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const std::string id = coordinator.live.currentSession.get()->id;
  const Date t0 = harness.clock().now();
  coordinator.store().recordDerivedState(id, SessionState::focused, "productive_app", {}, t0);
  coordinator.store().recordDerivedState(id, SessionState::neutral, "neutral_app", {}, t0 + 1200);
  coordinator.store().recordDerivedState(id, SessionState::neutral, "neutral_app", {}, t0 + 1800);
  harness.loop().advance(1800);
  coordinator.stopSessionManually();

  const DashboardSnapshot& dashboard = coordinator.history.dashboardSnapshot.get();
  EXPECT_EQ(dashboard.focusTodaySeconds, 1200);
  EXPECT_DOUBLE_EQ(dashboard.focusRateToday, 1200.0 / 1800.0);
  EXPECT_EQ(dashboard.analytics.focusedSeconds, 1200);
  ASSERT_EQ(dashboard.recentSessions.size(), 1u);
  EXPECT_EQ(dashboard.recentSessions[0].session.id, id);
}

TEST(CoordinatorDashboard, ALightRefreshAwayFromTheAnalyticsScreenKeepsWhatItHas) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.setAnalyticsPeriod(AnalyticsPeriod::week);
  const AnalyticsPeriodSnapshot week = coordinator.history.dashboardSnapshot.get().analytics;
  coordinator.interface.selectedDestination.set(AppDestination::home);
  coordinator.refreshDashboardSnapshot(true);
  EXPECT_EQ(coordinator.history.dashboardSnapshot.get().analytics, week);

  coordinator.history.analyticsPeriod.set(AnalyticsPeriod::month);  // shown for another period
  coordinator.refreshDashboardSnapshot(true);
  EXPECT_EQ(coordinator.history.dashboardSnapshot.get().analytics, AnalyticsPeriodSnapshot::empty());

  coordinator.interface.selectedDestination.set(AppDestination::analytics);
  coordinator.refreshDashboardSnapshot(true);
  EXPECT_EQ(coordinator.history.dashboardSnapshot.get().analytics.title, "March 2026");
}

TEST(CoordinatorSelection, ASessionOutsideTheRecentOnesLoadsButKeepsTheEventLog) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  BucketStore& store = coordinator.store();
  const std::string old =
      store
          .createSession(SamplingMode::standard, "Old", false, FocusScoringMode::strict, FocusSessionMode::cameraLess,
                         false, false, SessionOrigin::manual, "manual", harness.clock().now() - 40 * kHistoryDay)
          .session.id;
  store.appendEvent(BucketID::rawFrontmostApp, old, harness.clock().now() - 40 * kHistoryDay + 5,
                    FrontmostAppEventPayload{"com.apple.Terminal", "Terminal", 7, std::nullopt});
  store.recordDerivedState(old, SessionState::focused, "productive_app", {},
                           harness.clock().now() - 40 * kHistoryDay + 5);
  store.stopSession(old, "manual", harness.clock().now() - 40 * kHistoryDay + 600);
  for (int i = 0; i < 20; ++i) {
    const std::string id = store
                               .createSession(SamplingMode::standard, "Recent", false, FocusScoringMode::strict,
                                              FocusSessionMode::cameraLess, false, false, SessionOrigin::manual,
                                              "manual", harness.clock().now() - (20 - i) * 3600)
                               .session.id;
    store.stopSession(id, "manual", harness.clock().now() - (20 - i) * 3600 + 60);
  }
  coordinator.reloadFromStore();
  const std::string newest = coordinator.history.recentSessions.get().front().session.id;
  coordinator.selectSession(newest);
  const std::vector<SessionEventLogEntry> log = coordinator.live.currentEventLog.get();
  ASSERT_EQ(log.size(), 2u);

  coordinator.selectSession(old);
  EXPECT_EQ(coordinator.interface.selectedSessionID.get(), old);
  EXPECT_EQ(coordinator.interface.selectedSessionSegments.get().size(), 1u);
  EXPECT_EQ(coordinator.interface.selectedSessionFrontmostAppEvents.get().size(), 1u);
  EXPECT_EQ(coordinator.live.currentEventLog.get(), log);
  EXPECT_FALSE(coordinator.selectedSessionSnapshot());
  EXPECT_FALSE(coordinator.selectedSessionUsage());
}

TEST(CoordinatorSelection, TheDetailFollowsTheCurrentSessionWhileNothingElseIsSelected) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const std::string id = coordinator.live.currentSession.get()->id;
  const BrowserDomainEvent page = coordinator.store().appendEvent(
      BucketID::rawBrowserDomain, id, harness.clock().now(), BrowserDomainEventPayload{"Safari", "a.org", "https", {}});

  coordinator.interface.selectedSessionID.set(std::nullopt);
  coordinator.appendLiveEventToSelection(std::nullopt, page);
  EXPECT_EQ(coordinator.interface.selectedSessionBrowserDomainEvents.get().size(), 1u);
  coordinator.live.currentSegments.set({StateSegmentRecord{1, id, SessionState::focused, 0, 1, "x", {}}});
  coordinator.mirrorCurrentSegmentsIntoSelection();
  EXPECT_EQ(coordinator.interface.selectedSessionSegments.get().size(), 1u);

  coordinator.interface.selectedSessionID.set(id);
  coordinator.appendLiveEventToSelection(std::nullopt, page);
  EXPECT_EQ(coordinator.interface.selectedSessionBrowserDomainEvents.get().size(), 2u);
  ASSERT_TRUE(coordinator.selectedSessionUsage());
  EXPECT_EQ(coordinator.selectedSessionUsage()->session.id, id);

  coordinator.interface.selectedSessionID.set("ANOTHER");
  coordinator.appendLiveEventToSelection(std::nullopt, page);
  coordinator.live.currentSegments.set({});
  coordinator.mirrorCurrentSegmentsIntoSelection();
  EXPECT_EQ(coordinator.interface.selectedSessionBrowserDomainEvents.get().size(), 2u);
  EXPECT_EQ(coordinator.interface.selectedSessionSegments.get().size(), 1u);
}

}  // namespace
}  // namespace lanternmoss::test
