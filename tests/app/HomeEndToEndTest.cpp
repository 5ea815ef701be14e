// The home screen of the real program on a desktop of the test's own: before the first
// session, during a focused and then a distracted moment (windows switched with xdotool), back
// in focus, paused and after the stop, read from `dump-ui` and the database.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "model/Json.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// Brings a window to the front as a user does, touching the pointer on the way: on a slow machine
// the test can otherwise pass a minute without input, which the desktop counts as being away.
void bringToFront(ShellDesktop& desktop, const TestWindow& window) {
  desktop.nudgePointer();
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", window.id()}).exitStatus, 0);
}

TEST(HomeEndToEnd, HomeShowsTheLiveSessionThroughFocusDistractionRecoveryPauseAndStop) {
  ShellDesktop desktop;
  // The two programs were classified in an earlier run.
  seedFinishedProfile(
      desktop,
      {{"rule-editor", RuleKind::bundleID, RuleMatchType::exact, "x11.editor", RuleClassification::productive, true},
       {"rule-arcade", RuleKind::bundleID, RuleMatchType::exact, "x11.arcade", RuleClassification::distracting, true}});
  const TestWindow editor(desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  const TestWindow arcade(desktop.display, {"--class", "Arcade", "--title", "Level 3", "--pid", "1301"});
  RunningShell shell;

  // Before the first session: the start card, today's figures and no sessions yet.
  const Json idle = dumpUntil([](const Json& dump) { return mainShows(dump, "startCustomizeButton"); });
  ASSERT_TRUE(mainShows(idle, "startCustomizeButton")) << writeJson(idle);
  EXPECT_EQ(mainText(idle, "cardTitle"), "Start Session");
  EXPECT_EQ(mainText(idle, "startPromptText"), "Pick a session style to add an optional goal and start from here.");
  EXPECT_EQ(mainText(idle, "startCustomizeButton", "accessibleName"), "Customize\u2026");
  EXPECT_EQ(mainText(idle, "homeTodayTitle"), "Today");
  EXPECT_EQ(mainText(idle, "recentSessionsEmpty"),
            "No sessions yet. Start a session and Lanternmoss will build your first timeline here.");
  EXPECT_FALSE(mainShows(idle, "sessionTimelineCard"));

  // "Customize…" opens the prompt; its confirmation starts the session.
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); }),
                        "sessionStartConfirm"));
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);

  // The editor in front: plainly focused, the quiet layout with its state pill.
  bringToFront(desktop, editor);
  const Json focused =
      dumpUntil([](const Json& dump) { return mainText(dump, "homeStatePill", "accessibleName") == "Focused"; });
  ASSERT_EQ(mainText(focused, "homeStatePill", "accessibleName"), "Focused") << writeJson(focused);
  EXPECT_EQ(mainText(focused, "cardTitle"), "Live Session");
  EXPECT_FALSE(mainText(focused, "liveSessionClock").empty());
  EXPECT_NE(mainText(focused, "sessionSourceLine").find("Editor"), std::string::npos);
  EXPECT_EQ(mainText(focused, "homePause", "accessibleName"), "Pause Session");
  EXPECT_EQ(mainText(focused, "homePause", "toolTip"), "Pause Session");
  EXPECT_EQ(mainText(focused, "homeStop", "accessibleName"), "Stop Session");
  EXPECT_FALSE(mainShows(focused, "liveHeroHeadline"));
  EXPECT_TRUE(mainShows(focused, "sessionTimelineCard"));

  // The arcade in front: the full layout says why the time does not count.
  bringToFront(desktop, arcade);
  const Json distracted =
      dumpUntil([](const Json& dump) { return mainText(dump, "liveHeroStatePill", "accessibleName") == "Distracted"; });
  ASSERT_EQ(mainText(distracted, "liveHeroStatePill", "accessibleName"), "Distracted") << writeJson(distracted);
  EXPECT_EQ(mainText(distracted, "liveHeroHeadline"), "Not Focused");
  EXPECT_EQ(mainText(distracted, "liveHeroDetail"), "A distracting app or site is frontmost.");
  EXPECT_EQ(mainText(distracted, "sessionGoal"), "Study");
  EXPECT_NE(mainText(distracted, "sessionStartedAt").rfind("Started ", 0), std::string::npos);

  // Back to the editor: back on track for three seconds, then the quiet layout again. (A slow
  // machine may ask only after the three seconds; the timing itself is the animation tests'.)
  bringToFront(desktop, editor);
  const Json recovered = dumpUntil(
      [](const Json& dump) {
        return mainText(dump, "liveHeroHeadline") == "Back on track" || mainShows(dump, "homeStatePill");
      },
      6s);
  if (mainShows(recovered, "liveHeroHeadline")) {
    EXPECT_EQ(mainText(recovered, "liveHeroDetail"), "Focus time is counting again.") << writeJson(recovered);
  }
  const Json steady = dumpUntil([](const Json& dump) { return mainShows(dump, "homeStatePill"); }, 10s);
  EXPECT_EQ(mainText(steady, "homeStatePill", "accessibleName"), "Focused") << writeJson(steady);
  EXPECT_FALSE(mainShows(steady, "liveHeroHeadline"));

  // Paused by hand.
  ASSERT_EQ(hook({"click", "homePause"}).exitStatus, 0);
  const Json paused = dumpUntil([](const Json& dump) { return mainShows(dump, "homeResume"); });
  ASSERT_TRUE(mainShows(paused, "homeResume")) << writeJson(paused);
  EXPECT_EQ(mainText(paused, "liveHeroHeadline"), "Session paused");
  EXPECT_EQ(mainText(paused, "liveHeroDetail"), "Resume when you are ready to keep tracking this session.");
  EXPECT_EQ(mainText(paused, "liveHeroStatePill", "accessibleName"), "Paused");
  EXPECT_EQ(mainText(paused, "homeResume", "toolTip"), "Resume Session");
  EXPECT_TRUE((*widget(paused, "mainWindow", "homeResume"))["enabled"].get<bool>());
  const auto sessionRow = [&] {
    return sqlite3ToolRows(desktop.folders.database(), "SELECT status, last_pause_reason FROM focus_sessions");
  };
  EXPECT_EQ(sessionRow(), Json::parse(R"([{"status":"paused","last_pause_reason":"manual"}])"));

  // Stopped: the coordinator opens the session in the history; back home, the start card again
  // and the session among the recent ones.
  ASSERT_EQ(hook({"click", "homeStop"}).exitStatus, 0);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Sessions"); }), "Sessions"));
  // Its detail sheet covers the sidebar until it is closed, as for a user.
  ASSERT_EQ(hook({"click", "sessionDetailClose"}).exitStatus, 0);
  dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "sessionDetailSheet") == nullptr; });
  ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
  const Json stopped = dumpUntil(
      [](const Json& dump) { return mainShows(dump, "startCustomizeButton") && mainShows(dump, "recentSessionRow"); });
  ASSERT_TRUE(mainShows(stopped, "startCustomizeButton")) << writeJson(stopped);
  EXPECT_TRUE(mainShows(stopped, "recentSessionRow"));
  EXPECT_FALSE(mainShows(stopped, "sessionTimelineCard"));
  EXPECT_EQ(sessionRow()[0]["status"], "stopped");

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
