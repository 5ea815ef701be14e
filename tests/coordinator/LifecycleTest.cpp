#include <gtest/gtest.h>

#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

TEST(CoordinatorLifecycle, Smoke) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.confirmSessionStartPrompt("Essay", std::nullopt, std::nullopt, FocusSessionMode::cameraLess, "home");
  ASSERT_TRUE(coordinator.live.currentSession.get());
  coordinator.pauseSessionManually();
  EXPECT_EQ(coordinator.live.currentSession.get()->status, SessionStatus::paused);
}

}  // namespace
}  // namespace lanternmoss::test
