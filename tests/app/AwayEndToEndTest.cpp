// Away and unknown time of the real program on an X11 desktop of the test's own, sampled every 15
// seconds as the battery saver mode does. The user touches the pointer once and then nothing for
// over a minute: the away segment begins when the idle time reached the minute, not at the later
// sample that noticed it, and ends at the user's return, which the program asks the X server for
// each second while the user is away. The window manager killed and started again while the
// editor retitles itself: unknown from the kill until a window manager is back. Read back from
// the database with sqlite3.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "storage/BucketStore.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The away threshold: a minute without input.
constexpr double kThreshold = 60;
// What the X server's count allows: whole seconds of idle time, and the return asked each second
// (a little more for a loaded machine's loop).
constexpr double kTolerance = 1.5;

std::string shownState(const Json& dump) { return mainText(dump, "toolbarStatePill", "accessibleName"); }

// A profile whose sampling mode is the battery saver's, the editor classified, and the program
// with a session started in front of the editor, which is focused.
class AwayEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    seedFinishedProfile(desktop, {{"rule-editor", RuleKind::bundleID, RuleMatchType::exact, "x11.editor",
                                   RuleClassification::productive, true}});
    {
      BucketStore store(desktop.folders.database().string(), clock);
      store.setSamplingMode(SamplingMode::batterySaver);
    }
    shell = std::make_unique<RunningShell>();
    desktop.nudgePointer();
    ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "startCustomizeButton"); }),
                          "startCustomizeButton"));
    desktop.nudgePointer();
    ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
    ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); }),
                          "sessionStartConfirm"));
    desktop.nudgePointer();
    ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
    // The editor in front, brought there as the window manager is asked to (no input).
    activateEditor();
    const Json focused = dumpUntil([](const Json& dump) { return shownState(dump) == "Focused"; });
    ASSERT_EQ(shownState(focused), "Focused") << writeJson(focused);
    EXPECT_EQ(rows("SELECT sampling_mode FROM focus_sessions"), Json::parse(R"([{"sampling_mode":"battery_saver"}])"));
  }

  void TearDown() override {
    if (!shell) return;
    desktop.nudgePointer();
    EXPECT_EQ(hook({"click", "homeStop"}).exitStatus, 0);
    EXPECT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
    EXPECT_EQ(shell->process->wait(), 0);
  }

  void activateEditor() {
    const ProcessResult result = desktop.display.run({"xdotool", "windowactivate", "--sync", editor.id()});
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }
  Json rows(const std::string& query) { return sqlite3ToolRows(desktop.folders.database(), query); }
  // Asks until the query gives rows, for at most `patience`.
  Json rowsOnceThere(const std::string& query, std::chrono::milliseconds patience) {
    return sqlite3ToolRowsWhen(
        desktop.folders.database(), query, [](const Json& found) { return !found.empty(); }, patience);
  }

  SystemClock clock;
  ShellDesktop desktop;
  const TestWindow editor{desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1401"}};
  std::unique_ptr<RunningShell> shell;
};

TEST_F(AwayEndToEnd, AwayIsStoredFromTheMomentTheIdleTimeReachedAMinuteAndEndsAtTheReturn) {
  // The last input; then the hook's dumps and the database reads, which are no input.
  desktop.nudgePointer();
  const Date leftAt = clock.now();
  const std::string awayQuery =
      "SELECT started_at, ended_at FROM state_segments WHERE state = 'away' AND reason = 'idle_afk' ORDER BY id";
  // The minute, and at most one interval of 15 s until a sample tells it, with room for a slow run.
  const Json away = rowsOnceThere(awayQuery, 120s);
  ASSERT_EQ(away.size(), 1u) << "no away segment " << clock.now() - leftAt << " s after the last input";
  const Date awayFrom = away[0]["started_at"].get<double>();
  EXPECT_NEAR(awayFrom - leftAt, kThreshold, kTolerance);
  // The focused time before it reaches it, and the stored idle change is dated there too.
  EXPECT_EQ(rows("SELECT state FROM state_segments WHERE ABS(ended_at - " + writeJson(Json(awayFrom)) +
                 ") < 1e-6 AND started_at < ended_at"),
            Json::parse(R"([{"state":"focused"}])"));
  EXPECT_EQ(rows("SELECT ABS(ts - " + writeJson(Json(awayFrom)) +
                 ") < 1e-6 AS there FROM bucket_events WHERE bucket_id = 'raw.idle' "
                 "AND json_extract(payload_json, '$.afk') = 1"),
            Json::parse(R"([{"there":1}])"));

  // Back a few seconds later: away ends at the return, not at the next sample of the interval.
  std::this_thread::sleep_for(3s);
  desktop.nudgePointer();
  const Date backAt = clock.now();
  const Json back =
      rowsOnceThere("SELECT started_at FROM state_segments WHERE started_at >= " + writeJson(Json(awayFrom)) +
                        " AND state = 'focused' ORDER BY started_at LIMIT 1",
                    10s);
  ASSERT_EQ(back.size(), 1u);
  const Date backFrom = back[0]["started_at"].get<double>();
  EXPECT_NEAR(backFrom - backAt, 0, kTolerance);
  EXPECT_NEAR(rows(awayQuery)[0]["ended_at"].get<double>(), backFrom, 1e-6);
}

// The root window's _NET_ACTIVE_WINDOW outlives the window manager: the editor that retitles
// itself meanwhile is not taken for the window in front.
TEST_F(AwayEndToEnd, AWindowManagerGoneIsUnknownUntilOneIsBackWhileTheEditorRetitlesItself) {
  std::this_thread::sleep_for(2s);
  const Date killedAt = clock.now();
  desktop.openbox.stop();
  for (int second = 1; second <= 6; ++second) {
    std::this_thread::sleep_for(1s);
    desktop.nudgePointer();
    ASSERT_EQ(desktop.display
                  .run({"xdotool", "set_window", "--name", "notes.txt (" + std::to_string(second) + ")", editor.id()})
                  .exitStatus,
              0);
  }
  const Date managedAt = clock.now();
  const OpenboxSession again(desktop.display);
  activateEditor();
  // Known again once a window manager is back, whatever it shows in front first.
  const std::string knownAgain = "SELECT started_at FROM state_segments WHERE state != 'unknown' AND started_at > " +
                                 writeJson(Json(killedAt)) + " ORDER BY started_at LIMIT 1";
  const Json back = rowsOnceThere(knownAgain, 30s);
  ASSERT_EQ(back.size(), 1u) << writeJson(rows("SELECT state, started_at, ended_at FROM state_segments"));
  const Date backFrom = back[0]["started_at"].get<double>();
  // The window manager's own start takes a moment on a loaded machine.
  EXPECT_GE(backFrom - killedAt, managedAt - killedAt);
  EXPECT_LE(backFrom - killedAt, managedAt - killedAt + 10);

  // Unknown from the kill on, to within a second, and nothing else until a window manager is back.
  const Json between = rows("SELECT state, started_at, ended_at FROM state_segments WHERE ended_at > " +
                            writeJson(Json(killedAt + kTolerance)) + " AND started_at < " + writeJson(Json(backFrom)) +
                            " ORDER BY started_at");
  ASSERT_FALSE(between.empty());
  for (const Json& segment : between) EXPECT_EQ(segment["state"], "unknown") << writeJson(between);
  EXPECT_NEAR(between[0]["started_at"].get<double>() - killedAt, 0, kTolerance) << writeJson(between);
  EXPECT_NEAR(between.back()["ended_at"].get<double>(), backFrom, 1e-6) << writeJson(between);
  EXPECT_EQ(shownState(dumpUntil([](const Json& dump) { return shownState(dump) == "Focused"; })), "Focused");
}

}  // namespace
}  // namespace lanternmoss::test
