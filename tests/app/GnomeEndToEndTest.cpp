// The application's own coordinator, built as the application builds it, in a GNOME session of
// the test's own: a headless GNOME Shell 43 on Wayland with Lanternmoss's extension enabled (or
// not), two Wayland windows taking the focus in turn, a pause long enough to be away and a key
// that ends it, read back from the real database with the sqlite3 tool.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MakeSessionCoordinator.hpp"
#include "support/harness/HeadlessGnomeShell.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "ui/presenters/PrivacyPresentation.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss::test {
namespace {

// The user's folders and a system bus of the test's own, and the Shell's Wayland socket and
// session bus as the session's.
struct GnomeSession {
  explicit GnomeSession(bool extension) : shell({.extension = extension}) {}

  HeadlessGnomeShell shell;
  PrivateDesktop folders;
  ScopedEnvironment sessionBus{"DBUS_SESSION_BUS_ADDRESS", shell.sessionBusAddress()};
  ScopedEnvironment wayland{"WAYLAND_DISPLAY", shell.compositor().waylandDisplay()};
  ScopedEnvironment type{"XDG_SESSION_TYPE", "wayland"};
  ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
  TemporaryFolder pipes;
};

std::shared_ptr<SessionCoordinator> startSession() {
  const std::shared_ptr<SessionCoordinator> coordinator = makeSessionCoordinator(false, {});
  SessionCoordinator& c = *coordinator;
  // Idle samples every 3 seconds.
  c.setSamplingMode(SamplingMode::standard);
  c.selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);
  c.confirmSessionStartPrompt("Essay", std::nullopt, FocusScoringMode::permissive, FocusSessionMode::cameraLess,
                              "home");
  return coordinator;
}

class GnomeEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = missingPrograms(HeadlessGnomeShell::programs())) GTEST_SKIP() << *missing;
  }
};

TEST_F(GnomeEndToEnd, ALiveSessionStoresTheApplicationsTitlesAndTheAwayTimeGnomeShellReports) {
  GnomeSession session(true);
  const WaylandTerminal editor(session.shell.compositor(), session.pipes.path(), "code", "notes.txt");
  ASSERT_TRUE(session.shell.waitForFocusedTitle("notes.txt"));
  const WaylandTerminal browser(session.shell.compositor(), session.pipes.path(), "org.mozilla.firefox", "Docs");
  ASSERT_TRUE(session.shell.waitForFocusedTitle("Docs"));
  // The Shell has had no input since it started, however long that took on a busy machine: a
  // key makes the session's first idle sample a present one.
  session.shell.press({kKeyShiftLeft});

  const std::shared_ptr<SessionCoordinator> coordinator = startSession();
  SessionCoordinator& c = *coordinator;
  ASSERT_TRUE(c.live.currentSession.get());
  const std::string id = c.live.currentSession.get()->id;
  const auto frontTitle = [&](const std::string& title) {
    return processQtEventsUntil(
        [&] { return c.live.latestFrontmostAppEvent && c.live.latestFrontmostAppEvent->payload.windowTitle == title; },
        60);
  };
  ASSERT_TRUE(frontTitle("Docs"));
  // The trust the source reports is read on the next second's tick.
  EXPECT_TRUE(processQtEventsUntil([&] { return c.inputs.accessibilityPermissionGranted.get(); }, 10));

  // The focus moves back to the editor, whose title then changes without an activation. A Shell
  // still busy with the last focus change can let the switch pass: it is pressed again until the
  // Shell itself has the editor in front, and only then is the program asked.
  session.shell.switchWindows();
  for (int tries = 0; tries < 3 && !session.shell.waitForFocusedTitle("notes.txt"); ++tries)
    session.shell.switchWindows();
  ASSERT_EQ(session.shell.focusedTitle(), "notes.txt");
  ASSERT_TRUE(frontTitle("notes.txt"));
  editor.retitle("notes.txt (edited)");
  ASSERT_TRUE(frontTitle("notes.txt (edited)"));

  // A minute without input is away; the next key is the return.
  const auto idle = [&](bool afk) {
    return processQtEventsUntil([&] { return c.live.latestIdleEvent && c.live.latestIdleEvent->payload.afk == afk; },
                                120);
  };
  ASSERT_TRUE(idle(true));
  session.shell.press({kKeyShiftLeft});
  ASSERT_TRUE(idle(false));

  const std::string where = " WHERE session_id = '" + id + "'";
  EXPECT_EQ(sqlite3ToolRows(session.folders.database(),
                            "SELECT json_extract(payload_json, '$.bundleID') AS app, "
                            "json_extract(payload_json, '$.processID') AS pid, "
                            "json_extract(payload_json, '$.windowTitle') AS title FROM bucket_events" +
                                where + " AND bucket_id = 'raw.frontmost_app' ORDER BY id;"),
            Json::array({{{"app", "org.mozilla.firefox"}, {"pid", browser.pid()}, {"title", "Docs"}},
                         {{"app", "com.microsoft.VSCode"}, {"pid", editor.pid()}, {"title", "notes.txt"}},
                         {{"app", "com.microsoft.VSCode"}, {"pid", editor.pid()}, {"title", "notes.txt (edited)"}}}));
  const Json idleRows = sqlite3ToolRows(session.folders.database(),
                                        "SELECT json_extract(payload_json, '$.afk') AS afk, "
                                        "json_extract(payload_json, '$.idleSeconds') AS seconds FROM bucket_events" +
                                            where + " AND bucket_id = 'raw.idle' ORDER BY id;");
  ASSERT_EQ(idleRows.size(), 3u) << idleRows.dump();
  EXPECT_EQ(idleRows[0].at("afk"), 0);
  EXPECT_EQ(idleRows[1].at("afk"), 1);
  EXPECT_GE(idleRows[1].at("seconds").get<int>(), 60);
  EXPECT_EQ(idleRows[2].at("afk"), 0);
  EXPECT_LT(idleRows[2].at("seconds").get<int>(), 60);
  EXPECT_FALSE(sqlite3ToolRows(session.folders.database(),
                               "SELECT id FROM state_segments" + where + " AND state = 'away' AND reason = 'idle_afk';")
                   .empty());
}

// The road a user takes: the extension installed into a running Shell, which reads extensions
// only at login, so it cannot be enabled yet; a login (the Shell started again); then enabled.
// At each step nothing of the windows is stored, and the Privacy screen names the next step.
TEST_F(GnomeEndToEnd, InstallLogInAgainThenEnableAndEachStepSaysWhatIsMissing) {
  GnomeSession session(false);
  // The program looks for the extension's files where the Shell reads them.
  const ScopedEnvironment dataFolders{"XDG_DATA_DIRS",
                                      (session.shell.compositor().home() / ".local/share").string() + ":/usr/share"};
  const WaylandTerminal editor(session.shell.compositor(), session.pipes.path(), "code", "notes.txt");
  const std::shared_ptr<SessionCoordinator> coordinator = startSession();
  SessionCoordinator& c = *coordinator;
  ASSERT_TRUE(c.live.currentSession.get());
  // The idle monitor still answers: its first sample is stored at once.
  ASSERT_TRUE(processQtEventsUntil([&] { return c.live.latestIdleEvent.has_value(); }, 60));
  const auto step = [&](TrustStep expected) {
    return processQtEventsUntil([&] { return c.windowTrustRemedy().step == expected; }, 60);
  };
  const auto privacySays = [&](const std::string& sentence) {
    const PrivacyPresentation privacy = PrivacyPresentation::make(c);
    EXPECT_TRUE(privacy.showsAccessibilitySetup);
    EXPECT_EQ(privacy.accessibilitySetupButton, "Check Again");
    EXPECT_NE(privacy.accessibilitySetupCard.lines.at(0).find(sentence), std::string::npos)
        << privacy.accessibilitySetupCard.lines.at(0);
    EXPECT_NE(activityTrackingDetail(c).find(sentence), std::string::npos) << activityTrackingDetail(c);
  };

  ASSERT_TRUE(step(TrustStep::installShellExtension));
  privacySays(
      "is not in ~/.local/share/gnome-shell/extensions: install Lanternmoss for your user as its README says, log out "
      "and back in, then run gnome-extensions enable lanternmoss@velmora.com.");
  EXPECT_EQ(activityTrackingStatusTitle(c), "Titles Limited");

  // Installed into the running Shell, which has not read it: nothing changes until a login.
  session.shell.installExtension();
  ASSERT_TRUE(step(TrustStep::logInForShellExtension));
  privacySays(
      "has not read Lanternmoss's yet: log out and back in, then run gnome-extensions enable "
      "lanternmoss@velmora.com.");

  // Logging in again: the Shell reads it, not enabled.
  session.shell.restart(false);
  ASSERT_TRUE(step(TrustStep::enableShellExtension));
  privacySays("installed but not enabled: run gnome-extensions enable lanternmoss@velmora.com.");
  EXPECT_FALSE(c.inputs.accessibilityPermissionGranted.get());
  EXPECT_FALSE(c.live.latestFrontmostAppEvent.has_value());

  // Enabled: the windows are seen from then on, without another login.
  const ProcessResult enabled = session.shell.extensionsTool({"enable", "lanternmoss@velmora.com"});
  ASSERT_EQ(enabled.exitStatus, 0) << enabled.output;
  ASSERT_TRUE(processQtEventsUntil([&] { return c.inputs.accessibilityPermissionGranted.get(); }, 60));
  const WaylandTerminal browser(session.shell.compositor(), session.pipes.path(), "org.mozilla.firefox", "Docs");
  ASSERT_TRUE(processQtEventsUntil(
      [&] { return c.live.latestFrontmostAppEvent && c.live.latestFrontmostAppEvent->payload.windowTitle == "Docs"; },
      60));
  EXPECT_FALSE(PrivacyPresentation::make(c).showsAccessibilitySetup);
}

}  // namespace
}  // namespace lanternmoss::test
