// The home screen's cards in the real program on a desktop of the test's own: the browser card
// opens browser setup, and waits for the session-start prompt to close first; during a session
// the "Current Source" card classifies the frontmost window (the rule and the reclassified
// segment read back with sqlite3), and a page reported by the browser's native host turns the
// browser card into the live domain.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/Json.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kSecret = "bGFudGVybm1vc3MtYnJpZGdlLXRlc3Qta2V5";

bool shows(const Json& dump, const std::string& name) { return widget(dump, "mainWindow", name) != nullptr; }

std::string text(const Json& dump, const std::string& name, const char* field = "text") {
  return textOf(dump, "mainWindow", name, field);
}

// The browser's native-messaging host, given one framed message as the browser would.
ProcessResult reportPage(const std::string& message) {
  const auto length = static_cast<std::uint32_t>(message.size());
  std::string framed;
  for (int shift = 0; shift < 32; shift += 8) framed.push_back(static_cast<char>((length >> shift) & 0xFF));
  framed += message;
  TemporaryFolder io;
  writeFileBytes(io.path() / "in", framed);
  const std::string program = siblingProgram("lanternmoss-browser-host").string();
  return runProcess({"sh", "-c",
                     "exec \"$0\" chrome-extension://abcdefghijklmnopabcdefghijklmnop/ < \"$1\" > /dev/null", program,
                     (io.path() / "in").string()});
}

TEST(HomeCardsEndToEnd, TheBrowserCardOpensSetupAndTheLiveCardsClassifyTheFrontmostWindowAndFollowTheBrowser) {
  ShellDesktop desktop;
  ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", std::string(kSecret)};
  seedFinishedProfile(desktop);
  const TestWindow arcade(desktop.display, {"--class", "Arcade", "--title", "Level 3", "--pid", "1301"});
  const TestWindow browser(desktop.display, {"--class", "Chromium", "--title", "Docs", "--pid", "1401"});
  RunningShell shell;

  // No extension has ever written: the browser card leads to setup.
  const Json idle = dumpUntil([](const Json& dump) { return shows(dump, "homeBrowserCardButton"); });
  ASSERT_TRUE(shows(idle, "homeBrowserCardButton")) << writeJson(idle);
  EXPECT_EQ(text(idle, "homeBrowserCardStatus", "accessibleName"), "Browser Setup Optional");
  EXPECT_EQ(text(idle, "homeBrowserCardButton", "accessibleName"), "Open Browser Setup");
  ASSERT_EQ(hook({"click", "homeBrowserCardButton"}).exitStatus, 0);
  ASSERT_TRUE(shows(dumpUntil([](const Json& dump) { return shows(dump, "browserSetupSheet"); }), "browserSetupSheet"));
  ASSERT_EQ(hook({"click", "browserSetupLater"}).exitStatus, 0);
  ASSERT_FALSE(
      shows(dumpUntil([](const Json& dump) { return !shows(dump, "browserSetupSheet"); }), "browserSetupSheet"));

  // With the start prompt open, the card closes the prompt and browser setup follows it.
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(shows(dumpUntil([](const Json& dump) { return shows(dump, "sessionStartSheet"); }), "sessionStartSheet"));
  ASSERT_EQ(hook({"click", "homeBrowserCardButton"}).exitStatus, 0);
  const Json deferred =
      dumpUntil([](const Json& dump) { return shows(dump, "browserSetupSheet") && !shows(dump, "sessionStartSheet"); });
  ASSERT_TRUE(shows(deferred, "browserSetupSheet")) << writeJson(deferred);
  EXPECT_FALSE(shows(deferred, "sessionStartSheet"));
  ASSERT_EQ(hook({"click", "browserSetupLater"}).exitStatus, 0);
  ASSERT_FALSE(
      shows(dumpUntil([](const Json& dump) { return !shows(dump, "browserSetupSheet"); }), "browserSetupSheet"));

  // A session with the unclassified arcade in front: strict scoring asks for a rule.
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(
      shows(dumpUntil([](const Json& dump) { return shows(dump, "sessionStartConfirm"); }), "sessionStartConfirm"));
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", arcade.id()}).exitStatus, 0);
  const Json live = dumpUntil([](const Json& dump) {
    return text(dump, "currentActivityLine", "accessibleName").find("Arcade") != std::string::npos &&
           shows(dump, "liveSource.classify.distracting");
  });
  ASSERT_TRUE(shows(live, "liveSource.classify.distracting")) << writeJson(live);
  EXPECT_EQ(text(live, "liveSourceClassificationBar", "accessibleName"), "Classify Arcade");
  EXPECT_TRUE(shows(live, "currentRiskCard"));
  EXPECT_TRUE(shows(live, "attentionSignalCard"));
  EXPECT_TRUE(shows(live, "sessionBreakdownBar"));

  // One click: an exact rule for the arcade, and the open segment judged again under it.
  ASSERT_EQ(hook({"click", "liveSource.classify.distracting"}).exitStatus, 0);
  const Json classified =
      dumpUntil([](const Json& dump) { return text(dump, "liveHeroStatePill", "accessibleName") == "Distracted"; });
  EXPECT_EQ(text(classified, "liveHeroStatePill", "accessibleName"), "Distracted") << writeJson(classified);
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT kind, match_type, classification FROM rules WHERE match_value = 'x11.arcade'"),
            Json::parse(R"([{"kind":"bundle_id","match_type":"exact","classification":"distracting"}])"));
  const Json segments = sqlite3ToolRows(desktop.folders.database(),
                                        "SELECT state, reason FROM state_segments ORDER BY started_at DESC, id DESC "
                                        "LIMIT 1");
  EXPECT_EQ(segments, Json::parse(R"([{"state":"digital_distraction","reason":"distracting_app"}])"));

  // The browser in front and a page from its extension: the card shows the live domain.
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", browser.id()}).exitStatus, 0);
  const auto browserInFront = [](const Json& dump) {
    return text(dump, "currentActivityLine", "accessibleName").find("Docs") != std::string::npos;
  };
  ASSERT_TRUE(browserInFront(dumpUntil(browserInFront)));
  const ProcessResult host =
      reportPage(R"({"type":"active_page","browser":"Chrome","domain":"docs.example","urlScheme":"https",)"
                 R"("title":"Guide","emittedAtMs":1717171717250,"sequence":41})");
  ASSERT_EQ(host.exitStatus, 0) << host.output;
  const Json connected = dumpUntil(
      [](const Json& dump) { return text(dump, "homeBrowserCardStatus", "accessibleName") == "docs.example"; });
  EXPECT_EQ(text(connected, "homeBrowserCardStatus", "accessibleName"), "docs.example") << writeJson(connected);
  EXPECT_FALSE(shows(connected, "homeBrowserCardCue"));

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
