// A live notice through the desktop's notification service on a private bus, and its quick
// action back to the coordinator.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/FreedesktopNotificationCenter.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/FakeNotificationService.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss::test {
namespace {

TEST(LiveNotifications, OnTheDesktopsNotificationServiceMarkProductiveComesBackAsARule) {
  PrivateDBus bus;
  FakeNotificationService service(bus.address());
  CoordinatorHarness harness;
  harness.userNotificationCenter =
      std::make_shared<FreedesktopNotificationCenter>(bus.address(), Logger(kLogSubsystem, "Notifications", -1));
  SessionCoordinator& coordinator = harness.launch();
  const auto settle = [&](const std::function<bool()>& done) {
    return processQtEventsUntil([&] {
      harness.loop().drain();
      return done();
    });
  };
  ASSERT_TRUE(settle([&] {
    return coordinator.notifications.notificationPermissionState.get() == NotificationPermissionState::authorized;
  }));
  harness.start();
  harness.clock().advance(2);
  coordinator.applyFrontmostAppSnapshot({"com.hnc.Discord", "Discord", 7, std::nullopt, harness.clock().now()});
  harness.loop().drain();
  const std::optional<Json> notify = service.nextNotify();
  ASSERT_TRUE(notify);
  EXPECT_EQ(notify->at("summary"), Json("Distracting app or site"));
  EXPECT_NE(notify->at("body").get<std::string>().find("Discord"), std::string::npos);
  EXPECT_NE(notify->at("actions").dump().find("mark_productive"), std::string::npos);

  const auto productiveRules = [&] {
    return harness
        .rows(
            "SELECT COUNT(*) AS n FROM rules WHERE match_value = 'com.hnc.Discord' AND classification = "
            "'productive';")
        .at(0)
        .at("n")
        .get<int>();
  };
  ASSERT_EQ(productiveRules(), 0);
  // The service's answer to the post carries the id; an action for an id this process has not
  // been told of yet is not ours, so the click waits for that answer, as a user's would.
  ASSERT_TRUE(settle([&] {
    const std::vector<std::string> lines = harness.log().lines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("Scheduled local notification") != std::string::npos;
    });
  }));
  service.tell("invoke " + std::to_string(notify->at("id").get<unsigned>()) + " mark_productive");
  ASSERT_TRUE(settle([&] { return coordinator.interface.warningBanner.get() == "Marked Discord as Productive."; }));
  EXPECT_EQ(productiveRules(), 1);
}

}  // namespace
}  // namespace lanternmoss::test
