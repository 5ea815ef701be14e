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
}

// Our own window in front is never a target itself: it names what the user came from, so the
// buttons reached with the keyboard in our window classify that, and a session that has seen
// nothing else in front offers nothing live.
TEST(QuickActions, OurOwnWindowInFrontNamesTheApplicationTheUserCameFrom) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const auto front = [&](const std::string& bundleID, const std::string& name) {
    harness.clock().advance(2);
    coordinator.applyFrontmostAppSnapshot({bundleID, name, 9, std::string("notes.txt"), harness.clock().now()});
  };
  const std::string own(kOwnApplicationBundleID);
  front(own, "Lanternmoss");
  EXPECT_EQ(coordinator.liveClassificationTarget(), std::nullopt);

  const RuleTarget discord{RuleKind::bundleID, "com.hnc.Discord", "Discord"};
  front("com.hnc.Discord", "Discord");
  front(own, "Lanternmoss");
  EXPECT_EQ(coordinator.liveClassificationTarget(), discord);
  EXPECT_EQ(coordinator.currentClassificationTarget(), discord);
  // What the session judges stays our own window.
  EXPECT_EQ(coordinator.inputs.liveFrontmostAppBundleID.get(), own);
  // The desktop losing track on the way, or our window again, keeps it.
  harness.clock().advance(1);
  coordinator.applyFrontmostAppUnknown(harness.clock().now());
  front(own, "Lanternmoss");
  EXPECT_EQ(coordinator.currentClassificationTarget(), discord);
  ASSERT_TRUE(coordinator.classifyCurrentActivity(RuleClassification::productive));
  EXPECT_EQ(harness.rows("SELECT classification FROM rules WHERE match_value = 'com.hnc.Discord'"),
            Json::parse(R"([{"classification":"productive"}])"));

  // A browser's page came last: the page is what it names.
  front("com.apple.Safari", "Safari");
  harness.clock().advance(2);
  coordinator.applyBrowserDomainEvent({"Safari", "youtube.com", "https", std::nullopt, std::nullopt, 0, 1});
  front(own, "Lanternmoss");
  EXPECT_EQ(coordinator.currentClassificationTarget(), (RuleTarget{RuleKind::domain, "youtube.com", "youtube.com"}));

  // Nobody watched while no session was live: the next session starts knowing nothing before.
  coordinator.stopSessionManually();
  EXPECT_EQ(coordinator.inputs.lastOtherFrontmostApp.get(), std::nullopt);
  harness.start();
  front(own, "Lanternmoss");
  EXPECT_EQ(coordinator.liveClassificationTarget(), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss::test
