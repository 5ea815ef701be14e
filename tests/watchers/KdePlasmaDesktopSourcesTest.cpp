// The choice of the desktop's sources in a KDE Plasma session: headless KWin as a user of the
// test's own, found through its service on its session bus, with the script of ours for the
// active window and KWin's idle notification for the idle time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Watchers/IdleWatcher.hpp"
#include "Watchers/desktop/DesktopActivitySources.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/HeadlessKWin.hpp"
#include "tests/support/PrivateDBus.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

TEST(DesktopActivitySourcesInAPlasmaSession, ChoosesKWinsScriptAndIdleNotificationAndNamesThemInOneLogLine) {
  if (const auto missing = test::missingPrograms(test::HeadlessKWin::programs())) GTEST_SKIP() << *missing;
  test::HeadlessKWin kwin;
  const auto editor = kwin.compositor().startClient(
      {test::siblingProgram("lm_test_wayland_window").string(), "--app-id", "lm.editor", "--title", "notes.txt"});
  ASSERT_TRUE(editor->waitForLineContaining("shown")) << editor->output();
  test::PrivateDBus systemBus;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", kwin.waylandDisplay());
  const test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", kwin.programRuntimeFolder().string());
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {std::nullopt, systemBus.address(), kwin.sessionBusAddress(), std::nullopt},
                                 log.logger("ActivityWatchers"));

  const std::string description = sources.description();
  EXPECT_EQ(description,
            "Wayland, KDE Plasma (active window from a KWin script over org.kde.KWin /Scripting, idle time from "
            "ext_idle_notifier_v1)");
  EXPECT_EQ(log.entries(), (std::vector<test::LogEntry>{{"notice", std::string(kLogSubsystem), "ActivityWatchers",
                                                         "Watching the desktop through " + description}}));
  // Trusted once the script runs in KWin and has reported; the window is known while observed.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return sources.activeWindow().accessibilityTrusted(); }, 30))
      << kwin.compositor().log();
  std::vector<ActiveWindow> activations;
  const Subscription observer =
      sources.activeWindow().observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !activations.empty(); }, 30));
  EXPECT_EQ(activations[0].bundleID, "x11.lm.editor");
  EXPECT_EQ(activations[0].title, "notes.txt");

  // The idle time counts from KWin's notification, and a touch of the pointer ends it.
  std::vector<IdleSnapshot> samples;
  IdleWatcher watcher(
      sources.idleTime(), loop, [&](const IdleSnapshot& s) { samples.push_back(s); }, 3.0, 2);
  watcher.start(0.2);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return samples.back().afk; }, 30));
  kwin.touchPointer();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !samples.back().afk; }, 30));
  EXPECT_LT(samples.back().idleSeconds, 2);
  EXPECT_EQ(log.entries().size(), 1u) << log.text();
}

TEST(DesktopActivitySourcesInAPlasmaSession, AKWinKilledAndStartedAgainIsUnknownAtOnceAndFollowedAgainWhenBack) {
  if (const auto missing = test::missingPrograms(test::HeadlessKWin::programs())) GTEST_SKIP() << *missing;
  test::HeadlessKWin kwin;
  const std::string window = test::siblingProgram("lm_test_wayland_window").string();
  auto editor = kwin.compositor().startClient({window, "--app-id", "lm.editor", "--title", "notes.txt"});
  ASSERT_TRUE(editor->waitForLineContaining("shown")) << editor->output();
  test::PrivateDBus systemBus;
  const test::ScopedEnvironment socket("WAYLAND_DISPLAY", kwin.waylandDisplay());
  const test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", kwin.programRuntimeFolder().string());
  QtMainLoop loop;
  test::CapturedLog log;
  DesktopActivitySources sources(loop, {std::nullopt, systemBus.address(), kwin.sessionBusAddress(), std::nullopt},
                                 log.logger("ActivityWatchers"));
  ActiveWindowSource& activeWindow = sources.activeWindow();
  std::vector<std::string> activations;
  const Subscription observer = activeWindow.observeActivation(
      [&](const ActiveWindow& active) { activations.push_back(active.bundleID + "|" + active.title.value_or("-")); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !activations.empty(); }, 30)) << kwin.compositor().log();
  EXPECT_EQ(activations.back(), "x11.lm.editor|notes.txt");
  ASSERT_TRUE(sources.idleTime().idleSeconds().has_value());

  // KWin crashes: neither the window nor the idle time is known from then on.
  kwin.compositor().kill();
  ASSERT_TRUE(test::processQtEventsUntil([&] {
    return !activeWindow.accessibilityTrusted() && !sources.idleTime().idleSeconds().has_value();
  })) << log.text();
  EXPECT_EQ(activeWindow.activeWindow(), std::nullopt);

  // A new KWin on the same socket and bus runs the script again, and its idle notification is
  // asked for again: a window in front is an activation again.
  editor.reset();
  kwin.compositor().restart();
  auto reader = kwin.compositor().startClient({window, "--app-id", "lm.reader", "--title", "Chapter 1"});
  ASSERT_TRUE(reader->waitForLineContaining("shown")) << reader->output();
  kwin.focus("lm.reader");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.back() == "x11.lm.reader|Chapter 1"; }, 30))
      << log.text() << kwin.compositor().log();
  EXPECT_TRUE(activeWindow.accessibilityTrusted());
  EXPECT_TRUE(test::processQtEventsUntil([&] { return sources.idleTime().idleSeconds().has_value(); }));
  EXPECT_EQ(log.linesContaining("Connected to the Wayland compositor again"), 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
