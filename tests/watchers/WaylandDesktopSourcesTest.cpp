// The choice of the desktop's sources at start-up, and the sources it gives a Wayland session:
// headless sway as a user of the test's own, with private buses. Everything started here is
// stopped by process id.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/IdleWatcher.hpp"
#include "Watchers/desktop/DesktopActivitySources.hpp"
#include "Watchers/desktop/DesktopFamily.hpp"
#include "platform/ActiveWindowTracker.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/HeadlessGnomeShell.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

TEST(DesktopActivitySourcesInAWaylandSession, ChoosesTheWlrootsSourcesOfSwayAndNamesThemInOneLogLine) {
  auto programs = test::HeadlessSway::programs();
  programs.emplace_back("foot", "foot");
  if (const auto missing = test::missingPrograms(programs)) GTEST_SKIP() << *missing;
  test::HeadlessSway sway;
  test::PrivateDBus systemBus;
  test::PrivateDBus sessionBus;
  // The session says what it is, as a desktop's login does; an X display would be ignored.
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", sway.waylandDisplay());
  const test::ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
  const test::ScopedEnvironment display("DISPLAY", ":4242");
  QtMainLoop loop;
  test::CapturedLog log;
  // sway gives its programs its IPC socket, the way to its windows where the list cannot be read.
  DesktopActivitySources sources(
      loop, {std::nullopt, systemBus.address(), sessionBus.address(), std::nullopt, sway.commandSocket()},
      log.logger("ActivityWatchers"));

  // sway 1.7 offers the older idle protocol only, a newer sway the standard one.
  const std::string description = sources.description();
  EXPECT_TRUE(description ==
                  "Wayland, a wlroots compositor (active window from zwlr_foreign_toplevel_manager_v1 v3, else "
                  "sway's IPC, idle time from org_kde_kwin_idle)" ||
              description ==
                  "Wayland, a wlroots compositor (active window from zwlr_foreign_toplevel_manager_v1 v3, else "
                  "sway's IPC, idle time from ext_idle_notifier_v1)")
      << description;
  EXPECT_EQ(log.entries(), (std::vector<test::LogEntry>{{"notice", std::string(kLogSubsystem), "ActivityWatchers",
                                                         "Watching the desktop through " + description}}));
  EXPECT_TRUE(sources.activeWindow().accessibilityTrusted());
  // Screens blank on Wayland through the screen savers and the login manager only.
  EXPECT_EQ(sources.systemEvents().size(), 2u);

  // The toplevel list is listened to while a watcher observes.
  const Subscription observed = sources.activeWindow().observeActivation([](const ActiveWindow&) {});
  const auto terminal =
      sway.compositor().startClient({"foot", "--app-id=lm-terminal", "--title=build", "sleep", "600"});
  ASSERT_TRUE(test::processQtEventsUntil([&] {
    const auto window = sources.activeWindow().activeWindow();
    return window && window->bundleID == "x11.lm-terminal";
  })) << terminal->output();
  EXPECT_EQ(sources.activeWindow().activeWindow()->title, "build");

  // The idle watcher reads the notified idle time like any other.
  std::vector<IdleSnapshot> samples;
  const SystemClock systemClock;
  IdleWatcher watcher(
      sources.idleTime(), loop, systemClock, [&](const IdleSnapshot& s) { samples.push_back(s); }, 3.0, 2);
  watcher.start(0.2);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return samples.back().afk; }, 30));
  EXPECT_GE(samples.back().idleSeconds, 2);
}

// A program started without $SWAYSOCK (by a user service, or a launcher that does not pass it)
// finds sway's socket beside the compositor's, and an X window whose title the toplevel list
// cannot carry changes nothing it tells: the window through the IPC, the idle time on a
// connection of its own.
TEST(DesktopActivitySourcesInAWaylandSession, WithoutSwaySockAWindowTitleTooLongForTheListChangesNothingTold) {
  auto programs = test::HeadlessSway::programs();
  programs.insert(programs.end(), {{"Xwayland", "xwayland"}, {"xhost", "x11-xserver-utils"}});
  if (const auto missing = test::missingPrograms(programs)) GTEST_SKIP() << *missing;
  test::HeadlessSway sway({.configuration = "", .bar = false, .xwayland = true});
  test::PrivateDBus systemBus;
  test::PrivateDBus sessionBus;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", sway.waylandDisplay());
  const test::ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
  const test::ScopedEnvironment noSwaySock("SWAYSOCK", std::nullopt);
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {std::nullopt, systemBus.address(), sessionBus.address(), std::nullopt},
                                 log.logger("ActivityWatchers"));
  EXPECT_NE(sources.description().find(", else sway's IPC,"), std::string::npos) << sources.description();
  const Subscription observed = sources.activeWindow().observeActivation([](const ActiveWindow&) {});

  const auto window = sway.compositor().startClient(
      {test::siblingProgram("lm_test_window").string(), "--class", "TooLong", "--title-bytes", "5000"},
      {{"DISPLAY", *sway.xDisplay()}});
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] {
        const auto front = sources.activeWindow().activeWindow();
        return front && front->title == std::string(kMaximumWindowTitleBytes, 'x');
      },
      30))
      << window->output() << log.text();
  // The list's connection is dropped at the next liveness check; the idle time is never lost.
  bool idleAlwaysSeen = true;
  test::processQtEventsUntil(
      [&] {
        idleAlwaysSeen = idleAlwaysSeen && sources.idleTime().idleSeconds().has_value();
        return false;
      },
      WaylandConnection::kLivenessSeconds * 3);
  EXPECT_TRUE(idleAlwaysSeen) << log.text();
  EXPECT_TRUE(sources.activeWindow().accessibilityTrusted());
  EXPECT_TRUE(sources.activeWindow().trustRemedy().idleTimeSeen);
  EXPECT_EQ(sources.activeWindow().activeWindow()->title, std::string(kMaximumWindowTitleBytes, 'x'));
}

TEST(DesktopActivitySourcesInAWaylandSession, ChoosesGnomeShellsSourcesWhereTheShellOwnsItsName) {
  if (const auto missing = test::missingPrograms(test::HeadlessGnomeShell::programs())) GTEST_SKIP() << *missing;
  test::HeadlessGnomeShell shell;
  test::PrivateDBus systemBus;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", shell.compositor().waylandDisplay());
  const test::ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {std::nullopt, systemBus.address(), shell.sessionBusAddress(), std::nullopt},
                                 log.logger("ActivityWatchers"));

  EXPECT_EQ(sources.description(),
            "Wayland, GNOME Shell (active window from the Shell extension lanternmoss@velmora.com, idle time from "
            "org.gnome.Mutter.IdleMonitor)");
  EXPECT_EQ(log.linesContaining("Watching the desktop through Wayland, GNOME Shell"), 1u) << log.text();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return sources.activeWindow().accessibilityTrusted(); }, 60));
  EXPECT_TRUE(sources.activeWindow().trustRemedy().isShellExtension());
  // The extension tells the window while a watcher observes.
  const Subscription observed = sources.activeWindow().observeActivation([](const ActiveWindow&) {});

  const auto terminal =
      shell.compositor().startClient({"foot", "--app-id=lm-terminal", "--title=build", "sleep", "600"});
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] {
        const auto window = sources.activeWindow().activeWindow();
        return window && window->bundleID == "x11.lm-terminal" && window->title == "build";
      },
      60))
      << terminal->output();

  // Mutter's user-active watch tells the return: it is sampled then, long before the next
  // sample is due.
  std::vector<IdleSnapshot> samples;
  const SystemClock systemClock;
  IdleWatcher watcher(
      sources.idleTime(), loop, systemClock, [&](const IdleSnapshot& s) { samples.push_back(s); }, 3.0, 2);
  watcher.start(0.2);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !samples.empty() && samples.back().afk; }, 60));
  watcher.start(3600);
  ASSERT_TRUE(samples.back().afk);
  shell.press({test::kKeyShiftLeft});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !samples.back().afk; }, 30));
  EXPECT_LT(samples.back().idleSeconds, 2);
  EXPECT_FALSE(watcher.isCheckingForReturn());
}

TEST(DesktopActivitySourcesInAWaylandSession, WithoutACompositorToReachNothingCanBeToldAndTheLogSaysWhy) {
  test::TemporaryFolder nowhere;
  test::PrivateDBus systemBus;
  test::PrivateDBus sessionBus;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", (nowhere.path() / "wayland-9").string());
  const test::ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {std::nullopt, systemBus.address(), sessionBus.address(), std::nullopt},
                                 log.logger("ActivityWatchers"));

  EXPECT_FALSE(sources.activeWindow().accessibilityTrusted());
  EXPECT_FALSE(sources.activeWindow().activeWindow().has_value());
  EXPECT_EQ(sources.idleTime().idleSeconds(), std::nullopt);
  // Its texts say that neither the window nor the idle time is seen.
  EXPECT_EQ(sources.activeWindow().trustRemedy(), TrustRemedy{.idleTimeSeen = false});
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << log.text();
  EXPECT_NE(lines[0].find("No Wayland compositor to connect to"), std::string::npos);
  EXPECT_NE(lines[1].find("Watching the desktop through Wayland, without a compositor to connect to"),
            std::string::npos);
}

TEST(DesktopActivitySourcesInAnX11Session, AnX11SessionFromTheEnvironmentIsNamedInTheLogLine) {
  test::PrivateDBus systemBus;
  test::PrivateDBus sessionBus;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", std::nullopt);
  const test::ScopedEnvironment type("XDG_SESSION_TYPE", "x11");
  // A display that is not there: the choice is X11 all the same.
  const test::ScopedEnvironment display("DISPLAY", ":4243");
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {std::nullopt, systemBus.address(), sessionBus.address(), std::nullopt},
                                 log.logger("ActivityWatchers"));
  EXPECT_EQ(sources.description(), "X11, without a display");
  EXPECT_EQ(log.linesContaining("Watching the desktop through X11, without a display"), 1u) << log.text();
  EXPECT_FALSE(sources.activeWindow().accessibilityTrusted());
}

}  // namespace
}  // namespace lanternmoss
