// The program itself in a Wayland session: headless sway (run as a user of the test's own, with
// its bar and tray and Xwayland), the test's own Wayland clients (a Qt window on the wayland
// platform and foot), focus moved with swaymsg and keys typed with wtype. What a live session
// stores is read back with the sqlite3 tool. Everything started here is stopped by process id.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/app/SwayDesktop.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// Whether the last application stored is that one.
std::function<bool(const Json&)> lastApp(const std::string& bundleID) {
  return [bundleID](const Json& rows) { return !rows.empty() && rows.back()["app"] == bundleID; };
}

TEST(WaylandEndToEnd, ALiveSessionUnderSwayStoresTheApplicationsTitlesAndAwayTimeAndTheWindowAndTrayShow) {
  if (const auto missing = missingPrograms(swayDesktopPrograms())) GTEST_SKIP() << *missing;
  SwayDesktop desktop;
  desktop.seedFinishedProfile();
  HeadlessCompositor& compositor = desktop.sway.compositor();
  const auto editor = compositor.startClient(
      {siblingProgram("lm_test_wayland_window").string(), "--app-id", "org.example.Editor", "--title", "notes.txt"});
  ASSERT_TRUE(editor->waitForLineContaining("shown")) << editor->output();
  const auto terminal = compositor.startClient({"foot", "--app-id=lm-terminal", "--title=build log", "sleep", "900"});
  ASSERT_TRUE(desktop.sway.waitForWindow("lm-terminal")) << terminal->output();

  // The main window shows, as a window of the compositor's, and the tray icon is the bar's.
  RunningShell shell;
  const Json started = dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }, 60s);
  ASSERT_TRUE(hasTitle(started, "Home")) << writeJson(started) << shell.process->output();
  ASSERT_TRUE(desktop.sway.waitForWindow("Lanternmoss")) << desktop.sway.swaymsg({"-t", "get_tree"});
  // The bar's tray takes the icon, a StatusNotifierItem of the program's own; a click on it (the
  // host's Activate, with where it was) opens the panel under that point.
  const Json registered = dumpUntil([](const Json& dump) { return dump["tray"].value("registered", false); });
  ASSERT_TRUE(registered["tray"].value("registered", false)) << writeJson(registered["tray"]);
  EXPECT_TRUE(registered["tray"]["visible"].get<bool>());
  EXPECT_TRUE(registered["tray"]["available"].get<bool>());
  const std::string item = registered["tray"]["statusNotifierItem"].get<std::string>();
  const ProcessResult items =
      runProcess({"dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                  "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                  "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"});
  EXPECT_NE(items.output.find(item), std::string::npos) << items.output;
  const ProcessResult click =
      runProcess({"dbus-send", "--session", "--print-reply", "--dest=" + item, "/StatusNotifierItem",
                  "org.kde.StatusNotifierItem.Activate", "int32:1230", "int32:12"});
  ASSERT_EQ(click.exitStatus, 0) << click.output;
  const auto hasPanel = [](const Json& dump) { return widget(dump, "statusPanel", "menuBarPanel") != nullptr; };
  const Json opened = dumpUntil(hasPanel);
  ASSERT_TRUE(hasPanel(opened)) << writeJson(opened);
  const Json& panel = (*window(opened, "statusPanel"))["geometry"];
  EXPECT_LE(panel["x"].get<int>(), 1230);
  EXPECT_GE(panel["x"].get<int>() + panel["width"].get<int>(), 1230);
  EXPECT_GT(panel["y"].get<int>(), 12);
  EXPECT_LT(panel["y"].get<int>(), 60);
  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  ASSERT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "statusPanel") == nullptr; }), "statusPanel"),
            nullptr);

  // A camera-less session from the toolbar, started soon after a key: the idle time is short.
  ASSERT_EQ(compositor.run({"wtype", "-k", "Shift_L"}).exitStatus, 0);
  const std::string where = desktop.startSession();
  ASSERT_FALSE(where.empty());
  const std::string appsQuery = SwayDesktop::appsQuery(where);

  // The program's own window is in front at the start; then the editor, then the terminal.
  ASSERT_TRUE(lastApp(std::string(kOwnApplicationBundleID))(
      desktop.rowsWhen(appsQuery, lastApp(std::string(kOwnApplicationBundleID)))));
  desktop.sway.focus("org.example.Editor");
  ASSERT_TRUE(lastApp("x11.org.example.editor")(desktop.rowsWhen(appsQuery, lastApp("x11.org.example.editor"))));
  desktop.sway.focus("lm-terminal");
  // Stored before the editor retitles itself: a window in front only while another changes is
  // one burst of changes, which the program rightly takes as no activation.
  ASSERT_TRUE(lastApp("x11.lm-terminal")(desktop.rowsWhen(appsQuery, lastApp("x11.lm-terminal"))));
  // The editor retitles itself behind the terminal, then comes to the front again.
  editor->writeInput("title notes.txt – saved\n");
  ASSERT_TRUE(desktop.sway.waitForWindow("org.example.Editor", "notes.txt – saved"));
  desktop.sway.focus("org.example.Editor");
  const auto editorSaved = [](const Json& rows) {
    return !rows.empty() && rows.back()["title"] == "notes.txt – saved";
  };
  const Json apps = desktop.rowsWhen(appsQuery, editorSaved);
  ASSERT_TRUE(editorSaved(apps)) << apps.dump();
  Json withoutOwnTitle = apps;
  withoutOwnTitle.erase(withoutOwnTitle.begin());
  EXPECT_EQ(apps.front()["app"], std::string(kOwnApplicationBundleID));
  EXPECT_EQ(apps.front()["name"], "Lanternmoss");
  EXPECT_EQ(withoutOwnTitle,
            Json::parse(R"([{"app":"x11.org.example.editor","name":"org.example.Editor","pid":0,"title":"notes.txt"},
                            {"app":"x11.lm-terminal","name":"lm-terminal","pid":0,"title":"build log"},
                            {"app":"x11.org.example.editor","name":"org.example.Editor","pid":0,
                             "title":"notes.txt – saved"}])"));

  // Away after a minute without input, back at a key typed. Only a change of the away flag is
  // stored, so the rows alternate.
  const std::string idleQuery = "SELECT json_extract(payload_json, '$.afk') AS afk FROM bucket_events" + where +
                                " AND bucket_id = 'raw.idle' ORDER BY id";
  const auto endsWith = [](int afk) {
    return [afk](const Json& rows) { return !rows.empty() && rows.back()["afk"] == afk; };
  };
  const Json away = desktop.rowsWhen(idleQuery, endsWith(1), 150s);
  ASSERT_TRUE(endsWith(1)(away)) << away.dump();
  const ProcessResult typed = compositor.run({"wtype", "-k", "Shift_L"});
  ASSERT_EQ(typed.exitStatus, 0) << typed.output;
  const Json back =
      desktop.rowsWhen(idleQuery, [&](const Json& rows) { return rows.size() > away.size() && endsWith(0)(rows); });
  ASSERT_TRUE(endsWith(0)(back)) << back.dump();
  EXPECT_EQ(back.front()["afk"], 0);
  for (std::size_t i = 1; i < back.size(); ++i) EXPECT_NE(back[i]["afk"], back[i - 1]["afk"]) << back.dump();
  const Json states = desktop.rows("SELECT state, reason FROM state_segments" + where + " ORDER BY started_at, id");
  bool wasAway = false;
  for (const Json& segment : states)
    if (segment["state"] == "away") wasAway = true;
  EXPECT_TRUE(wasAway) << states.dump();

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(30s), 0) << shell.process->output();
}

// The session names an X display (Xwayland) that refuses the program: its windows go to the
// session's own compositor instead, as a Wayland client, as Qt falls back along its platforms.
TEST(WaylandEndToEnd, AnXServerThatRefusesTheProgramLeavesItsWindowsToTheCompositorAsAWaylandClient) {
  if (const auto missing = missingPrograms(swayDesktopPrograms())) GTEST_SKIP() << *missing;
  SwayDesktop desktop;
  desktop.seedFinishedProfile();
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  const ProcessResult refused = desktop.sway.compositor().run({"xhost", "-si:localuser:" + std::string(user->pw_name)},
                                                              {{"DISPLAY", *desktop.sway.xDisplay()}});
  ASSERT_EQ(refused.exitStatus, 0) << refused.output;
  ASSERT_NE(runProcess({"xhost"}).exitStatus, 0) << "the X server still takes the test's user";

  // Qt's Wayland platform leaves objects to the process's end: known by Qt's frames in the stack
  // (tests/support/leaks.supp), which the full unwinding of each allocation gives.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  RunningShell shell(
      {}, {{"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":fast_unwind_on_malloc=0"}});
  const Json started = dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }, 60s);
  ASSERT_TRUE(hasTitle(started, "Home")) << writeJson(started) << shell.process->output();
  // A Wayland window of sway's, by its app id; an X window would be known by its class.
  EXPECT_TRUE(desktop.sway.waitForWindow("lanternmoss")) << desktop.sway.swaymsg({"-t", "get_tree"});
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(30s), 0) << shell.process->output();
}

// sway tells an Xwayland window nothing when it is on a workspace not shown or behind a
// fullscreen window: the program asks sway, and its window's animations and refreshes stop there.
TEST(WaylandEndToEnd, UnderSwayTheWindowIsNotSeenOnAWorkspaceNotShownNorBehindAFullscreenWindow) {
  if (const auto missing = missingPrograms(swayDesktopPrograms())) GTEST_SKIP() << *missing;
  SwayDesktop desktop;
  desktop.seedFinishedProfile();
  RunningShell shell;
  const Json started = dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }, 60s);
  ASSERT_TRUE(hasTitle(started, "Home")) << writeJson(started) << shell.process->output();
  ASSERT_TRUE(desktop.sway.waitForWindow("Lanternmoss")) << desktop.sway.swaymsg({"-t", "get_tree"});
  const auto seen = [](bool expected) {
    return [expected](const Json& dump) {
      const Json* main = window(dump, "mainWindow");
      return main != nullptr && (*main)["seen"] == expected;
    };
  };
  ASSERT_TRUE(seen(true)(dumpUntil(seen(true))));
  const auto terminal =
      desktop.sway.compositor().startClient({"foot", "--app-id=lm-terminal", "--title=build log", "sleep", "900"});
  ASSERT_TRUE(desktop.sway.waitForWindow("lm-terminal")) << terminal->output();
  const std::string program = "[class=\"^Lanternmoss$\"] ";

  struct Unseen {
    const char* name;
    std::vector<std::string> hide;
    std::vector<std::string> show;
  };
  for (const Unseen& unseen : std::vector<Unseen>{
           {"on a workspace not shown",
            {program + "move container to workspace 9"},
            {program + "move container to workspace 1", "workspace 1"}},
           {"behind a fullscreen window",
            {"[app_id=\"^lm-terminal$\"] fullscreen enable"},
            {"[app_id=\"^lm-terminal$\"] fullscreen disable"}},
       }) {
    SCOPED_TRACE(unseen.name);
    for (const std::string& command : unseen.hide) desktop.sway.swaymsg({command});
    EXPECT_TRUE(seen(false)(dumpUntil(seen(false)))) << desktop.sway.swaymsg({"-t", "get_tree"});
    for (const std::string& command : unseen.show) desktop.sway.swaymsg({command});
    EXPECT_TRUE(seen(true)(dumpUntil(seen(true)))) << desktop.sway.swaymsg({"-t", "get_tree"});
  }

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(30s), 0) << shell.process->output();
}

// A session on sway with a terminal in front, its row stored, the program started with the
// environment given.
struct TerminalSessionOnSway {
  void start(std::vector<std::pair<std::string, std::optional<std::string>>> environment = {}) {
    desktop.seedFinishedProfile();
    terminal =
        desktop.sway.compositor().startClient({"foot", "--app-id=lm-terminal", "--title=build log", "sleep", "900"});
    ASSERT_TRUE(desktop.sway.waitForWindow("lm-terminal")) << terminal->output();
    shell.emplace(std::vector<std::string>{}, std::move(environment));
    const Json started = dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }, 60s);
    ASSERT_TRUE(hasTitle(started, "Home")) << writeJson(started) << shell->process->output();
    const std::string where = desktop.startSession();
    ASSERT_FALSE(where.empty());
    appsQuery = SwayDesktop::appsQuery(where);
    desktop.sway.focus("lm-terminal");
    ASSERT_TRUE(lastApp("x11.lm-terminal")(desktop.rowsWhen(appsQuery, lastApp("x11.lm-terminal"))));
    rowsBefore = desktop.rows(appsQuery).size();
  }

  // An X window whose title (5,000 bytes) sway cannot send in one Wayland message.
  std::unique_ptr<ChildProcess> startWindowWithATitleTooLongForSwaysList() {
    return desktop.sway.compositor().startClient(
        {siblingProgram("lm_test_window").string(), "--class", "TooLong", "--title-bytes", "5000"},
        {{"DISPLAY", *desktop.sway.xDisplay()}});
  }

  SwayDesktop desktop;
  std::unique_ptr<ChildProcess> terminal;
  std::optional<RunningShell> shell;
  std::string appsQuery;
  std::size_t rowsBefore = 0;
};

// A window whose title sway cannot send in one Wayland message (5,000 bytes under Xwayland) makes
// sway drop every client of its toplevel list for as long as it exists. Started without SWAYSOCK
// (as a user service is), the program finds sway's IPC socket beside its Wayland socket, follows
// the windows through it instead and the session records every focus change meanwhile; it ends
// with the compositor.
TEST(WaylandEndToEnd, WhileATitleIsTooLongForSwaysListTheFocusIsRecordedThroughItsIpcAndTheSessionEndsWithSway) {
  if (const auto missing = missingPrograms(swayDesktopPrograms())) GTEST_SKIP() << *missing;
  TerminalSessionOnSway session;
  ASSERT_NO_FATAL_FAILURE(session.start({{"SWAYSOCK", std::nullopt}}));
  SwayDesktop& desktop = session.desktop;
  HeadlessCompositor& compositor = desktop.sway.compositor();
  const RunningShell& shell = *session.shell;
  const std::string& appsQuery = session.appsQuery;
  const std::size_t before = session.rowsBefore;

  // The X window with the 5,000-byte title takes the front: its row comes through the IPC.
  auto tooLong = session.startWindowWithATitleTooLongForSwaysList();
  ASSERT_TRUE(tooLong->waitForLineContaining("window ")) << tooLong->output();
  ASSERT_TRUE(shell.process->waitForLineContaining("The active window is followed through sway's IPC", 30s))
      << shell.process->output();
  // (Its title is stored cut, as any long title is.)
  const auto tooLongInFront = [](const Json& rows) {
    if (rows.empty() || rows.back()["app"] != "x11.toolong") return false;
    const std::string title = rows.back()["title"].get<std::string>();
    return !title.empty() && title.find_first_not_of('x') == std::string::npos;
  };
  ASSERT_TRUE(tooLongInFront(desktop.rowsWhen(appsQuery, tooLongInFront))) << desktop.rows(appsQuery).dump();

  // Each focus change is stored, each waited for before the next.
  desktop.sway.focus("lm-terminal");
  ASSERT_TRUE(lastApp("x11.lm-terminal")(desktop.rowsWhen(appsQuery, lastApp("x11.lm-terminal"))));
  desktop.sway.swaymsg({"[class=\"^TooLong$\"] focus"});
  ASSERT_TRUE(tooLongInFront(desktop.rowsWhen(appsQuery, tooLongInFront))) << desktop.rows(appsQuery).dump();
  const auto editor = compositor.startClient(
      {siblingProgram("lm_test_wayland_window").string(), "--app-id", "org.example.Editor", "--title", "notes.txt"});
  ASSERT_TRUE(editor->waitForLineContaining("shown")) << editor->output();
  const Json apps = desktop.rowsWhen(appsQuery, lastApp("x11.org.example.editor"));
  ASSERT_TRUE(lastApp("x11.org.example.editor")(apps)) << apps.dump();
  // Never unknown meanwhile: the IPC took over without a gap.
  for (std::size_t i = before; i < apps.size(); ++i) EXPECT_NE(apps[i]["app"], "") << apps.dump();

  // sway ends, and its Xwayland with it: the program ends as a quit does, and the store does
  // not say the session runs.
  compositor.kill();
  EXPECT_EQ(shell.process->wait(30s), 1) << shell.process->output();
  const Json after = desktop.rows("SELECT status FROM focus_sessions");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["status"], "paused");
}

// The same window where the program has no other way to the windows (it was not told sway's IPC
// socket, and reaches the compositor through a link in a folder where no IPC socket lies): the
// application in front is unknown, stored so, and the Privacy screen and the session's risk card
// say the desktop stopped telling; once the window is gone the program is back within seconds.
TEST(WaylandEndToEnd, WithNoOtherWayATitleTooLongForSwaysListLeavesTheAppUnknownSaysSoAndIsRecordedAgainOnceGone) {
  if (const auto missing = missingPrograms(swayDesktopPrograms())) GTEST_SKIP() << *missing;
  TerminalSessionOnSway session;
  const TemporaryFolder elsewhere;
  const std::filesystem::path link = elsewhere.path() / "wayland-lm";
  std::filesystem::create_symlink(session.desktop.sway.waylandDisplay(), link);
  ASSERT_NO_FATAL_FAILURE(session.start({{"SWAYSOCK", std::nullopt}, {"WAYLAND_DISPLAY", link.string()}}));
  SwayDesktop& desktop = session.desktop;
  HeadlessCompositor& compositor = desktop.sway.compositor();
  const RunningShell& shell = *session.shell;
  const std::string& appsQuery = session.appsQuery;
  const std::size_t before = session.rowsBefore;

  auto tooLong = session.startWindowWithATitleTooLongForSwaysList();
  ASSERT_TRUE(tooLong->waitForLineContaining("window ")) << tooLong->output();
  ASSERT_TRUE(shell.process->waitForLineContaining("The Wayland compositor closed the connection", 20s))
      << shell.process->output();

  // From that moment the application in front is unknown, and stored so.
  // An application event that names no application.
  const auto namesNone = [](const Json& row) { return row["app"] == "" && row["name"] == ""; };
  const auto unknownAfterDrop = [&](const Json& rows) { return rows.size() > before && namesNone(rows[before]); };
  ASSERT_TRUE(unknownAfterDrop(desktop.rowsWhen(appsQuery, unknownAfterDrop))) << desktop.rows(appsQuery).dump();

  // Said where the user looks: the risk card of the home screen, and the Privacy screen.
  const auto anyTextHas = [](const std::string& sentence) {
    return [sentence](const Json& dump) {
      const Json* main = window(dump, "mainWindow");
      if (main == nullptr) return false;
      for (const Json& entry : (*main)["widgets"])
        if (entry.value("text", "").find(sentence) != std::string::npos) return true;
      return false;
    };
  };
  ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
  const auto homeSays = anyTextHas("Your desktop is not telling Lanternmoss which app is in front");
  EXPECT_TRUE(homeSays(dumpUntil(homeSays))) << writeJson(dumpUI());
  ASSERT_EQ(hook({"click", "sidebar.privacy"}).exitStatus, 0);
  const auto privacySays = anyTextHas("Your desktop stopped telling Lanternmoss which window is active");
  EXPECT_TRUE(privacySays(dumpUntil(privacySays))) << writeJson(dumpUI());

  // Once the window is gone, the program is back within seconds: the terminal in front is stored
  // again, and a window that comes to the front afterwards too.
  tooLong.reset();
  const auto terminalAgain = [&](const Json& rows) { return rows.back()["app"] == "x11.lm-terminal"; };
  ASSERT_TRUE(terminalAgain(desktop.rowsWhen(appsQuery, terminalAgain, 20s))) << desktop.rows(appsQuery).dump();
  EXPECT_TRUE(shell.process->waitForLineContaining("Connected to the Wayland compositor again", 5s))
      << shell.process->output();
  const auto editor = compositor.startClient(
      {siblingProgram("lm_test_wayland_window").string(), "--app-id", "org.example.Editor", "--title", "notes.txt"});
  ASSERT_TRUE(editor->waitForLineContaining("shown")) << editor->output();
  const Json apps = desktop.rowsWhen(appsQuery, lastApp("x11.org.example.editor"), 20s);
  ASSERT_TRUE(lastApp("x11.org.example.editor")(apps)) << apps.dump() << shell.process->output();
  // Nothing but the unknown stretch came between: the window with the long title was never seen.
  for (std::size_t i = before; i + 2 < apps.size(); ++i) EXPECT_TRUE(namesNone(apps[i])) << apps.dump();

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(30s), 0) << shell.process->output();
}

}  // namespace
}  // namespace lanternmoss::test
