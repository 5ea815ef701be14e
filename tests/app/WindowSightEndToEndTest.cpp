// What the real program knows of whether its window can be seen, and of the desktop's wish for
// less motion, on a desktop of the test's own (Xvfb, openbox, a desktop portal on the session
// bus answered by the test): minimised, covered wholly by another window and back (also after
// it was closed to the tray and shown again), and the desktop's animations turned off and on while it runs. An
// animation plays only while both allow it; the window's screen refreshes only while it can be seen.

#include <gtest/gtest.h>

#include <QVariant>
#include <string>

#include "model/Json.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/FakeDesktopPortal.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss::test {
namespace {

const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");

// The interface once `ready` holds for it, asked while this process's own events run (the
// portal answers the program from here); the last dump either way.
Json dumpServingUntil(const std::function<bool(const Json&)>& ready, double seconds = 30) {
  Json dump;
  processQtEventsUntil(
      [&] {
        dump = dumpUI();
        return dump.is_object() && ready(dump);
      },
      seconds);
  return dump;
}

bool mainWindowSeen(const Json& dump) {
  const Json* main = window(dump, "mainWindow");
  return main != nullptr && main->value("seen", false);
}

TEST(WindowSightEndToEnd, TheWindowIsUnseenWhileMinimisedOrCoveredAndTheDesktopsMotionSettingIsFollowed) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // The desktop has its animations off before the program starts.
  FakeDesktopPortal portal(desktop.folders.sessionBus.address());
  portal.set(kGnomeInterface, kEnableAnimations, false);
  portal.own();
  RunningShell shell;
  const auto shownAndReduced = [](const Json& dump) {
    return mainShows(dump, "screen.home") && mainWindowSeen(dump) && dump.value("motionReduced", false);
  };
  const Json started = dumpServingUntil(shownAndReduced, 120);
  ASSERT_TRUE(shownAndReduced(started)) << writeJson(started) << shell.process->output();

  const ProcessResult found = desktop.display.run({"xdotool", "search", "--onlyvisible", "--name", "^Home$"});
  ASSERT_EQ(found.exitStatus, 0) << found.output;
  const std::string id = found.output.substr(0, found.output.find('\n'));
  ASSERT_EQ(desktop.display.run({"xdotool", "windowminimize", "--sync", id}).exitStatus, 0);
  EXPECT_FALSE(mainWindowSeen(dumpServingUntil([](const Json& dump) { return !mainWindowSeen(dump); })));
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", id}).exitStatus, 0);
  EXPECT_TRUE(mainWindowSeen(dumpServingUntil(mainWindowSeen)));

  // Another window over the whole screen, and away again. One over part of it hides nothing.
  TestWindow cover(desktop.display, {"--class", "Cover", "--title", "Cover"});
  ASSERT_EQ(desktop.display
                .run({"xdotool", "windowmove", "--sync", cover.id(), "0", "0", "windowsize", "--sync", cover.id(),
                      "100%", "100%", "windowactivate", "--sync", cover.id()})
                .exitStatus,
            0);
  EXPECT_FALSE(mainWindowSeen(dumpServingUntil([](const Json& dump) { return !mainWindowSeen(dump); })));
  ASSERT_EQ(desktop.display.run({"xdotool", "windowsize", "--sync", cover.id(), "200", "200"}).exitStatus, 0);
  EXPECT_TRUE(mainWindowSeen(dumpServingUntil(mainWindowSeen)));

  // Closed to the tray and shown again, the window is another X window: covered, it is unseen
  // as before, and seen again once uncovered.
  ASSERT_EQ(hook({"close-window"}).exitStatus, 0);
  EXPECT_EQ(
      window(dumpServingUntil([](const Json& dump) { return window(dump, "mainWindow") == nullptr; }), "mainWindow"),
      nullptr);
  ASSERT_EQ(hook({"show-window"}).exitStatus, 0);
  EXPECT_TRUE(mainWindowSeen(dumpServingUntil(mainWindowSeen)));
  ASSERT_EQ(
      desktop.display
          .run({"xdotool", "windowsize", "--sync", cover.id(), "100%", "100%", "windowactivate", "--sync", cover.id()})
          .exitStatus,
      0);
  EXPECT_FALSE(mainWindowSeen(dumpServingUntil([](const Json& dump) { return !mainWindowSeen(dump); })));
  ASSERT_EQ(desktop.display.run({"xdotool", "windowsize", "--sync", cover.id(), "200", "200"}).exitStatus, 0);
  EXPECT_TRUE(mainWindowSeen(dumpServingUntil(mainWindowSeen)));
  cover.close();

  // The desktop turns its animations on again: the program follows at once.
  portal.set(kGnomeInterface, kEnableAnimations, true);
  const Json moving = dumpServingUntil([](const Json& dump) { return !dump.value("motionReduced", true); });
  EXPECT_FALSE(moving.value("motionReduced", true)) << writeJson(moving);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(std::chrono::seconds(30)), 0) << shell.process->output();
}

}  // namespace
}  // namespace lanternmoss::test
