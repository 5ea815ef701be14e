#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Watchers/FrontmostAppWatcher.hpp"
#include "platform/wayland/ToplevelActivity.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeActiveWindowSource.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

ActiveWindow window(std::string bundleID, std::string name, std::int32_t pid, std::optional<std::string> title) {
  return {.bundleID = std::move(bundleID), .appName = std::move(name), .processID = pid, .title = std::move(title)};
}

const ActiveWindow kEditor = window("com.microsoft.VSCode", "Visual Studio Code", 101, "main.cpp - project");
const ActiveWindow kBrowser = window("com.google.Chrome", "Chromium", 202, "Docs");

// Reports as "bundle|name|pid|title@time", so a table of them reads as what the owner saw.
std::string describe(const FrontmostAppSnapshot& s) {
  return s.bundleID + "|" + s.appName + "|" + std::to_string(s.processID) + "|" + s.windowTitle.value_or("-") + "@" +
         std::to_string(static_cast<long long>(s.observedAt));
}

class FrontmostAppWatcherWithFakeDesktop : public ::testing::Test {
 protected:
  test::FakeClock clock{1000};
  test::ManualLoop loop{clock};
  test::FakeActiveWindowSource desktop;
  std::vector<std::string> reports;
  std::unique_ptr<FrontmostAppWatcher> watcher = std::make_unique<FrontmostAppWatcher>(
      desktop, loop, clock, [this](const FrontmostAppSnapshot& s) { reports.push_back(describe(s)); },
      [this](Date since) { reports.push_back("unknown@" + std::to_string(static_cast<long long>(since))); });
};

TEST_F(FrontmostAppWatcherWithFakeDesktop, SamplesAtStartThenEveryOneAndAHalfSecondsReportingOnlyChanges) {
  desktop.setActiveWindow(kEditor);
  watcher->start();
  EXPECT_EQ(reports, (std::vector<std::string>{"com.microsoft.VSCode|Visual Studio Code|101|main.cpp - project@1000"}));

  loop.advance(3.0);  // two samples, nothing new: a later observedAt alone is no change
  EXPECT_EQ(desktop.reads(), 3u);
  EXPECT_EQ(reports.size(), 1u);

  ActiveWindow retitled = kEditor;
  retitled.title = "other.cpp - project";
  desktop.setActiveWindow(retitled);  // no activation: only the sample can see it
  loop.advance(1.0);
  EXPECT_EQ(reports.size(), 1u);
  loop.advance(0.5);
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|other.cpp - project@1004");

  desktop.setActiveWindow(std::nullopt);  // nothing in front: nothing to say
  loop.advance(1.5);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FrontmostAppWatcherWithFakeDesktop, EveryActivationIsReportedOnTheLoopWithoutComparing) {
  desktop.setActiveWindow(kEditor);
  watcher->start();
  reports.clear();

  desktop.activate(kBrowser);
  EXPECT_TRUE(reports.empty());  // handed over through the loop, not from inside the desktop's event
  loop.drain();
  desktop.activate(kBrowser);
  loop.drain();
  EXPECT_EQ(reports, (std::vector<std::string>{"com.google.Chrome|Chromium|202|Docs@1000",
                                               "com.google.Chrome|Chromium|202|Docs@1000"}));

  // The activation path leaves the sample's memory alone, so the sample reports the
  // switch once more; the coordinator drops that repeat.
  loop.advance(1.5);
  EXPECT_EQ(reports.size(), 3u);
  loop.advance(1.5);
  EXPECT_EQ(reports.size(), 3u);
}

TEST_F(FrontmostAppWatcherWithFakeDesktop, ActivationsFasterThanTheLoopTakesThemHandOverOnlyTheLatest) {
  desktop.setActiveWindow(kEditor);
  watcher->start();
  reports.clear();

  // A window that flaps: four activations before the loop's next turn, each observed at its own
  // time (a second apart here, so the table shows which one was handed over).
  const ActiveWindow kTerminal = window("org.gnome.Terminal", "Terminal", 303, "~");
  for (const ActiveWindow& w : {kBrowser, kEditor, kBrowser, kTerminal}) {
    clock.advance(1);
    desktop.activate(w);
  }
  EXPECT_EQ(loop.drain(), 1u);  // one task on the loop, not one per activation
  EXPECT_EQ(reports, (std::vector<std::string>{"org.gnome.Terminal|Terminal|303|~@1004"}));

  // Once taken, the next activation is a report of its own again.
  desktop.activate(kEditor);
  loop.drain();
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|main.cpp - project@1004");
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FrontmostAppWatcherWithFakeDesktop, StartAndStopAreIdempotentAndARestartReportsTheSameApplicationAgain) {
  desktop.setActiveWindow(kEditor);
  watcher->start();
  watcher->start();
  EXPECT_EQ(desktop.observerCount(), 1u);
  EXPECT_EQ(loop.pendingTimers(), 1u);
  EXPECT_EQ(reports.size(), 1u);

  watcher->stop();
  watcher->stop();
  EXPECT_FALSE(watcher->isRunning());
  EXPECT_EQ(desktop.observerCount(), 0u);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  desktop.activate(kBrowser);
  loop.advance(3.0);
  EXPECT_EQ(reports.size(), 1u);  // stopped: neither path reports

  desktop.setActiveWindow(kEditor);
  watcher->start();
  EXPECT_EQ(reports.size(), 2u);  // the same application as before the stop, reported again
}

// A desktop that stops telling leaves the application in front unknown from that moment, said
// at once (after an activation that came before); back, it is asked at once, and what is in
// front then is news even if it was in front before.
TEST_F(FrontmostAppWatcherWithFakeDesktop, ALostDesktopMakesTheApplicationUnknownAtOnceAndIsAskedAgainWhenBack) {
  desktop.setActiveWindow(kEditor);
  watcher->start();
  clock.advance(1);
  desktop.activate(kBrowser);
  desktop.lose();
  EXPECT_EQ(reports, (std::vector<std::string>{"com.microsoft.VSCode|Visual Studio Code|101|main.cpp - project@1000",
                                               "com.google.Chrome|Chromium|202|Docs@1001", "unknown@1001"}));
  loop.advance(30);  // the samples find nothing meanwhile
  EXPECT_EQ(reports.size(), 3u);

  desktop.restore(kEditor, false);
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|main.cpp - project@1031");
  desktop.lose();
  desktop.restore(kBrowser, true);
  loop.drain();
  EXPECT_EQ(reports, (std::vector<std::string>{"com.microsoft.VSCode|Visual Studio Code|101|main.cpp - project@1000",
                                               "com.google.Chrome|Chromium|202|Docs@1001", "unknown@1001",
                                               "com.microsoft.VSCode|Visual Studio Code|101|main.cpp - project@1031",
                                               "unknown@1031", "com.google.Chrome|Chromium|202|Docs@1031",
                                               "com.google.Chrome|Chromium|202|Docs@1031"}));

  // Started while the desktop cannot tell: unknown from the start; one that names a window
  // without being trusted for titles still names the application.
  watcher->stop();
  reports.clear();
  desktop.lose();
  watcher->start();
  EXPECT_EQ(reports, (std::vector<std::string>{"unknown@1031"}));
  watcher->stop();
  desktop.restore(kEditor, false);
  desktop.setTrusted(false);
  watcher->start();
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|-@1031");
}

TEST_F(FrontmostAppWatcherWithFakeDesktop, OverlaysFurnitureAndNamelessApplicationsAreNeverReported) {
  struct Case {
    std::string name;
    ActiveWindow window;
  };
  const auto kinded = [](WindowKind kind) {
    ActiveWindow w = window("x11.plank", "Plank", 7, "dock");
    w.kind = kind;
    return w;
  };
  const std::vector<Case> cases = {
      {"dock", kinded(WindowKind::dock)},
      {"desktop", kinded(WindowKind::desktop)},
      {"notification bubble", kinded(WindowKind::notification)},
      {"notification centre by identifier", window("com.apple.notificationcenterui", "Anything", 7, {})},
      {"user notification centre by identifier", window("com.apple.UserNotificationCenter", "Anything", 7, {})},
      {"control centre by identifier", window("com.apple.controlcenter", "Anything", 7, {})},
      {"notification centre by name", window("x11.panel", "Notification Center", 7, {})},
      {"control centre by name in another case and spacing", window("x11.panel", " control  CENTER ", 7, {})},
      {"user notification centre by name", window("x11.panel", "User Notification Center", 7, {})},
      {"no identifier", window("", "Mystery", 7, "title")},
      {"blank name", window("x11.mystery", " \n\t", 7, "title")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watcher->stop();
    reports.clear();
    desktop.setActiveWindow(c.window);
    watcher->start();
    desktop.activate(c.window);
    loop.advance(1.5);
    EXPECT_TRUE(reports.empty());
  }
}

TEST_F(FrontmostAppWatcherWithFakeDesktop, TitlesAreTrimmedAndShownOnlyWhileTrusted) {
  ActiveWindow padded = kEditor;
  padded.title = "  notes.md \n";
  desktop.setActiveWindow(padded);
  desktop.setTrusted(false);
  watcher->start();
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|-@1000");

  desktop.setTrusted(true);  // granted while running: the next sample has the title
  loop.advance(1.5);
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|notes.md@1001");

  padded.title = " \n ";
  desktop.setActiveWindow(padded);
  loop.advance(1.5);
  EXPECT_EQ(reports.back(), "com.microsoft.VSCode|Visual Studio Code|101|-@1003");
}

TEST_F(FrontmostAppWatcherWithFakeDesktop, NothingReachesTheOwnerOnceTheWatcherIsGone) {
  desktop.setActiveWindow(kEditor);
  watcher->start();
  desktop.activate(kBrowser);  // its report waits on the loop
  watcher.reset();
  EXPECT_EQ(desktop.observerCount(), 0u);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.advance(3.0);
  EXPECT_EQ(reports.size(), 1u);
}

// A desktop's tracker tells an activation from a task of its own, once the burst is over: the
// owner has it in that task, not one more turn of the loop later.
TEST(FrontmostAppWatcherWithATrackedDesktop, AnActivationToldFromTheSourcesOwnTaskIsHandedOverThere) {
  test::FakeClock clock{1000};
  test::ManualLoop loop{clock};
  test::CapturedLog log;
  ToplevelActivity desktop(loop, DesktopEntries({}), log.logger("Wayland"));
  desktop.setOffered(true);
  std::vector<std::string> reports;
  FrontmostAppWatcher watcher(desktop, loop, clock,
                              [&](const FrontmostAppSnapshot& s) { reports.push_back(describe(s)); });
  watcher.start();

  // A burst: the editor comes in front, then the terminal.
  desktop.added(1);
  desktop.appIDChanged(1, "editor");
  desktop.titleChanged(1, "notes");
  desktop.stateChanged(1, true);
  desktop.done(1);
  desktop.added(2);
  desktop.appIDChanged(2, "terminal");
  desktop.titleChanged(2, "~");
  desktop.stateChanged(2, true);
  desktop.done(2);
  desktop.stateChanged(1, false);
  desktop.done(1);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(loop.drain(), 1u);
  EXPECT_EQ(reports, (std::vector<std::string>{"x11.terminal|terminal|0|~@1000"}));
}

TEST(FrontmostAppSnapshot, EqualityIgnoresTheObservationTimeOnly) {
  const FrontmostAppSnapshot base{"com.google.Chrome", "Chromium", 5, "Docs", 10};
  FrontmostAppSnapshot later = base;
  later.observedAt = 99;
  EXPECT_EQ(base, later);
  for (auto change : std::vector<void (*)(FrontmostAppSnapshot&)>{
           [](FrontmostAppSnapshot& s) { s.bundleID = "org.mozilla.firefox"; },
           [](FrontmostAppSnapshot& s) { s.appName = "Chrome"; }, [](FrontmostAppSnapshot& s) { s.processID = 6; },
           [](FrontmostAppSnapshot& s) { s.windowTitle.reset(); }}) {
    FrontmostAppSnapshot other = base;
    change(other);
    EXPECT_NE(base, other);
  }
}

}  // namespace
}  // namespace lanternmoss
