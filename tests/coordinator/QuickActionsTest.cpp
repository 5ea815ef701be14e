// The start request of the one-tap controls and the classification target, through the real
// coordinator.

#include <gtest/gtest.h>

#include <string>

#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

TEST(QuickActions, AStartRequestLeavesACurrentSessionAlone) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Essay");
  const FocusSessionRecord running = *coordinator.live.currentSession.get();
  coordinator.interface.showsSessionStartPrompt.set(false);
  coordinator.requestSessionStart(true, true);
  EXPECT_FALSE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_EQ(coordinator.live.currentSession.get()->id, running.id);
  EXPECT_EQ(coordinator.live.currentSession.get()->status, SessionStatus::running);

  // Paused by hand, it is still current: the request neither resumes nor restarts it.
  coordinator.pauseSessionManually();
  coordinator.requestSessionStart(false, false);
  EXPECT_FALSE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_EQ(coordinator.live.currentSession.get()->status, SessionStatus::paused);
}

TEST(QuickActions, AStartRequestEndsASessionInactiveForThreeHoursAndOpensThePrompt) {
  for (const bool resetsPrompt : {true, false}) {
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    harness.start("Essay");
    coordinator.pauseSessionManually();
    coordinator.interface.sessionStartGoalText.set("Chapter two");
    harness.clock().advance(3 * 3600 + 2);
    harness.loop().advance(1);  // the tick moves the coordinator's clock
    coordinator.requestSessionStart(resetsPrompt, true);
    EXPECT_FALSE(coordinator.live.currentSession.get());
    EXPECT_EQ(harness.lifecycleRows().back(), "stop:inactive_timeout");
    EXPECT_EQ(coordinator.interface.warningBanner.get(),
              "The previous session ended because it was inactive for more than 3 hours. Start a new session to "
              "continue.");
    EXPECT_TRUE(coordinator.interface.showsSessionStartPrompt.get());
    EXPECT_TRUE(coordinator.interface.sessionStartShowsModePicker.get());
    EXPECT_EQ(coordinator.interface.sessionStartGoalText.get(), resetsPrompt ? "" : "Chapter two");
  }
}

TEST(QuickActions, TheClassificationTargetIsWhatIsInFrontElseTheLastSegmentsSource) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_EQ(coordinator.currentClassificationTarget(), std::nullopt);
  harness.start();
  const auto front = [&](const std::string& bundleID, const std::string& name) {
    harness.clock().advance(2);
    coordinator.applyFrontmostAppSnapshot({bundleID, name, 9, std::nullopt, harness.clock().now()});
  };
  front("com.hnc.Discord", "Discord");
  const RuleTarget discord{RuleKind::bundleID, "com.hnc.Discord", "Discord"};
  EXPECT_EQ(coordinator.liveClassificationTarget(), discord);

  // A browser before its first page offers no live target: the last segment's source (the
  // browser as an application) stands in.
  front("com.apple.Safari", "Safari");
  EXPECT_EQ(coordinator.liveClassificationTarget(), std::nullopt);
  EXPECT_EQ(coordinator.currentClassificationTarget(), (RuleTarget{RuleKind::bundleID, "com.apple.Safari", "Safari"}));

  harness.clock().advance(2);
  coordinator.applyBrowserDomainEvent({"Safari", "youtube.com", "https", std::nullopt, std::nullopt, 0, 1});
  EXPECT_EQ(coordinator.currentClassificationTarget(), (RuleTarget{RuleKind::domain, "youtube.com", "youtube.com"}));

  front(std::string(kOwnApplicationBundleID), "Lanternmoss");
  EXPECT_EQ(coordinator.liveClassificationTarget(), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss::test
