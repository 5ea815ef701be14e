// The application's own coordinator, built as the application builds it, on a desktop of the
// test's own: Xvfb managed by openbox, private session and system buses, private folders. A
// window switch and a page reported by the browser's native host become rows of the real
// database, read back with the sqlite3 tool.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MakeSessionCoordinator.hpp"
#include "support/harness/Process.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss::test {
namespace {

// A display with a window manager, both buses and the user's folders, all the test's own.
struct PrivateXDesktop {
  void activate(const TestWindow& window) const {
    const ProcessResult result = display.run({"xdotool", "windowactivate", "--sync", window.id()});
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }

  XvfbDisplay display;
  OpenboxSession openbox{display};
  PrivateDesktop folders{display.name()};
  ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", std::string(kBridgeSecret)};
};

TEST(DesktopEndToEnd, AWindowSwitchAndABrowserPageBecomeRawEventsAndSegments) {
  PrivateXDesktop desktop;
  const TestWindow editor(desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  const TestWindow browser(desktop.display, {"--class", "Chromium", "--title", "Docs", "--pid", "1301"});
  desktop.activate(editor);

  const std::shared_ptr<SessionCoordinator> coordinator = makeSessionCoordinator(false, {});
  SessionCoordinator& c = *coordinator;
  ASSERT_TRUE(c.classifyTarget({RuleKind::domain, "docs.example", "docs.example"}, RuleClassification::productive));
  c.selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);
  c.confirmSessionStartPrompt("Essay", std::nullopt, FocusScoringMode::strict, FocusSessionMode::cameraLess, "home");
  ASSERT_TRUE(c.live.currentSession.get());
  const std::string id = c.live.currentSession.get()->id;

  // The editor in front when the session starts, then the browser.
  ASSERT_TRUE(processQtEventsUntil([&] { return c.live.latestFrontmostAppEvent.has_value(); }));
  desktop.activate(browser);
  ASSERT_TRUE(processQtEventsUntil([&] {
    return c.live.latestFrontmostAppEvent && c.live.latestFrontmostAppEvent->payload.bundleID == "com.google.Chrome";
  }));

  // The page reaches the application twice: by the D-Bus notification at once, and by the
  // pasteboard, which the one-second tick reads.
  const ProcessResult host = reportPageThroughBrowserHost(
      R"({"type":"active_page","browser":"Chrome","domain":"docs.example","urlScheme":"https",)"
      R"("title":"Guide","emittedAtMs":1717171717250,"sequence":41})");
  ASSERT_EQ(host.exitStatus, 0) << host.output;
  ASSERT_TRUE(processQtEventsUntil([&] { return c.inputs.liveBrowserDomain.get() == "docs.example"; }));
  ASSERT_TRUE(processQtEventsUntil([&] { return c.inputs.lastSharedBrowserSequence == 41; }, 5));

  const std::string where = " WHERE session_id = '" + id + "'";
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT json_extract(payload_json, '$.bundleID') AS app, "
                            "json_extract(payload_json, '$.processID') AS pid, "
                            "json_extract(payload_json, '$.windowTitle') AS title FROM bucket_events" +
                                where + " AND bucket_id = 'raw.frontmost_app' ORDER BY id;"),
            Json::parse(R"([{"app":"x11.editor","pid":1201,"title":"notes.txt"},
                            {"app":"com.google.Chrome","pid":1301,"title":"Docs"}])"));
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT json_extract(payload_json, '$.browser') AS browser, "
                            "json_extract(payload_json, '$.domain') AS domain, "
                            "json_extract(payload_json, '$.pageTitle') AS title FROM bucket_events" +
                                where + " AND bucket_id = 'raw.browser_domain' ORDER BY id;"),
            Json::parse(R"([{"browser":"Chrome","domain":"docs.example","title":"Guide"}])"));
  // The editor has no rule (strict scoring asks for one), the page has.
  const Json segments = sqlite3ToolRows(desktop.folders.database(),
                                        "SELECT state, reason, json_extract(payload_json, '$.app.label') AS app, "
                                        "json_extract(payload_json, '$.domain.label') AS domain FROM state_segments" +
                                            where + " ORDER BY started_at, id;");
  ASSERT_FALSE(segments.empty());
  // (The browser's label is the installed desktop entry's name, when the machine has one.)
  Json last = segments.back();
  last.erase("app");
  EXPECT_EQ(last, Json::parse(R"({"state":"focused","reason":"productive_match","domain":"docs.example"})"));
  bool editorJudged = false;
  for (const Json& segment : segments)
    if (segment.at("app") == "Editor" && segment.at("reason") == "strict_requires_productive_match")
      editorJudged = true;
  EXPECT_TRUE(editorJudged) << segments.dump();
}

}  // namespace
}  // namespace lanternmoss::test
