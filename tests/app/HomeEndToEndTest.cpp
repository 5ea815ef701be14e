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

bool shows(const Json& dump, const std::string& name) { return widget(dump, "mainWindow", name) != nullptr; }

std::string text(const Json& dump, const std::string& name, const char* field = "text") {
  return textOf(dump, "mainWindow", name, field);
}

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
  const Json idle = dumpUntil([](const Json& dump) { return shows(dump, "startCustomizeButton"); });
  ASSERT_TRUE(shows(idle, "startCustomizeButton")) << writeJson(idle);
  EXPECT_EQ(text(idle, "cardTitle"), "Start Session");
  EXPECT_EQ(text(idle, "startPromptText"), "Pick a session style to add an optional goal and start from here.");
  EXPECT_EQ(text(idle, "startCustomizeButton", "accessibleName"), "Customize\u2026");
  EXPECT_EQ(text(idle, "homeTodayTitle"), "Today");
  EXPECT_EQ(text(idle, "recentSessionsEmpty"),
            "No sessions yet. Start a session and Lanternmoss will build your first timeline here.");
  EXPECT_FALSE(shows(idle, "sessionTimelineCard"));

  // "Customize…" opens the prompt; its confirmation starts the session.
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(
      shows(dumpUntil([](const Json& dump) { return shows(dump, "sessionStartConfirm"); }), "sessionStartConfirm"));
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);

  // The editor in front: plainly focused, the quiet layout with its state pill.
  bringToFront(desktop, editor);
  const Json focused =
      dumpUntil([](const Json& dump) { return text(dump, "homeStatePill", "accessibleName") == "Focused"; });
  ASSERT_EQ(text(focused, "homeStatePill", "accessibleName"), "Focused") << writeJson(focused);
  EXPECT_EQ(text(focused, "cardTitle"), "Live Session");
  EXPECT_FALSE(text(focused, "liveSessionClock").empty());
  EXPECT_NE(text(focused, "sessionSourceLine").find("Editor"), std::string::npos);
  EXPECT_EQ(text(focused, "homePause", "accessibleName"), "Pause Session");
  EXPECT_EQ(text(focused, "homePause", "toolTip"), "Pause Session");
  EXPECT_EQ(text(focused, "homeStop", "accessibleName"), "Stop Session");
  EXPECT_FALSE(shows(focused, "liveHeroHeadline"));
  EXPECT_TRUE(shows(focused, "sessionTimelineCard"));

  // The arcade in front: the full layout says why the time does not count.
  bringToFront(desktop, arcade);
  const Json distracted =
      dumpUntil([](const Json& dump) { return text(dump, "liveHeroStatePill", "accessibleName") == "Distracted"; });
  ASSERT_EQ(text(distracted, "liveHeroStatePill", "accessibleName"), "Distracted") << writeJson(distracted);
  EXPECT_EQ(text(distracted, "liveHeroHeadline"), "Not Focused");
  EXPECT_EQ(text(distracted, "liveHeroDetail"), "A distracting app or site is frontmost.");
  EXPECT_EQ(text(distracted, "sessionGoal"), "Study");
  EXPECT_NE(text(distracted, "sessionStartedAt").rfind("Started ", 0), std::string::npos);

  // Back to the editor: back on track for three seconds, then the quiet layout again. (A slow
  // machine may ask only after the three seconds; the timing itself is the animation tests'.)
  bringToFront(desktop, editor);
  const Json recovered = dumpUntil(
      [](const Json& dump) {
        return text(dump, "liveHeroHeadline") == "Back on track" || shows(dump, "homeStatePill");
      },
      6s);
  if (shows(recovered, "liveHeroHeadline")) {
    EXPECT_EQ(text(recovered, "liveHeroDetail"), "Focus time is counting again.") << writeJson(recovered);
  }
  const Json steady = dumpUntil([](const Json& dump) { return shows(dump, "homeStatePill"); }, 10s);
  EXPECT_EQ(text(steady, "homeStatePill", "accessibleName"), "Focused") << writeJson(steady);
  EXPECT_FALSE(shows(steady, "liveHeroHeadline"));

  // Paused by hand.
  ASSERT_EQ(hook({"click", "homePause"}).exitStatus, 0);
  const Json paused = dumpUntil([](const Json& dump) { return shows(dump, "homeResume"); });
  ASSERT_TRUE(shows(paused, "homeResume")) << writeJson(paused);
  EXPECT_EQ(text(paused, "liveHeroHeadline"), "Session paused");
  EXPECT_EQ(text(paused, "liveHeroDetail"), "Resume when you are ready to keep tracking this session.");
  EXPECT_EQ(text(paused, "liveHeroStatePill", "accessibleName"), "Paused");
  EXPECT_EQ(text(paused, "homeResume", "toolTip"), "Resume Session");
  EXPECT_TRUE((*widget(paused, "mainWindow", "homeResume"))["enabled"].get<bool>());
  const auto sessionRow = [&] {
    return sqlite3ToolRows(desktop.folders.database(), "SELECT status, last_pause_reason FROM focus_sessions");
  };
  EXPECT_EQ(sessionRow(), Json::parse(R"([{"status":"paused","last_pause_reason":"manual"}])"));

  // Stopped: the coordinator opens the session in the history; back home, the start card again
  // and the session among the recent ones.
  ASSERT_EQ(hook({"click", "homeStop"}).exitStatus, 0);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Sessions"); }), "Sessions"));
  ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
  const Json stopped = dumpUntil(
      [](const Json& dump) { return shows(dump, "startCustomizeButton") && shows(dump, "recentSessionRow"); });
  ASSERT_TRUE(shows(stopped, "startCustomizeButton")) << writeJson(stopped);
  EXPECT_TRUE(shows(stopped, "recentSessionRow"));
  EXPECT_FALSE(shows(stopped, "sessionTimelineCard"));
  EXPECT_EQ(sessionRow()[0]["status"], "stopped");

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
