// The application object in-process: its launch states in the window, the tray label and the
// launch panel; the start task's one attempt; the delegate's queue of links and its two hooks;
// the test host, which never builds a coordinator.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <stdexcept>

#include "app/LanternmossApp.hpp"
#include "app/LaunchStatusView.hpp"
#include "app/MainWindow.hpp"
#include "app/MenuBarLaunchPanel.hpp"
#include "app/TrayController.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss::test {
namespace {

template <class W>
W* named(QWidget& root, const char* name) {
  return root.findChild<W*>(name);
}

struct CountingFactory {
  int calls = 0;
  std::optional<AppLaunchContext> context;
};

TEST(TestHostApplication, ShowsAnEmptyTinyWindowTestPlaceholdersAndNeverBuildsACoordinator) {
  CountingFactory factory;
  LanternmossApp app({true,
                      [&factory](const AppLaunchContext&) -> std::shared_ptr<SessionCoordinator> {
                        ++factory.calls;
                        return nullptr;
                      },
                      false,
                      {}});
  app.start();
  app.bootstrapCoordinator();
  QApplication::processEvents();
  EXPECT_EQ(factory.calls, 0);
  EXPECT_EQ(app.coordinator(), nullptr);
  EXPECT_EQ(app.mainWindow().size(), QSize(1, 1));
  EXPECT_EQ(app.mainWindow().launchView(), nullptr);
  EXPECT_EQ(app.tray().label().title, "Tests");
  EXPECT_EQ(app.tray().label().symbolName, "checkmark.circle");
  EXPECT_EQ(app.tray().label().accessibilityLabel, "Lanternmoss test host");
  EXPECT_FALSE(app.tray().icon().isVisible());
  app.showStatusPanel();
  ASSERT_NE(app.tray().launchPanel(), nullptr);
  EXPECT_EQ(app.tray().launchPanel()->presentation().message, "Running tests");
  EXPECT_EQ(app.tray().launchPanel()->width(), MenuBarLaunchPanel::kWidth);
}

TEST(Application, AFailedStartIsShownInWindowTrayAndPanelAndNeverRetried) {
  CountingFactory factory;
  LanternmossApp app({false,
                      [&factory](const AppLaunchContext&) -> std::shared_ptr<SessionCoordinator> {
                        ++factory.calls;
                        throw std::runtime_error("The database file could not be opened.");
                      },
                      false,
                      {}});
  EXPECT_EQ(app.launchState(), LaunchState::starting);
  EXPECT_EQ(app.tray().label().title, "Starting");
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::failed; }));
  EXPECT_EQ(factory.calls, 1);
  EXPECT_EQ(app.launchError(), "The database file could not be opened.");

  LaunchStatusView& view = *app.mainWindow().launchView();
  EXPECT_TRUE(view.presentation().isError);
  EXPECT_EQ(named<QLabel>(view, "launchErrorTitle")->text(), "Lanternmoss Could Not Start");
  EXPECT_EQ(named<QLabel>(view, "launchMessage")->text(), "The database file could not be opened.");
  EXPECT_TRUE(named<QPushButton>(view, "openSupportFolder")->isVisible());
  EXPECT_EQ(app.tray().label().title, "Error");
  EXPECT_EQ(app.tray().label().tint, NamedColor::red);
  app.showStatusPanel();
  EXPECT_EQ(app.tray().launchPanel()->presentation().statusTitle, "Lanternmoss Could Not Start");
  EXPECT_EQ(app.tray().launchPanel()->presentation().message, "The database file could not be opened.");

  // Hidden and shown again: the same error, no second attempt.
  app.mainWindow().close();
  app.revealMainWindow();
  QApplication::processEvents();
  app.bootstrapCoordinator();
  EXPECT_EQ(factory.calls, 1);
  EXPECT_EQ(named<QLabel>(view, "launchMessage")->text(), "The database file could not be opened.");
  // Links keep being queued and are never handled.
  app.delegate().handleIncomingURL("lanternmoss://challenge?token=T1");
  EXPECT_EQ(app.delegate().pendingExternalURLs, std::vector<std::string>{"lanternmoss://challenge?token=T1"});
}

class RunningApplication : public ::testing::Test {
 protected:
  LanternmossApp::Options options() {
    return {false,
            [this](const AppLaunchContext& context) {
              ++factory.calls;
              factory.context = context;
              harness.launchedAsLoginItem = context.launchedAsLoginItem;
              return harness.launch().shared_from_this();
            },
            false,
            {}};
  }

  CoordinatorHarness harness;
  CountingFactory factory;
};

TEST_F(RunningApplication, HandsQueuedLinksToTheConstructionAndLaterOnesToTheCoordinator) {
  LanternmossApp app(options());
  // The link that launched the program, and a line that is no URL (dropped).
  app.delegate().handleIncomingURL("lanternmoss://install-attribution?payload=x&signature=y");
  app.delegate().handleIncomingURL("not a url");
  app.delegate().handleIncomingURL("lanternmoss://challenge?token=EARLY");
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::running; }));
  ASSERT_TRUE(factory.context);
  EXPECT_EQ(factory.context->pendingExternalURLs,
            (std::vector<std::string>{"lanternmoss://install-attribution?payload=x&signature=y",
                                      "lanternmoss://challenge?token=EARLY"}));
  EXPECT_TRUE(app.delegate().pendingExternalURLs.empty());
  // Queued links are tried as install-attribution links only: the challenge link is not opened.
  SessionCoordinator& c = harness.coordinator();
  EXPECT_EQ(c.interface.selectedDestination.get(), AppDestination::home);

  app.delegate().handleIncomingURL("lanternmoss://challenge?token=LATER");
  EXPECT_EQ(c.interface.selectedDestination.get(), AppDestination::challenges);
  EXPECT_EQ(c.challenges.challengeJoinToken.get(), "LATER");
  ASSERT_NE(app.mainWindow().rootView(), nullptr);
  ASSERT_TRUE(processQtEventsUntil([&] { return app.mainWindow().windowTitle() == "Challenges"; }));
}

TEST_F(RunningApplication, QuitPausesOnlyARunningSessionAndByHand) {
  LanternmossApp app(options());
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::running; }));
  // Nothing to pause: quitting changes nothing.
  app.delegate().applicationWillTerminate();
  EXPECT_EQ(harness.coordinator().live.currentSession.get(), std::nullopt);

  harness.start();
  ASSERT_TRUE(harness.coordinator().isSessionRunning());
  app.delegate().applicationWillTerminate();
  const auto& session = harness.coordinator().live.currentSession.get();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status, SessionStatus::paused);
  EXPECT_EQ(session->lastPauseReason, "manual");
  EXPECT_EQ(harness.lifecycleRows().back(), "pause:manual");
}

TEST_F(RunningApplication, ALoginLaunchWithAutomaticSessionsHidesTheWindowAndStartsOne) {
  harness.seedSetting("automatic_session_on_login_enabled", "true");
  LanternmossApp app(options());
  app.delegate().launchContext.launchedAsLoginItem = true;
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::running; }));
  EXPECT_TRUE(factory.context->launchedAsLoginItem);
  EXPECT_FALSE(app.mainWindow().isVisible());
  EXPECT_TRUE(harness.coordinator().isSessionRunning());
  EXPECT_TRUE(app.tray().label().timer.has_value());
}

TEST_F(RunningApplication, ALoginLaunchWithoutAutomaticSessionsLeavesTheWindowOnScreen) {
  LanternmossApp app(options());
  app.delegate().launchContext.launchedAsLoginItem = true;
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::running; }));
  EXPECT_TRUE(app.mainWindow().isVisible());
  EXPECT_EQ(harness.coordinator().live.currentSession.get(), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss::test
