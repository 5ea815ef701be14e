// The Wayland sources on a real wlroots compositor: headless sway as a user of the test's own,
// the test's own clients (a Qt window on the wayland platform and foot), focus moved with
// swaymsg and a key typed with wtype. Everything started here is stopped by process id.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FallbackActiveWindowSource.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "platform/wayland/NotifiedIdleTime.hpp"
#include "platform/wayland/SwayIpcToplevels.hpp"
#include "platform/wayland/ToplevelActivity.hpp"
#include "platform/wayland/WaylandConnection.hpp"
#include "platform/wayland/WaylandIdleNotification.hpp"
#include "platform/wayland/WlrForeignToplevelList.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/Process.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

// The program's descriptor watch, counting the times the compositor's socket woke it.
class CountingDescriptorWatch final : public DescriptorWatch {
 public:
  Subscription watchReadable(int descriptor, std::function<void()> onReadable) override {
    return watch_.watchReadable(descriptor, [this, onReadable = std::move(onReadable)] {
      ++wakeups;
      onReadable();
    });
  }

  int wakeups = 0;

 private:
  QtDescriptorWatch watch_;
};

// The app name and title of a window, as the activations are written; "none" for no window.
std::string described(const std::optional<ActiveWindow>& window) {
  return window ? window->appName + "|" + window->title.value_or("-") : "none";
}

std::vector<std::pair<std::string, std::string>> neededPrograms() {
  auto programs = test::HeadlessSway::programs();
  programs.emplace_back("foot", "foot");
  programs.emplace_back("wtype", "wtype");
  return programs;
}

class WlrootsSourcesOnHeadlessSway : public ::testing::Test {
 protected:
  // What the compositor is started with.
  virtual test::HeadlessSway::Options swayOptions() const { return {}; }

  void SetUp() override {
    auto programs = neededPrograms();
    if (swayOptions().xwayland)
      programs.insert(programs.end(), {{"Xwayland", "xwayland"}, {"xhost", "x11-xserver-utils"}});
    if (const auto missing = test::missingPrograms(programs)) GTEST_SKIP() << *missing;
    sway = std::make_unique<test::HeadlessSway>(swayOptions());
    connection = std::make_unique<WaylandConnection>(watch, loop, log.logger("Wayland"), sway->waylandDisplay());
    list = std::make_unique<WlrForeignToplevelList>(*connection, activity);
    notification = std::make_unique<WaylandIdleNotification>(*connection, idle);
  }

  void TearDown() override {
    subscription.cancel();
    notification.reset();
    list.reset();
    connection.reset();
  }

  // Observes the activity as a session's watcher does, collecting the activations.
  void observeActivations() {
    subscription = activity.observeActivation([this](const ActiveWindow& window) {
      activations.push_back(window.appName + "|" + window.title.value_or("-"));
    });
  }

  // A Qt window on the wayland platform, shown before this returns.
  std::unique_ptr<test::ChildProcess> qtWindow(const std::string& appID, const std::string& title) {
    auto window = sway->compositor().startClient(
        {test::siblingProgram("lm_test_wayland_window").string(), "--app-id", appID, "--title", title});
    EXPECT_TRUE(window->waitForLineContaining("shown")) << window->output();
    return window;
  }

  // A foot terminal that runs a command that changes nothing.
  std::unique_ptr<test::ChildProcess> terminal(const std::string& appID, const std::string& title) {
    auto foot = sway->compositor().startClient({"foot", "--app-id=" + appID, "--title=" + title, "sleep", "600"});
    EXPECT_TRUE(sway->waitForWindow(appID)) << foot->output();
    return foot;
  }

  // A loaded machine may take seconds to start Xwayland and hand a window over: a wait for a
  // state, not a timing.
  static constexpr double kPatienceSeconds = 30;

  bool activeIs(const std::string& expected) {
    return test::processQtEventsUntil([&] { return described(activity.activeWindow()) == expected; }, kPatienceSeconds);
  }

  // Waits until the latest activation heard is `expected`.
  bool lastActivationIs(const std::string& expected) {
    return test::processQtEventsUntil([&] { return !activations.empty() && activations.back() == expected; },
                                      kPatienceSeconds);
  }

  std::unique_ptr<test::HeadlessSway> sway;
  test::CapturedLog log;
  CountingDescriptorWatch watch;
  QtMainLoop loop;
  ToplevelActivity activity{loop, DesktopEntries({}), log.logger("Wayland")};
  NotifiedIdleTime idle;
  std::unique_ptr<WaylandConnection> connection;
  std::unique_ptr<WlrForeignToplevelList> list;
  std::unique_ptr<WaylandIdleNotification> notification;
  Subscription subscription;
  std::vector<std::string> activations;
};

TEST_F(WlrootsSourcesOnHeadlessSway, TheCompositorOffersItsToplevelListAndAnIdleNotification) {
  ASSERT_TRUE(connection->connected());
  ASSERT_TRUE(connection->global("zwlr_foreign_toplevel_manager_v1").has_value());
  // Offered, and trusted for it, but bound only once observed.
  EXPECT_EQ(list->version(), 3u);
  EXPECT_EQ(list->boundVersion(), std::nullopt);
  EXPECT_TRUE(activity.accessibilityTrusted());
  observeActivations();
  EXPECT_EQ(list->boundVersion(), 3u);
  // sway 1.7 offers only the older idle protocol; a newer one offers the standard first.
  const std::string expected =
      connection->global("ext_idle_notifier_v1") ? "ext_idle_notifier_v1" : "org_kde_kwin_idle";
  EXPECT_EQ(notification->protocol(), expected);
  EXPECT_EQ(log.text(), "");
}

TEST_F(WlrootsSourcesOnHeadlessSway, UnobservedTheListIsNotBoundAndNoWindowChangeWakesTheProgram) {
  // The idle notification would wake the program too: this test is about the windows.
  notification.reset();
  const auto shell = terminal("lm-terminal", "build");
  const auto editor = qtWindow("org.example.Editor", "notes.txt");
  ASSERT_TRUE(connection->roundtrip());
  QCoreApplication::processEvents();
  watch.wakeups = 0;

  // The window in front retitles itself, as a clock or a progress bar in a title does.
  const auto retitle = [&](const std::string& stem) {
    for (int i = 1; i <= 10; ++i) editor->writeInput("title " + stem + " " + std::to_string(i) + "\n");
    EXPECT_TRUE(sway->waitForWindow("org.example.Editor", stem + " 10"));
  };
  retitle("unobserved");
  test::processQtEventsUntil([] { return false; }, 0.5);
  EXPECT_EQ(watch.wakeups, 0);
  EXPECT_EQ(list->boundVersion(), std::nullopt);
  EXPECT_EQ(described(activity.activeWindow()), "none");
  // Not listening is no loss: the permission screens still read the desktop as trusted.
  EXPECT_TRUE(activity.accessibilityTrusted());

  // Observed, the same changes reach it.
  observeActivations();
  retitle("observed");
  ASSERT_TRUE(activeIs("org.example.Editor|observed 10"));
  EXPECT_GT(watch.wakeups, 0);
  EXPECT_EQ(log.text(), "");
}

TEST_F(WlrootsSourcesOnHeadlessSway,
       AnObserverStartsFromTheWindowInFrontWithoutAnActivationAndAfterTheLastGoesANewOneDoesToo) {
  const auto shell = terminal("lm-terminal", "build");
  const auto editor = qtWindow("org.example.Editor", "notes.txt");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return sway->focusedAppID() == "org.example.Editor"; }));
  std::vector<ActiveWindowEvent::Kind> told;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::string front = round == 0 ? "org.example.Editor|notes.txt" : "lm-terminal|build";
    const std::string other = round == 0 ? "lm-terminal" : "org.example.Editor";
    EXPECT_EQ(described(activity.activeWindow()), "none");
    // Known as soon as the observer is: its first sample follows at once.
    Subscription events = activity.observe([&](const ActiveWindowEvent& event) { told.push_back(event.kind); });
    EXPECT_EQ(described(activity.activeWindow()), front);
    observeActivations();
    // The window in front was there before: it is no activation, now or once the loop has run.
    test::processQtEventsUntil([] { return false; }, 0.5);
    EXPECT_TRUE(activations.empty()) << activations.front();
    // A window brought to the front afterwards is one.
    sway->focus(other);
    ASSERT_TRUE(lastActivationIs(round == 0 ? "lm-terminal|build" : "org.example.Editor|notes.txt"));
    EXPECT_EQ(activations.size(), 1u);
    EXPECT_EQ(told, std::vector{ActiveWindowEvent::Kind::activated});

    // The last observer goes: the list is released, which is no loss.
    subscription.cancel();
    ASSERT_EQ(list->boundVersion(), 3u);
    events.cancel();
    EXPECT_EQ(list->boundVersion(), std::nullopt);
    EXPECT_TRUE(activity.accessibilityTrusted());
    activations.clear();
    told.clear();
  }
  EXPECT_EQ(log.text(), "");
}

TEST_F(WlrootsSourcesOnHeadlessSway, FocusMovesAreActivationsWithTheAppIDAndTitleAndARetitleIsSeenWithoutOne) {
  observeActivations();
  const auto editor = qtWindow("org.example.Editor", "notes.txt");
  const auto shell = terminal("lm-terminal", "build");
  // A new window takes the focus.
  ASSERT_TRUE(activeIs("lm-terminal|build"));

  sway->focus("org.example.Editor");
  ASSERT_TRUE(activeIs("org.example.Editor|notes.txt"));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.size() >= 2; }));
  sway->focus("lm-terminal");
  ASSERT_TRUE(activeIs("lm-terminal|build"));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.size() >= 3; }));

  // The editor behind retitles itself: nothing comes to the front.
  editor->writeInput("title notes.txt – saved\n");
  // The compositor tells its list as it takes the new title; a round trip brings that in.
  ASSERT_TRUE(sway->waitForWindow("org.example.Editor", "notes.txt – saved"));
  ASSERT_TRUE(connection->roundtrip());
  QCoreApplication::processEvents();
  EXPECT_EQ(activations,
            (std::vector<std::string>{"lm-terminal|build", "org.example.Editor|notes.txt", "lm-terminal|build"}));
  sway->focus("org.example.Editor");
  ASSERT_TRUE(activeIs("org.example.Editor|notes.txt – saved"));
  // The activation is told after the front is known.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.size() >= 4; }));

  // The window in front retitles itself: the next sample sees it, as an activation does not.
  const std::size_t before = activations.size();
  editor->writeInput("title draft 2\n");
  ASSERT_TRUE(activeIs("org.example.Editor|draft 2"));
  QCoreApplication::processEvents();
  EXPECT_EQ(activations.size(), before);
  EXPECT_EQ(activations.back(), "org.example.Editor|notes.txt – saved");
  EXPECT_EQ(log.text(), "");
}

TEST_F(WlrootsSourcesOnHeadlessSway, ClosingTheWindowInFrontHandsTheFrontToTheNextAndClosingTheLastLeavesNone) {
  observeActivations();
  const auto shell = terminal("lm-terminal", "build");
  auto editor = qtWindow("org.example.Editor", "notes.txt");
  ASSERT_TRUE(activeIs("org.example.Editor|notes.txt"));
  editor->stop();
  ASSERT_TRUE(activeIs("lm-terminal|build"));
  ASSERT_TRUE(lastActivationIs("lm-terminal|build"));
  shell->stop();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !activity.activeWindow().has_value(); }));
  EXPECT_TRUE(activity.accessibilityTrusted());
}

// sway's IPC tells the same windows as its toplevel list, with the same names.
TEST_F(WlrootsSourcesOnHeadlessSway, SwaysIpcTellsFocusTitlesAnEmptyWorkspaceAndClosedWindowsAsTheListDoes) {
  ToplevelActivity ipcActivity{loop, DesktopEntries({}), log.logger("Wayland")};
  SwayIpcToplevels ipc(SwayIpcAddress{sway->commandSocket()}, loop, watch, ipcActivity, log.logger("Wayland"));
  auto editor = qtWindow("org.example.Editor", "notes.txt");
  const auto shell = terminal("lm-terminal", "build");
  EXPECT_FALSE(ipc.connected());
  // Observed, it connects without waiting and takes the tree: the window in front is there
  // without an activation.
  Subscription observed = ipcActivity.observeActivation(
      [this](const ActiveWindow& window) { activations.push_back(window.appName + "|" + window.title.value_or("-")); });
  EXPECT_TRUE(ipc.connected());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return ipcActivity.accessibilityTrusted(); }));
  EXPECT_EQ(described(ipcActivity.activeWindow()), "lm-terminal|build");

  sway->focus("org.example.Editor");
  ASSERT_TRUE(lastActivationIs("org.example.Editor|notes.txt"));
  editor->writeInput("title draft 2\n");
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] { return described(ipcActivity.activeWindow()) == "org.example.Editor|draft 2"; }));
  // A workspace without windows in front: none, and the way back is an activation.
  sway->swaymsg({"workspace 5"});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !ipcActivity.activeWindow().has_value(); }));
  sway->swaymsg({"workspace 1"});
  ASSERT_TRUE(lastActivationIs("org.example.Editor|draft 2"));
  editor->stop();
  ASSERT_TRUE(lastActivationIs("lm-terminal|build"));
  EXPECT_EQ(activations, (std::vector<std::string>{"org.example.Editor|notes.txt", "org.example.Editor|draft 2",
                                                   "lm-terminal|build"}));

  // Nobody observes: the socket is closed.
  observed.cancel();
  EXPECT_FALSE(ipc.connected());
  EXPECT_EQ(log.text(), "");
}

TEST_F(WlrootsSourcesOnHeadlessSway, IdleTimeGrowsWithoutInputAndDropsAtAKeyPress) {
  const auto shell = terminal("lm-terminal", "build");
  int returns = 0;
  const Subscription observer = idle.observeReturn([&] { ++returns; });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return idle.idleSeconds() >= 1.5; }, 30));
  EXPECT_EQ(returns, 0);
  const test::ProcessResult typed = sway->compositor().run({"wtype", "x"});
  ASSERT_EQ(typed.exitStatus, 0) << typed.output;
  // The compositor's word that the user is back is told as it comes. Awaited as such: a loaded
  // machine may also take the next pause's start, a second later, in the same turn, and the idle
  // time is then never seen at 0.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return returns > 0; }));
  EXPECT_EQ(returns, 1);
  // And it counts again once the user has left the keys alone.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return idle.idleSeconds() >= 1; }, 30));
}

TEST_F(WlrootsSourcesOnHeadlessSway, ACompositorThatGoesAwayLeavesNothingToTellSaysSoOnceAndIsReachedAgainWhenBack) {
  observeActivations();
  auto shell = terminal("lm-terminal", "build");
  ASSERT_TRUE(activeIs("lm-terminal|build"));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return idle.idleSeconds() >= 1; }, 30));
  std::vector<ActiveWindowEvent::Kind> told;
  const Subscription losses = activity.observe([&](const ActiveWindowEvent& event) { told.push_back(event.kind); });
  sway->compositor().kill();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !connection->connected(); }));
  // The hang-up is seen at once, and the observers hear that the window in front is unknown.
  EXPECT_EQ(told, std::vector{ActiveWindowEvent::Kind::lost});
  EXPECT_FALSE(activity.accessibilityTrusted());
  EXPECT_FALSE(activity.activeWindow().has_value());
  EXPECT_EQ(idle.idleSeconds(), std::nullopt);
  // While no compositor listens, each try to connect again fails without a word.
  test::processQtEventsUntil([] { return false; }, 1);
  EXPECT_FALSE(connection->connected());
  ASSERT_EQ(log.entries().size(), 1u) << log.text();
  EXPECT_EQ(log.entries()[0].level, "error");
  EXPECT_NE(log.entries()[0].message.find("The Wayland compositor closed the connection"), std::string::npos);

  // The compositor comes back on the same socket: its list and idle notification are bound
  // again, and a window in front is an activation again.
  shell.reset();
  sway->compositor().restart();
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] { return activity.accessibilityTrusted() && notification->protocol().has_value(); },
      WaylandConnection::kLongestReconnectSeconds * 2));
  const auto editor = qtWindow("org.example.Editor", "notes.txt");
  ASSERT_TRUE(activeIs("org.example.Editor|notes.txt"));
  ASSERT_TRUE(lastActivationIs("org.example.Editor|notes.txt"));
  EXPECT_EQ(log.linesContaining("Connected to the Wayland compositor again"), 1u) << log.text();
  EXPECT_EQ(log.entries().size(), 2u) << log.text();
}

TEST_F(WlrootsSourcesOnHeadlessSway, ACompositorBackWhileNobodyObservesIsOfferedAgainAndBoundOnlyOnceObserved) {
  auto shell = terminal("lm-terminal", "build");
  sway->compositor().kill();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !connection->connected(); }));
  EXPECT_FALSE(activity.accessibilityTrusted());
  shell.reset();
  sway->restart();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activity.accessibilityTrusted(); },
                                         WaylandConnection::kLongestReconnectSeconds * 2));
  EXPECT_EQ(list->boundVersion(), std::nullopt);
  EXPECT_EQ(list->version(), 3u);

  const auto notes = qtWindow("org.example.Notes", "again");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return sway->focusedAppID() == "org.example.Notes"; }));
  observeActivations();
  EXPECT_EQ(described(activity.activeWindow()), "org.example.Notes|again");
  const auto editor = qtWindow("org.example.Editor", "notes.txt");
  ASSERT_TRUE(lastActivationIs("org.example.Editor|notes.txt"));
  EXPECT_EQ(activations.size(), 1u);
}

// sway under Xwayland: an X window's title goes to the toplevel list as it is.
class WlrootsSourcesOnSwayWithXwayland : public WlrootsSourcesOnHeadlessSway {
 protected:
  test::HeadlessSway::Options swayOptions() const override {
    return {.configuration = "", .bar = false, .xwayland = true};
  }

  // An X window of the class after --class, once sway shows it. Now and then sway 1.10 never
  // takes up a window Xwayland has mapped (it is in no workspace, and nothing is told of it):
  // such a window is opened again, as its user would.
  std::unique_ptr<test::ChildProcess> xWindow(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {test::siblingProgram("lm_test_window").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto classOption = std::find(arguments.begin(), arguments.end(), "--class");
    const std::string className =
        classOption != arguments.end() && classOption + 1 != arguments.end() ? *(classOption + 1) : "";
    for (int attempt = 1;; ++attempt) {
      auto window = sway->compositor().startClient(command, {{"DISPLAY", *sway->xDisplay()}});
      EXPECT_TRUE(window->waitForLineContaining("window ")) << window->output();
      if (attempt == 3 || sway->waitForWindow(className, std::nullopt, std::chrono::seconds(10))) return window;
    }
  }
};

TEST_F(WlrootsSourcesOnSwayWithXwayland, DroppedForATitleTooLongToSendTheSourcesComeBackOnceTheWindowIsGone) {
  observeActivations();
  const auto shell = terminal("lm-terminal", "build");
  ASSERT_TRUE(activeIs("lm-terminal|build"));
  // A title of 4,000 bytes still fits in one of the protocol's messages. (Xwayland may hand the
  // window over before its title: the title then comes as a change, which is no activation.)
  auto fits = xWindow({"--class", "Fits", "--title-bytes", "4000"});
  ASSERT_TRUE(activeIs("Fits|" + std::string(4000, 'x')));
  fits.reset();
  ASSERT_TRUE(activeIs("lm-terminal|build"));
  ASSERT_TRUE(connection->connected());

  // One of 5,000 bytes does not: the compositor gives up on every client of its list, and hangs
  // up when the client next speaks, as the liveness check of a session does; again each time
  // this one comes back while the window is there.
  const Subscription checked = connection->checkLiveness();
  auto tooLong = xWindow({"--class", "TooLong", "--title-bytes", "5000"});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !connection->connected(); }))
      << (activations.empty() ? 0 : activations.back().size()) << "\n"
      << sway->compositor().log() << log.text();
  EXPECT_FALSE(activity.accessibilityTrusted());
  EXPECT_FALSE(activity.activeWindow().has_value());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return log.linesContaining("again, 2 times in a row") == 1; }))
      << log.text();

  tooLong.reset();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activity.accessibilityTrusted(); },
                                         WaylandConnection::kLongestReconnectSeconds * 2));
  ASSERT_TRUE(activeIs("lm-terminal|build"));
  const auto editor = qtWindow("org.example.Editor", "notes.txt");
  ASSERT_TRUE(lastActivationIs("org.example.Editor|notes.txt"));
  // The losses in a row are told at the 1st, 2nd, 4th ...: a handful of lines, never one each.
  EXPECT_GE(log.linesContaining("The Wayland compositor closed the connection"), 2u) << log.text();
  EXPECT_LE(log.linesContaining("The Wayland compositor closed the connection"), 4u) << log.text();
}

TEST_F(WlrootsSourcesOnSwayWithXwayland,
       WhileAWindowsTitleIsTooLongForTheListSwaysIpcTellsTheWindowsAndTheConnectionStays) {
  // The wlroots desktop's active window: the list, and sway's IPC where it cannot be read.
  ToplevelActivity ipcActivity{loop, DesktopEntries({}), log.logger("Wayland")};
  SwayIpcToplevels ipc(SwayIpcAddress{sway->commandSocket()}, loop, watch, ipcActivity, log.logger("Wayland"));
  FallbackActiveWindowSource window(activity, &ipcActivity, loop, log.logger("Wayland"),
                                    {"the compositor's toplevel list", "sway's IPC"});
  const Subscription liveness = activity.whileObserved([this, checked = std::make_shared<Subscription>()](bool on) {
    *checked = on ? connection->checkLiveness() : Subscription();
  });
  subscription = window.observeActivation(
      [this](const ActiveWindow& front) { activations.push_back(front.appName + "|" + front.title.value_or("-")); });
  const auto shell = terminal("lm-terminal", "build");
  ASSERT_TRUE(lastActivationIs("lm-terminal|build"));
  EXPECT_FALSE(window.usesSecond());

  // The window of 5,000 bytes takes the front: sway drops the list's clients, and the windows are
  // followed through its IPC, with the long title cut as any other.
  auto tooLong = xWindow({"--class", "TooLong", "--title-bytes", "5000"});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return window.usesSecond(); }, 20)) << log.text();
  const std::string cut = "TooLong|" + std::string(kMaximumWindowTitleBytes, 'x');
  ASSERT_TRUE(test::processQtEventsUntil([&] { return described(window.activeWindow()) == cut; })) << log.text();
  EXPECT_TRUE(window.accessibilityTrusted());
  // Each move is waited for before the next: two at once are one burst, the first told never.
  const auto focusAndWait = [&](const std::string& criteria, const std::string& expected) {
    const std::size_t before = activations.size();
    sway->swaymsg({criteria + " focus"});
    return test::processQtEventsUntil([&] { return activations.size() > before && activations.back() == expected; });
  };
  ASSERT_TRUE(focusAndWait("[app_id=\"^lm-terminal$\"]", "lm-terminal|build"));
  ASSERT_TRUE(focusAndWait("[class=\"^TooLong$\"]", cut));

  // The list no longer bound, nothing drops the connection, which the idle time needs.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return connection->connected(); },
                                         WaylandConnection::kLongestReconnectSeconds * 2));
  const std::size_t closed = log.linesContaining("The Wayland compositor closed the connection");
  test::processQtEventsUntil([] { return false; }, WaylandConnection::kLivenessSeconds * 2);
  EXPECT_TRUE(connection->connected());
  EXPECT_EQ(log.linesContaining("The Wayland compositor closed the connection"), closed) << log.text();
  EXPECT_TRUE(idle.idleSeconds().has_value());

  // The window goes: the IPC still serves for this observation.
  tooLong.reset();
  ASSERT_TRUE(lastActivationIs("lm-terminal|build"));
  EXPECT_TRUE(window.usesSecond());
  EXPECT_EQ(log.linesContaining("The active window is followed through sway's IPC"), 1u) << log.text();
}

// The liveness check, its timers turned by the test: a compositor that stops answering is a
// lost one, and it is reached again once it answers.
TEST(WaylandConnectionLiveness, ACompositorThatStopsAnsweringIsLostWhileCheckedAndReachedAgainOnceItAnswers) {
  if (const auto missing = test::missingPrograms(test::HeadlessSway::programs())) GTEST_SKIP() << *missing;
  test::HeadlessSway sway;
  test::CapturedLog log;
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  QtDescriptorWatch watch;
  WaylandConnection connection(watch, loop, log.logger("Wayland"), sway.waylandDisplay());
  ToplevelActivity activity{loop, DesktopEntries({}), log.logger("Wayland")};
  WlrForeignToplevelList list(connection, activity);
  ASSERT_TRUE(activity.accessibilityTrusted());
  const auto answeredFor = [&](double seconds) {
    loop.advance(seconds);
    // The round trip asked for is answered as the events are read.
    test::processQtEventsUntil([] { return false; }, 0.2);
    loop.drain();
  };

  // Unchecked, a silent compositor goes unnoticed; checked, an answering one is kept.
  ::kill(sway.compositor().pid(), SIGSTOP);
  answeredFor(WaylandConnection::kLivenessSeconds * 3);
  EXPECT_TRUE(connection.connected());
  ::kill(sway.compositor().pid(), SIGCONT);
  Subscription checked = connection.checkLiveness();
  for (int i = 0; i < 3; ++i) answeredFor(WaylandConnection::kLivenessSeconds);
  EXPECT_TRUE(connection.connected());
  EXPECT_EQ(log.text(), "");

  // Stopped, it leaves a round trip unanswered until the next check.
  ::kill(sway.compositor().pid(), SIGSTOP);
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{sway.compositor().pid()};
  answeredFor(WaylandConnection::kLivenessSeconds);
  EXPECT_TRUE(connection.connected());
  answeredFor(WaylandConnection::kLivenessSeconds);
  EXPECT_FALSE(connection.connected());
  EXPECT_FALSE(activity.accessibilityTrusted());
  EXPECT_EQ(log.linesContaining("The Wayland compositor did not answer within 3 seconds"), 1u) << log.text();

  ::kill(sway.compositor().pid(), SIGCONT);
  loop.advance(WaylandConnection::kFirstReconnectSeconds);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activity.accessibilityTrusted(); }));
  EXPECT_TRUE(connection.connected());
  EXPECT_EQ(log.linesContaining("Connected to the Wayland compositor again"), 1u) << log.text();
}

// Stops a process for the test's length, and lets it go on at the end, also on failure.
struct StoppedProcess {
  explicit StoppedProcess(pid_t process) : pid(process) { ::kill(pid, SIGSTOP); }
  ~StoppedProcess() { resume(); }
  void resume() const { ::kill(pid, SIGCONT); }
  pid_t pid;
};

TEST(WaylandConnectionRoundtrip, ACompositorThatDoesNotAnswerIsWaitedForWithinTheLimitAndIsNoLossForIt) {
  if (const auto missing = test::missingPrograms(test::HeadlessSway::programs())) GTEST_SKIP() << *missing;
  test::HeadlessSway sway;
  test::CapturedLog log;
  QtMainLoop loop;
  QtDescriptorWatch watch;
  WaylandConnection connection(watch, loop, log.logger("Wayland"), sway.waylandDisplay());
  ASSERT_TRUE(connection.roundtrip());

  StoppedProcess stopped(sway.compositor().pid());
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(connection.roundtrip());
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited.count(), WaylandConnection::kRoundtripSeconds * 0.9);
  // Generous: the machine may be loaded, but no round trip waits for ever.
  EXPECT_LT(waited.count(), WaylandConnection::kRoundtripSeconds + 10);
  EXPECT_TRUE(connection.connected());
  EXPECT_EQ(log.linesContaining("The Wayland compositor did not answer within 2 seconds"), 1u) << log.text();

  // Once it answers again, so does the next round trip; the late answer changes nothing.
  stopped.resume();
  EXPECT_TRUE(connection.roundtrip());
  test::processQtEventsUntil([] { return false; }, 0.3);
  EXPECT_TRUE(connection.roundtrip());
  EXPECT_TRUE(connection.connected());
  EXPECT_EQ(log.entries().size(), 1u) << log.text();
}

TEST(WaylandConnectionRoundtrip, AnObserverThatComesWhileTheCompositorHangsWaitsNoLongerAndHearsTheWindowInFrontLater) {
  auto programs = test::HeadlessSway::programs();
  programs.emplace_back("foot", "foot");
  if (const auto missing = test::missingPrograms(programs)) GTEST_SKIP() << *missing;
  test::HeadlessSway sway;
  test::CapturedLog log;
  QtMainLoop loop;
  QtDescriptorWatch watch;
  WaylandConnection connection(watch, loop, log.logger("Wayland"), sway.waylandDisplay());
  ToplevelActivity activity{loop, DesktopEntries({}), log.logger("Wayland")};
  WlrForeignToplevelList list(connection, activity);
  const auto shell = sway.compositor().startClient({"foot", "--app-id=lm-terminal", "--title=build", "sleep", "600"});
  ASSERT_TRUE(sway.waitForWindow("lm-terminal")) << shell->output();

  std::vector<std::string> activations;
  StoppedProcess stopped(sway.compositor().pid());
  const auto before = std::chrono::steady_clock::now();
  const Subscription observed = activity.observeActivation(
      [&](const ActiveWindow& window) { activations.push_back(window.appName + "|" + window.title.value_or("-")); });
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - before;
  EXPECT_LT(waited.count(), WaylandConnection::kRoundtripSeconds + 10);
  EXPECT_FALSE(activity.activeWindow().has_value());
  EXPECT_TRUE(activity.accessibilityTrusted());
  EXPECT_TRUE(connection.connected());

  // The toplevels come when it answers, as changes: the window in front is an activation then.
  stopped.resume();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !activations.empty(); }));
  EXPECT_EQ(activations, std::vector<std::string>{"lm-terminal|build"});
  EXPECT_EQ(described(activity.activeWindow()), "lm-terminal|build");
}

}  // namespace
}  // namespace lanternmoss
