// The application object in-process: its launch states in the window, the tray label and the
// launch panel; the start task's one attempt; the delegate's queue of links and its two hooks;
// the test host, which never builds a coordinator.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/LaunchStatusView.hpp"
#include "app/MainWindow.hpp"
#include "app/MenuBarHeroCard.hpp"
#include "app/MenuBarLaunchPanel.hpp"
#include "app/MenuBarPanel.hpp"
#include "app/TrayController.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/presenters/MenuBarLabelPresentation.hpp"
#include "ui/presenters/SessionStateTexts.hpp"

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
  EXPECT_FALSE(app.tray().iconVisible());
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

// The panel opens with its first control holding the keyboard, and Escape there closes it.
TEST(Application, EscapeClosesTheStatusPanelFromTheControlThatHasTheKeyboard) {
  LanternmossApp app({false,
                      [](const AppLaunchContext&) -> std::shared_ptr<SessionCoordinator> {
                        throw std::runtime_error("The database file could not be opened.");
                      },
                      false,
                      {}});
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::failed; }));
  app.showStatusPanel();
  QWidget* panel = app.tray().panelWindow();
  ASSERT_TRUE(panel && panel->isVisible());
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused && panel->isAncestorOf(focused));
  EXPECT_EQ(focused->objectName(), "launchPanelOpenSupportFolder");
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
}

TEST(Application, OffersCheckForUpdatesOnlyWhenTheUpdateGateAllowsIt) {
  for (const bool allowed : {false, true}) {
    LanternmossApp app(
        {false, [](const AppLaunchContext&) -> std::shared_ptr<SessionCoordinator> { return nullptr; }, allowed, {}});
    auto* menu = app.mainWindow().findChild<QMenu*>("applicationMenu");
    ASSERT_NE(menu, nullptr);
    auto* check = menu->findChild<QAction*>("checkForUpdatesAction");
    EXPECT_EQ(app.appUpdater() != nullptr, allowed);
    if (!allowed) {
      EXPECT_EQ(check, nullptr);
      continue;
    }
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "Check for Updates...");
    EXPECT_TRUE(check->shortcut().isEmpty());
    EXPECT_EQ(menu->actions().front(), check);
  }
}

TEST(LaunchStatusView, ShowsTheWheelWhileStartingAndTheWarningTitleAndFolderButtonAfterAFailure) {
  LaunchStatusView view([] {});
  view.resize(1180, 760);
  view.show();
  const auto visible = [&view](const char* name) {
    auto* found = view.findChild<QWidget*>(name);
    return found && found->isVisible();
  };
  EXPECT_EQ(view.findChild<QWidget*>("launchWordmark")->height(), 92);
  EXPECT_TRUE(visible("launchProgress"));
  EXPECT_EQ(view.findChild<QWidget*>("launchProgress")->size(), QSize(32, 32));
  for (const char* name : {"launchWarningSymbol", "launchErrorTitle", "openSupportFolder"}) EXPECT_FALSE(visible(name));
  auto* message = named<QLabel>(view, "launchMessage");
  EXPECT_EQ(message->text(), "Starting Lanternmoss…");
  EXPECT_EQ(message->font().pixelSize(), 17);

  std::string longError = "unable to open database file:";
  for (int i = 0; i < 12; ++i) longError += " /home/someone/.local/share/Lanternmoss/Lanternmoss.sqlite";
  view.setPresentation(LaunchStatusPresentation{longError, true, "Lanternmoss Could Not Start"});
  QApplication::processEvents();
  EXPECT_FALSE(visible("launchProgress"));
  for (const char* name : {"launchWarningSymbol", "launchErrorTitle", "openSupportFolder"}) EXPECT_TRUE(visible(name));
  EXPECT_EQ(named<QPushButton>(view, "openSupportFolder")->text(), "Open App Data Folder");
  EXPECT_EQ(named<QLabel>(view, "launchErrorTitle")->font().pixelSize(), 17);
  // The description wraps within 520 and shows whole, under the title.
  EXPECT_LE(message->width(), 520);
  EXPECT_TRUE(message->wordWrap());
  EXPECT_GE(message->height(), message->heightForWidth(message->width()));
  EXPECT_GT(message->y(), named<QLabel>(view, "launchErrorTitle")->y());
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

TEST_F(RunningApplication, HandsQueuedLinksToTheConstructionOpensTheOthersAfterItAndLaterOnesAtOnce) {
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
  // The construction tries them as install-attribution links; the challenge link that started
  // the program is then opened as one arriving later would be, not lost.
  SessionCoordinator& c = harness.coordinator();
  EXPECT_EQ(c.interface.selectedDestination.get(), AppDestination::challenges);
  EXPECT_EQ(c.challenges.challengeJoinToken.get(), "EARLY");
  EXPECT_EQ(c.challenges.challengeStatusMessage.get(),
            "Private challenge link loaded. Join it from the Challenges tab.");
  EXPECT_TRUE(app.delegate().pendingExternalURLs.empty());

  c.interface.selectedDestination.set(AppDestination::home);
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

// Each second of a running session reaches the tray's tooltip and the open panel's timer: the
// label then is the one a whole redraw would make.
TEST_F(RunningApplication, EachSecondReachesTheTraysTooltipAndTheOpenPanelsTimer) {
  LanternmossApp app(options());
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::running; }));
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, running({segment(SessionState::focused, "productive_match")}));
  app.showStatusPanel();
  ASSERT_NE(app.tray().livePanel(), nullptr);
  std::string before = currentSessionElapsedText(c);
  for (int second = 1; second <= 2; ++second) {
    SCOPED_TRACE(second);
    c.live.now.set(kTextNow + second);
    const std::string elapsed = currentSessionElapsedText(c);
    ASSERT_NE(elapsed, before);
    before = elapsed;
    const MenuBarLabelPresentation whole = MenuBarLabelPresentation::make(app.facts());
    ASSERT_EQ(whole.timer, elapsed);
    EXPECT_TRUE(
        processQtEventsUntil([&] { return app.tray().iconToolTip() == QString::fromStdString(whole.toolTip()); }, 2))
        << app.tray().iconToolTip().toStdString();
    EXPECT_EQ(app.tray().label(), whole);
    EXPECT_EQ(app.tray().livePanel()->heroCard().timer().text().toStdString(), elapsed);
  }
}

TEST_F(RunningApplication, ALoginLaunchWithoutAutomaticSessionsLeavesTheWindowOnScreen) {
  LanternmossApp app(options());
  app.delegate().launchContext.launchedAsLoginItem = true;
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return app.launchState() == LaunchState::running; }));
  EXPECT_TRUE(app.mainWindow().isVisible());
  EXPECT_EQ(harness.coordinator().live.currentSession.get(), std::nullopt);
}

// Notes, in order, the root view's paints and the tasks left for the first frame as they run.
class LaunchOrder : public QObject {
 public:
  LaunchOrder() { qApp->installEventFilter(this); }
  ~LaunchOrder() override { qApp->removeEventFilter(this); }
  std::function<void()> task(std::string name) {
    return [this, name = std::move(name)] { events.push_back(name); };
  }
  std::vector<std::string> events;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->objectName() == "rootSplitView" &&
        std::find(events.begin(), events.end(), "drawn") == events.end())
      events.push_back("drawn");
    return false;
  }
};

TEST_F(RunningApplication, WorkLeftForTheFirstFrameRunsAfterTheScreenIsDrawnOrAtOnceWhenTheWindowStaysHidden) {
  {
    LaunchOrder order;
    LanternmossApp app(options());
    app.runAfterFirstFrame(order.task("records"));
    app.start();
    ASSERT_TRUE(processQtEventsUntil([&] { return order.events.size() == 2; }));
    EXPECT_EQ(order.events, (std::vector<std::string>{"drawn", "records"}));
    // Once the frame is there, later work waits only for the next turn of the loop.
    app.runAfterFirstFrame(order.task("later"));
    EXPECT_EQ(order.events.size(), 2u);
    ASSERT_TRUE(processQtEventsUntil([&] { return order.events.size() == 3; }));
    EXPECT_EQ(order.events.back(), "later");
  }
  harness.quit();
  harness.seedSetting("automatic_session_on_login_enabled", "true");
  LaunchOrder order;
  LanternmossApp app(options());
  app.delegate().launchContext.launchedAsLoginItem = true;
  app.runAfterFirstFrame(order.task("records"));
  app.start();
  ASSERT_TRUE(processQtEventsUntil([&] { return !order.events.empty(); }));
  EXPECT_FALSE(app.mainWindow().isVisible());
  EXPECT_EQ(order.events, (std::vector<std::string>{"records"}));
}

}  // namespace
}  // namespace lanternmoss::test
