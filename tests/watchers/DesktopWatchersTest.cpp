// The watchers on real desktop components: an Xvfb display managed by openbox, the test's
// own X clients, a private session bus and a private bus in the system bus's place with
// the test's own login manager. Everything started here is stopped by process id.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Watchers/FrontmostAppWatcher.hpp"
#include "Watchers/IdleWatcher.hpp"
#include "Watchers/SleepWatcher.hpp"
#include "Watchers/desktop/DesktopActivitySources.hpp"
#include "platform/qt/LogindEventSource.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "platform/qt/ScreenSaverEventSource.hpp"
#include "platform/x11/X11ActiveWindowSource.hpp"
#include "platform/x11/X11IdleTimeSource.hpp"
#include "platform/x11/X11ScreenSaverEventSource.hpp"
#include "support/harness/ActivationBurst.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss {
namespace {

// The real source, counting the watcher's samples so a test can wait for the next one.
class CountedSource final : public ActiveWindowSource {
 public:
  explicit CountedSource(ActiveWindowSource& source) : source_(source) {}
  Subscription observe(EventHandler handler) override { return source_.observe(std::move(handler)); }
  std::optional<ActiveWindow> activeWindow() override {
    ++samples;
    return source_.activeWindow();
  }
  bool accessibilityTrusted() override { return source_.accessibilityTrusted(); }

  int samples = 0;

 private:
  ActiveWindowSource& source_;
};

class WatchersOnXDesktop : public ::testing::Test {
 protected:
  void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto result = display.run(command);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }

  // Starts the watcher with the window in front and waits until everything about it has
  // been reported (the activation, then the sample that follows), then forgets it.
  void startWith(const test::TestWindow& window) {
    watcher.start();
    xdotool({"windowactivate", "--sync", window.id()});
    ASSERT_TRUE(test::processQtEventsUntil([&] { return !reports.empty(); }));
    settle();
    reports.clear();
  }

  // Whatever the display did before this call has been seen, and sampled once more: a
  // round trip brings in its events, the loop hands them out, and the next sample runs.
  void settle() {
    source.activeWindow();
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    awaitSamples(1);
  }

  // Runs the loop until the watcher has sampled `count` more times.
  void awaitSamples(int count) {
    const int target = counted.samples + count;
    ASSERT_TRUE(test::processQtEventsUntil([&] { return counted.samples >= target; }));
  }

  test::XvfbDisplay display;
  test::OpenboxSession openbox{display};
  test::CapturedLog log;
  QtDescriptorWatch watch;
  QtMainLoop loop;
  SystemClock clock;
  XcbConnection connection{watch, loop, log.logger("X11"), display.name()};
  X11ActiveWindowSource source{connection, DesktopEntries({}), log.logger("X11")};
  CountedSource counted{source};
  std::vector<FrontmostAppSnapshot> reports;
  // What the owner spends on each report (the coordinator stores it and evaluates).
  std::chrono::milliseconds reportCost{0};
  FrontmostAppWatcher watcher{counted, loop, clock, [this](const FrontmostAppSnapshot& s) {
                                reports.push_back(s);
                                std::this_thread::sleep_for(reportCost);
                              }};
};

TEST_F(WatchersOnXDesktop, ASwitchIsReportedWithTitleAndProcessAndTheWindowInFrontAgainIsNot) {
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  const test::TestWindow viewer(display, {"--class", "Viewer", "--title", "photo.png", "--pid", "1202"});
  startWith(viewer);

  xdotool({"windowactivate", "--sync", editor.id()});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !reports.empty(); }));
  settle();
  // One report at the activation and its repeat from the next sample, which the
  // coordinator drops: one stored change.
  ASSERT_EQ(reports.size(), 2u);
  for (const FrontmostAppSnapshot& report : reports)
    EXPECT_EQ(report, (FrontmostAppSnapshot{"x11.editor", "Editor", 1201, "notes.txt", 0}));

  reports.clear();
  xdotool({"windowactivate", "--sync", editor.id()});
  settle();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(log.text(), "");
}

TEST_F(WatchersOnXDesktop, ARetitleIsReportedByTheNextSampleAndADockNever) {
  const test::TestWindow dock(display, {"--class", "Panel", "--type", "dock", "--pid", "1301"});
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "draft", "--pid", "1302"});
  startWith(editor);

  xdotool({"set_window", "--name", "final ✓", editor.id()});
  const int samplesAtRetitle = counted.samples;
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(counted.samples, samplesAtRetitle + 1);  // within one sample
  EXPECT_EQ(reports.back().windowTitle, "final ✓");

  // Openbox lets a dock take the focus; the watcher treats it as the desktop's own.
  xdotool({"windowactivate", "--sync", dock.id()});
  settle();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(WatchersOnXDesktop, ABurstOfActivationsLeavesTheLoopResponsiveAndEndsWithTheLastWindowReported) {
  const test::TestWindow editor(display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1401"});
  const test::TestWindow viewer(display, {"--class", "Viewer", "--title", "photo.png", "--pid", "1402"});
  const test::TestWindow terminal(display, {"--class", "Terminal", "--title", "~", "--pid", "1403"});
  startWith(terminal);
  reportCost = std::chrono::milliseconds(20);

  // Two seconds of windows flapping 1,000 times a second, while the loop has a timer of its
  // own to run every 20 ms.
  constexpr int kActivations = 2000;
  const auto windowID = [](const test::TestWindow& w) { return static_cast<xcb_window_t>(std::stoul(w.id())); };
  std::optional<test::ActivationBurst> burst;
  int firingsDuringBurst = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (burst && !burst->finished()) ++firingsDuringBurst;
  });
  ticker.start(20);
  burst.emplace(display.name(), std::vector<xcb_window_t>{windowID(editor), windowID(viewer)}, kActivations, 1000);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return burst->finished(); }, 30));
  // Each report costs the owner 20 ms, so a loop that took every activation would be seconds
  // behind: its timer would fire a handful of times. Handed only the latest at each turn, it
  // fires most of the 100 times it is due even on a busy machine.
  EXPECT_GE(firingsDuringBurst, 25);

  // What the display names in front (the root's _NET_ACTIVE_WINDOW), and the windows it named
  // while the test waited, for a failure to show.
  std::vector<std::string> named;
  const auto displayNames = [&] {
    const xcb_window_t window = burst->activeWindow();
    std::string name = window == windowID(terminal) ? "terminal"
                       : window == windowID(editor) ? "editor"
                       : window == windowID(viewer) ? "viewer"
                       : window == XCB_WINDOW_NONE  ? "none"
                                                    : std::to_string(window);
    if (named.empty() || named.back() != name) named.push_back(name);
    return window;
  };
  const auto state = [&] {
    const std::optional<ActiveWindow> seen = source.activeWindow();
    std::string text = "the display named " + std::to_string(named.size()) + " windows in turn, the last:";
    for (std::size_t i = named.size() > 12 ? named.size() - 12 : 0; i < named.size(); ++i) text += " " + named[i];
    text += "; the source sees " + (seen ? std::to_string(seen->processID) : std::string("none")) + "; " +
            std::to_string(reports.size()) + " reports, the last from " +
            (reports.empty() ? std::string("none") : std::to_string(reports.back().processID));
    return text;
  };
  // The window manager works through the burst after the server has taken it, and on a busy
  // machine it may not have begun yet, or take many seconds: the terminal is still in front at
  // first. Once the display names another window, the terminal's activation comes after the burst
  // in the manager's queue, which it takes in order: when the terminal is in front again the burst
  // is over, and the terminal is the last window reported.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return displayNames() != windowID(terminal); }, 60)) << state();
  xdotool({"windowactivate", terminal.id()});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return displayNames() == windowID(terminal); }, 60)) << state();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !reports.empty() && reports.back().processID == 1403; }))
      << state();
  settle();
  EXPECT_EQ(reports.back(), (FrontmostAppSnapshot{"x11.terminal", "Terminal", 1403, "~", 0}));
}

TEST(IdleWatcherOnXvfb, IdleSecondsGrowAndDropAfterAPointerMove) {
  test::XvfbDisplay display;
  test::CapturedLog log;
  QtDescriptorWatch watch;
  QtMainLoop loop;
  XcbConnection connection(watch, loop, log.logger("X11"), display.name());
  X11IdleTimeSource idle(connection);
  std::vector<IdleSnapshot> samples;
  const SystemClock systemClock;
  IdleWatcher watcher(
      idle, loop, systemClock, [&](const IdleSnapshot& s) { samples.push_back(s); }, 3.0, 1);
  watcher.start(0.2);  // faster than any sampling mode, for the test's sake

  ASSERT_TRUE(test::processQtEventsUntil([&] { return samples.back().idleSeconds >= 1; }));
  EXPECT_TRUE(samples.back().afk);  // the threshold given, one second
  ASSERT_EQ(display.run({"xdotool", "mousemove", "40", "30"}).exitStatus, 0);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return samples.back().idleSeconds == 0; }));
  EXPECT_FALSE(samples.back().afk);
}

class SleepWatcherOnPrivateBuses : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(login1.waitForLineContaining("ready")); }
  ~SleepWatcherOnPrivateBuses() override { QDBusConnection::disconnectFromBus("saver"); }

  void tell(const std::string& command) {
    login1.writeInput(command + "\n");
    ASSERT_TRUE(login1.waitForLineContaining("sent")) << command;
  }

  void screenSaverActive(bool active) {
    QDBusMessage message =
        QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
    message.setArguments({active});
    ASSERT_TRUE(screenSaverPeer.send(message));
  }

  bool callsReach(std::size_t count) {
    return test::processQtEventsUntil([&] { return calls.size() >= count; });
  }

  test::ScopedEnvironment sessionID{"XDG_SESSION_ID", "c7"};
  test::XvfbDisplay display;
  test::PrivateDBus sessionBus;
  test::PrivateDBus systemBus;
  test::ChildProcess login1{{test::siblingProgram("lm_fake_login1").string(), systemBus.address()}};
  QDBusConnection screenSaverPeer = [this] {
    QDBusConnection peer = QDBusConnection::connectToBus(QString::fromStdString(sessionBus.address()), "saver");
    peer.registerService("org.freedesktop.ScreenSaver");
    return peer;
  }();
  test::CapturedLog log;
  QtDescriptorWatch watch;
  QtMainLoop loop;
  XcbConnection connection{watch, loop, log.logger("X11"), display.name()};
  LogindEventSource logind{systemBus.address(), log.logger("SystemEvents")};
  ScreenSaverEventSource screenSaver{sessionBus.address(), log.logger("SystemEvents")};
  X11ScreenSaverEventSource blanking{connection};
  std::vector<std::string> calls;
  std::string heldAtWillSleep;
  SleepWatcher watcher{{.onWillSleep =
                            [this] {
                              calls.push_back("will sleep");
                              login1.writeInput("held\n");
                              heldAtWillSleep = login1.waitForLineContaining("held ").value_or("no answer");
                            },
                        .onDidWake = [this] { calls.push_back("did wake"); },
                        .onScreenDidBecomeInactive = [this] { calls.push_back("inactive"); },
                        .onScreenDidBecomeActive = [this] { calls.push_back("active"); }},
                       {&logind, &screenSaver, &blanking}};
};

TEST_F(SleepWatcherOnPrivateBuses, SleepLockScreenSaverAndBlankingReachTheirCallbacks) {
  watcher.start();
  ASSERT_TRUE(login1.waitForLineContaining("inhibitor taken sleep delay"));
  ASSERT_TRUE(login1.waitForLineContaining("session requested c7"));

  tell("sleep true");
  ASSERT_TRUE(callsReach(1));
  EXPECT_EQ(heldAtWillSleep, "held 1");  // the machine waits while the callback runs
  // Closed once the callbacks are done; a lock whose grant was still on its way when the signal
  // came is closed when the grant is read, on a later turn of the loop.
  bool released = false;
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] {
        released = released || login1.waitForLineContaining("inhibitor released", std::chrono::milliseconds(20));
        return released;
      },
      60));
  tell("sleep false");
  ASSERT_TRUE(callsReach(2));

  screenSaverActive(true);
  ASSERT_TRUE(callsReach(3));
  screenSaverActive(false);
  ASSERT_TRUE(callsReach(4));
  tell("lock");
  ASSERT_TRUE(callsReach(5));
  tell("unlock");
  ASSERT_TRUE(callsReach(6));
  ASSERT_EQ(display.run({"xset", "s", "activate"}).exitStatus, 0);
  ASSERT_TRUE(callsReach(7));
  ASSERT_EQ(display.run({"xset", "s", "reset"}).exitStatus, 0);
  ASSERT_TRUE(callsReach(8));
  EXPECT_EQ(calls, (std::vector<std::string>{"will sleep", "did wake", "inactive", "active", "inactive", "active",
                                             "inactive", "active"}));
  EXPECT_EQ(log.text(), "");
}

TEST(DesktopActivitySourcesOnXvfbAndPrivateBuses, TheApplicationsSourcesReachTheDisplayAndBothBuses) {
  test::ScopedEnvironment sessionID("XDG_SESSION_ID", "c7");
  // A caller that names the X display has chosen X11, whatever the session says of Wayland.
  test::TemporaryFolder nowhere;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", (nowhere.path() / "wayland-9").string());
  const test::ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
  test::XvfbDisplay display;
  const test::OpenboxSession openbox(display);
  test::PrivateDBus sessionBus;
  test::PrivateDBus systemBus;
  test::ChildProcess login1({test::siblingProgram("lm_fake_login1").string(), systemBus.address()});
  ASSERT_TRUE(login1.waitForLineContaining("ready"));
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {display.name(), systemBus.address(), sessionBus.address()},
                                 log.logger("ActivityWatchers"));

  EXPECT_TRUE(sources.activeWindow().accessibilityTrusted());
  const test::TestWindow window(display, {"--class", "Editor", "--pid", "1401"});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return sources.activeWindow().activeWindow().has_value(); }));
  EXPECT_EQ(sources.activeWindow().activeWindow()->bundleID, "x11.editor");
  EXPECT_GE(sources.idleTime().idleSeconds(), 0);

  std::vector<std::string> calls;
  SleepWatcher watcher({.onWillSleep = [&] { calls.push_back("will sleep"); },
                        .onDidWake = [&] { calls.push_back("did wake"); },
                        .onScreenDidBecomeInactive = [&] { calls.push_back("inactive"); },
                        .onScreenDidBecomeActive = [&] { calls.push_back("active"); }},
                       sources.systemEvents());
  watcher.start();
  ASSERT_TRUE(login1.waitForLineContaining("session requested c7"));
  login1.writeInput("sleep true\n");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !calls.empty(); }));
  ASSERT_EQ(display.run({"xset", "s", "activate"}).exitStatus, 0);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls, (std::vector<std::string>{"will sleep", "inactive"}));
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace lanternmoss
