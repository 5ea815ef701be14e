// The figures a live session changes at every input (today's dashboard, the shown period, the
// live breakdown, the session's entry in the recent list and the mirrored selection) are kept
// up to date from the one input and the one segment that changed. After every step of a long
// generated day they must equal what a build from the stored records gives.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/LiveInputs.hpp"
#include "tests/coordinator/StoredFigures.hpp"

namespace lanternmoss::test {
namespace {

RuleRecord rule(RuleKind kind, const std::string& value, RuleClassification classification) {
  return {"RULE-" + value, kind, RuleMatchType::exact, value, classification, true};
}

// A generated day of inputs with the given screen and period shown, checked after every step:
// applications, pages, idle changes and bare evaluations a few seconds to minutes apart.
void replayALongDay(AppDestination destination, AnalyticsPeriod period) {
  Intake intake;
  SessionCoordinator& c = intake.coordinator;
  for (const RuleRecord& r : {rule(RuleKind::bundleID, "com.example.Work", RuleClassification::productive),
                              rule(RuleKind::bundleID, "com.example.Game", RuleClassification::distracting),
                              rule(RuleKind::domain, "docs.example", RuleClassification::productive),
                              rule(RuleKind::domain, "games.example", RuleClassification::distracting)})
    ASSERT_TRUE(c.saveRule(r));
  // 23:45: the day turns a little way in.
  const Date start = kHarnessStart + 14 * 3600 + 45 * 60;
  intake.harness.clock().set(start);
  intake.harness.start();
  c.interface.selectedDestination.set(destination);
  c.setAnalyticsPeriod(period);

  std::mt19937 random(20261213);
  const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  const double pauses[] = {0, 1, 2, 5, 9, 30, 75};
  const char* apps[] = {"com.example.Work", "com.example.Game", "com.example.Editor", "com.google.Chrome"};
  const char* domains[] = {"docs.example", "games.example", "news.example"};
  bool afk = false;
  // Every rebuild reads the whole day so far, so the steps cost more the longer the day: this
  // many reach well past midnight with over a hundred segments.
  constexpr int kSteps = 240;
  for (int step = 0; step < kSteps; ++step) {
    const std::string what = "step " + std::to_string(step);
    intake.harness.clock().advance(pauses[pick(7)]);
    // Three times the clock steps back: inputs then land before what was recorded.
    if (step % 80 == 40) intake.harness.clock().advance(-20);
    // Halfway a rule changes, and the session's timeline is judged again.
    if (step == kSteps / 2) {
      ASSERT_TRUE(c.saveRule(rule(RuleKind::bundleID, "com.example.Editor", RuleClassification::distracting)));
    }
    switch (pick(6)) {
      case 0:
      case 1:
      case 2: {
        const int app = pick(4);
        intake.front(apps[app], "App " + std::to_string(app), 100 + app, "Window " + std::to_string(pick(3)));
        if (app == 3) intake.page("Chrome", domains[pick(3)], step);
        break;
      }
      case 3:
        intake.page("Chrome", domains[pick(3)], step);
        break;
      case 4:
        afk = !afk;
        c.applyIdleSample({afk, afk ? 300 : 1});
        break;
      default:
        c.evaluateLiveState();
        break;
    }
    ASSERT_TRUE(c.live.currentSession.get()) << what;
    expectFiguresOfTheStore(c, what);
    if (testing::Test::HasFailure()) return;
  }
  // A long day: past midnight, and the kept figures held many segments.
  EXPECT_GT(c.live.now.get(), start + 15 * 60);
  EXPECT_GT(c.live.currentSegments.get().size(), 100u);
}

// The two cases run as tests of their own, so that a parallel run takes them side by side.
TEST(CoordinatorLiveFigures, OnTheHomeScreenTodayEqualsABuildFromTheStoreAfterEveryInputOfALongDay) {
  replayALongDay(AppDestination::home, AnalyticsPeriod::today);
}

TEST(CoordinatorLiveFigures, OnTheAnalyticsScreenTheWeekEqualsABuildFromTheStoreAfterEveryInputOfALongDay) {
  replayALongDay(AppDestination::analytics, AnalyticsPeriod::week);
}

}  // namespace
}  // namespace lanternmoss::test
