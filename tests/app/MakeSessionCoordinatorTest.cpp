#include <gtest/gtest.h>

#include <filesystem>

#include "app/MakeSessionCoordinator.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss::test {
namespace {

namespace fs = std::filesystem;

TEST(MakeSessionCoordinator, TheApplicationsCoordinatorKeepsItsDatabaseInTheSupportFolder) {
  PrivateDesktop desktop;
  const std::shared_ptr<SessionCoordinator> coordinator =
      makeSessionCoordinator(true, {"lanternmoss://challenge?token=abc"});
  EXPECT_TRUE(fs::is_regular_file(desktop.home.path() / "data" / "Lanternmoss" / "Lanternmoss.sqlite"));
  EXPECT_TRUE(coordinator->launchContext().launchedAsLoginItem);
  EXPECT_EQ(coordinator->launchContext().pendingExternalURLs,
            std::vector<std::string>{"lanternmoss://challenge?token=abc"});
  // A test run is a test host: the fixed test policy, so no telemetry.
  EXPECT_EQ(coordinator->telemetryPolicy(), TelemetryPolicy::testPolicy());
  EXPECT_FALSE(coordinator->settings.telemetryEnabled.get());
  EXPECT_TRUE(coordinator->browserDomainWatcher().isObserving());
  EXPECT_TRUE(coordinator->sleepWatcher().isRunning());
  // No display: the Accessibility permission cannot be granted.
  EXPECT_FALSE(coordinator->inputs.accessibilityPermissionGranted.get());
}

TEST(MakeSessionCoordinator, TheCameraWatcherReportsTheMachinesCameraAtLaunch) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/dev", error))
    if (entry.path().filename().string().rfind("video", 0) == 0) GTEST_SKIP() << "this machine has video nodes";
  PrivateDesktop desktop;
  const std::shared_ptr<SessionCoordinator> coordinator = makeSessionCoordinator(false, {});
  // Its status comes from the camera's own thread through the main loop.
  ASSERT_TRUE(processQtEventsUntil(
      [&] { return coordinator->inputs.cameraPermissionState.get() == CameraPermissionState::unavailable; }));
  EXPECT_EQ(coordinator->inputs.cameraStatusDetail.get(), "No camera device is available.");
  EXPECT_FALSE(coordinator->inputs.isCameraCapturing.get());
}

TEST(MakeSessionCoordinator, ADatabaseThatCannotBeOpenedBecomesTheLaunchError) {
  PrivateDesktop desktop;
  fs::create_directories(desktop.home.path() / "data" / "Lanternmoss" / "Lanternmoss.sqlite");
  try {
    makeSessionCoordinator(false, {});
    ADD_FAILURE() << "constructed";
  } catch (const std::exception& error) {
    const LaunchError shown = launchErrorFor(error);
    EXPECT_EQ(shown.title, "Lanternmoss Could Not Start");
    // Said in the program's words; SQLite's ("unable to open database file") is for the log.
    EXPECT_EQ(shown.description,
              "Lanternmoss could not open its data file. Check that its folder exists and that you may write to it.");
  }
}

}  // namespace
}  // namespace lanternmoss::test
