#pragma once

// The figures a live session keeps up to date from each input (today's dashboard, the shown
// period, the live breakdown, the session's entry in the recent list and the mirrored selection),
// compared with what a build from the stored records gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coordinator/SessionCoordinator.hpp"
#include "engine/AnalyticsBuilder.hpp"

namespace lanternmoss::test {

inline AnalyticsPeriodSnapshot builtFromStore(SessionCoordinator& c, AnalyticsPeriod period, Date anchor) {
  const DateInterval interval = AnalyticsBuilder::periodInterval(period, anchor, c.calendar());
  const PeriodRecords records = c.store().periodRecords(interval.start, interval.end);
  return AnalyticsBuilder::buildPeriodSnapshot(period, anchor, records.sessions, records.segments, records.appEvents,
                                               records.browserEvents, c.calendar(), c.live.now.get());
}

// For a coordinator with a current session.
inline void expectFiguresOfTheStore(SessionCoordinator& c, const std::string& what) {
  const DashboardSnapshot& dashboard = c.history.dashboardSnapshot.get();
  const AnalyticsPeriodSnapshot today = builtFromStore(c, AnalyticsPeriod::today, c.live.now.get());
  EXPECT_EQ(dashboard.focusTodaySeconds, today.focusedSeconds) << what;
  EXPECT_EQ(dashboard.focusRateToday, today.focusRate) << what;
  EXPECT_EQ(dashboard.interruptionsToday, today.interruptions) << what;
  EXPECT_EQ(dashboard.analytics, builtFromStore(c, c.history.analyticsPeriod.get(), c.history.analyticsAnchor.get()))
      << what;

  const std::vector<StateSegmentRecord>& segments = c.live.currentSegments.get();
  EXPECT_EQ(segments, c.store().stateSegments(c.live.currentSession.get()->id)) << what;
  EXPECT_EQ(c.live.currentBreakdown.get(), AnalyticsBuilder::accumulateBreakdown(segments, std::nullopt)) << what;
  // What the screens show each second, from the figures kept as the list grows.
  EXPECT_EQ(c.currentSessionLiveBreakdown(),
            AnalyticsBuilder::sessionBreakdown(c.store().stateSegments(c.live.currentSession.get()->id),
                                               c.live.currentSession.get()->status, c.live.now.get()))
      << what;
  EXPECT_EQ(c.interface.selectedSessionSegments.get(), segments) << what;
  const SessionSnapshot built =
      AnalyticsBuilder::buildSessionSnapshot(*c.live.currentSession.get(), segments, {}, [] { return std::string(); });
  const std::vector<SessionSnapshot>& recent = c.history.recentSessions.get();
  const auto kept = std::find_if(recent.begin(), recent.end(), [&](const SessionSnapshot& snapshot) {
    return snapshot.session.id == c.live.currentSession.get()->id;
  });
  ASSERT_NE(kept, recent.end()) << what;
  EXPECT_EQ(kept->breakdown, built.breakdown) << what;
  EXPECT_EQ(kept->primarySource, built.primarySource) << what;
}

}  // namespace lanternmoss::test
