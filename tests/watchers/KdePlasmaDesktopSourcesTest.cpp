// The choice of the desktop's sources in a KDE Plasma session: headless KWin as a user of the
// test's own, found through its service on its session bus, with the script of ours for the
// active window and KWin's idle notification for the idle time.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/IdleWatcher.hpp"
#include "Watchers/desktop/DesktopActivitySources.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "support/harness/HeadlessKWin.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

// Headless KWin with one window of the test's, and the desktop's sources of the program in its
// session.
class DesktopActivitySourcesInAPlasmaSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::missingPrograms(test::HeadlessKWin::programs())) GTEST_SKIP() << *missing;
    kwin = std::make_unique<test::HeadlessKWin>();
    editor = window("lm.editor", "notes.txt");
    socket.emplace("WAYLAND_DISPLAY", kwin->waylandDisplay());
    runtime.emplace("XDG_RUNTIME_DIR", kwin->programRuntimeFolder().string());
    sources = std::make_unique<DesktopActivitySources>(
        loop,
        DesktopActivitySources::Options{std::nullopt, systemBus.address(), kwin->sessionBusAddress(), std::nullopt},
        log.logger("ActivityWatchers"));
  }

  // A Wayland window of the test's, shown before this returns.
  std::unique_ptr<test::ChildProcess> window(const std::string& appID, const std::string& title) {
    auto shown = kwin->compositor().startClient(
        {test::siblingProgram("lm_test_wayland_window").string(), "--app-id", appID, "--title", title});
    EXPECT_TRUE(shown->waitForLineContaining("shown")) << shown->output();
    return shown;
  }

  std::unique_ptr<test::HeadlessKWin> kwin;
  std::unique_ptr<test::ChildProcess> editor;
  test::PrivateDBus systemBus;
  std::optional<test::ScopedEnvironment> socket;
  std::optional<test::ScopedEnvironment> runtime;
  QtMainLoop loop;
  test::CapturedLog log;
  std::unique_ptr<DesktopActivitySources> sources;
};

TEST_F(DesktopActivitySourcesInAPlasmaSession, ChoosesKWinsScriptAndIdleNotificationAndNamesThemInOneLogLine) {
  const std::string description = sources->description();
  EXPECT_EQ(description,
            "Wayland, KDE Plasma (active window from a KWin script over org.kde.KWin /Scripting, idle time from "
            "ext_idle_notifier_v1)");
  EXPECT_EQ(log.entries(), (std::vector<test::LogEntry>{{"notice", std::string(kLogSubsystem), "ActivityWatchers",
                                                         "Watching the desktop through " + description}}));
  // Trusted once the script runs in KWin and has reported; the window is known while observed.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return sources->activeWindow().accessibilityTrusted(); }, 30))
      << kwin->compositor().log();
  std::vector<ActiveWindow> activations;
  const Subscription observer =
      sources->activeWindow().observeActivation([&](const ActiveWindow& window) { activations.push_back(window); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !activations.empty(); }, 30));
  EXPECT_EQ(activations[0].bundleID, "x11.lm.editor");
  EXPECT_EQ(activations[0].title, "notes.txt");

  // The idle time counts from KWin's notification, and a touch of the pointer ends it: KWin
  // tells the return, so it is sampled then, long before the next sample is due.
  std::vector<IdleSnapshot> samples;
  const SystemClock systemClock;
  IdleWatcher watcher(
      sources->idleTime(), loop, systemClock, [&](const IdleSnapshot& s) { samples.push_back(s); }, 3.0, 2);
  watcher.start(0.2);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !samples.empty() && samples.back().afk; }, 30));
  watcher.start(3600);
  ASSERT_TRUE(samples.back().afk);
  kwin->touchPointer();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !samples.back().afk; }, 30));
  EXPECT_LT(samples.back().idleSeconds, 2);
  EXPECT_FALSE(watcher.isCheckingForReturn());
  EXPECT_EQ(log.entries().size(), 1u) << log.text();
}

TEST_F(DesktopActivitySourcesInAPlasmaSession, AKWinKilledAndStartedAgainIsUnknownAtOnceAndFollowedAgainWhenBack) {
  ActiveWindowSource& activeWindow = sources->activeWindow();
  std::vector<std::string> activations;
  const Subscription observer = activeWindow.observeActivation(
      [&](const ActiveWindow& active) { activations.push_back(active.bundleID + "|" + active.title.value_or("-")); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !activations.empty(); }, 30)) << kwin->compositor().log();
  EXPECT_EQ(activations.back(), "x11.lm.editor|notes.txt");
  ASSERT_TRUE(sources->idleTime().idleSeconds().has_value());

  // KWin crashes: neither the window nor the idle time is known from then on.
  kwin->compositor().kill();
  ASSERT_TRUE(test::processQtEventsUntil([&] {
    return !activeWindow.accessibilityTrusted() && !sources->idleTime().idleSeconds().has_value();
  })) << log.text();
  EXPECT_EQ(activeWindow.activeWindow(), std::nullopt);

  // A new KWin on the same socket and bus runs the script again, and its idle notification is
  // asked for again: a window in front is an activation again.
  editor.reset();
  kwin->compositor().restart();
  const auto reader = window("lm.reader", "Chapter 1");
  kwin->focus("lm.reader");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return activations.back() == "x11.lm.reader|Chapter 1"; }, 30))
      << log.text() << kwin->compositor().log();
  EXPECT_TRUE(activeWindow.accessibilityTrusted());
  EXPECT_TRUE(test::processQtEventsUntil([&] { return sources->idleTime().idleSeconds().has_value(); }));
  EXPECT_EQ(log.linesContaining("Connected to the Wayland compositor again"), 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
