// The home screen's cards in the real program on a desktop of the test's own: the browser card
// opens browser setup, and waits for the session-start prompt to close first; during a session
// the "Current Source" card classifies the frontmost window (the rule and the reclassified
// segment read back with sqlite3), and a page reported by the browser's native host turns the
// browser card into the live domain.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "model/Json.hpp"
#include "support/harness/Process.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

TEST(HomeCardsEndToEnd, TheBrowserCardOpensSetupAndTheLiveCardsClassifyTheFrontmostWindowAndFollowTheBrowser) {
  ShellDesktop desktop;
  ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", std::string(kBridgeSecret)};
  seedFinishedProfile(desktop);
  const TestWindow arcade(desktop.display, {"--class", "Arcade", "--title", "Level 3", "--pid", "1301"});
  const TestWindow browser(desktop.display, {"--class", "Chromium", "--title", "Docs", "--pid", "1401"});
  RunningShell shell;

  // No extension has ever written: the browser card leads to setup.
  const Json idle = dumpUntil([](const Json& dump) { return mainShows(dump, "homeBrowserCardButton"); });
  ASSERT_TRUE(mainShows(idle, "homeBrowserCardButton")) << writeJson(idle);
  EXPECT_EQ(mainText(idle, "homeBrowserCardStatus", "accessibleName"), "Browser Setup Optional");
  EXPECT_EQ(mainText(idle, "homeBrowserCardButton", "accessibleName"), "Open Browser Setup");
  ASSERT_EQ(hook({"click", "homeBrowserCardButton"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "browserSetupSheet"); }), "browserSetupSheet"));
  ASSERT_EQ(hook({"click", "browserSetupLater"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "browserSetupSheet"); }),
                         "browserSetupSheet"));

  // With the start prompt open the card lies under the prompt, out of reach as for a user;
  // once Escape has closed the prompt, the card opens setup again.
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartSheet"); }), "sessionStartSheet"));
  EXPECT_NE(hook({"click", "homeBrowserCardButton"}).exitStatus, 0);
  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionStartSheet"); }),
                         "sessionStartSheet"));
  ASSERT_EQ(hook({"click", "homeBrowserCardButton"}).exitStatus, 0);
  const Json reopened = dumpUntil([](const Json& dump) { return mainShows(dump, "browserSetupSheet"); });
  ASSERT_TRUE(mainShows(reopened, "browserSetupSheet")) << writeJson(reopened);
  ASSERT_EQ(hook({"click", "browserSetupLater"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "browserSetupSheet"); }),
                         "browserSetupSheet"));

  // A session with the unclassified arcade in front: strict scoring asks for a rule.
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); }),
                        "sessionStartConfirm"));
  desktop.nudgePointer();
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", arcade.id()}).exitStatus, 0);
  const Json live = dumpUntil([](const Json& dump) {
    return mainText(dump, "currentActivityLine", "accessibleName").find("Arcade") != std::string::npos &&
           mainShows(dump, "liveSource.classify.distracting");
  });
  ASSERT_TRUE(mainShows(live, "liveSource.classify.distracting")) << writeJson(live);
  EXPECT_EQ(mainText(live, "liveSourceClassificationBar", "accessibleName"), "Classify Arcade");
  EXPECT_TRUE(mainShows(live, "currentRiskCard"));
  EXPECT_TRUE(mainShows(live, "attentionSignalCard"));
  EXPECT_TRUE(mainShows(live, "sessionBreakdownBar"));

  // One click: an exact rule for the arcade, and the arcade's time judged again under it (an
  // idle stretch of a slow run stays away).
  desktop.nudgePointer();
  ASSERT_EQ(hook({"click", "liveSource.classify.distracting"}).exitStatus, 0);
  const auto arcadeStates = [&] {
    return sqlite3ToolRows(desktop.folders.database(),
                           "SELECT DISTINCT state, reason FROM state_segments "
                           "WHERE json_extract(payload_json, '$.app.label') = 'Arcade' AND state != 'away'");
  };
  const Json distracting = Json::parse(R"([{"state":"digital_distraction","reason":"distracting_app"}])");
  for (int i = 0; i < 100 && arcadeStates() != distracting; ++i) std::this_thread::sleep_for(200ms);
  EXPECT_EQ(arcadeStates(), distracting);
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT kind, match_type, classification FROM rules WHERE match_value = 'x11.arcade'"),
            Json::parse(R"([{"kind":"bundle_id","match_type":"exact","classification":"distracting"}])"));

  // The browser in front and a page from its extension: the card shows the live domain.
  desktop.nudgePointer();
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", browser.id()}).exitStatus, 0);
  const auto browserInFront = [](const Json& dump) {
    return mainText(dump, "currentActivityLine", "accessibleName").find("Docs") != std::string::npos;
  };
  ASSERT_TRUE(browserInFront(dumpUntil(browserInFront)));
  const ProcessResult host = reportPageThroughBrowserHost(
      R"({"type":"active_page","browser":"Chrome","domain":"docs.example","urlScheme":"https",)"
      R"("title":"Guide","emittedAtMs":1717171717250,"sequence":41})");
  ASSERT_EQ(host.exitStatus, 0) << host.output;
  const Json connected = dumpUntil(
      [](const Json& dump) { return mainText(dump, "homeBrowserCardStatus", "accessibleName") == "docs.example"; });
  EXPECT_EQ(mainText(connected, "homeBrowserCardStatus", "accessibleName"), "docs.example") << writeJson(connected);
  EXPECT_FALSE(mainShows(connected, "homeBrowserCardCue"));

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
