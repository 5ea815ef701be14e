// The lanternmoss program itself on a desktop of the test's own (Xvfb managed by openbox with a
// trayer tray, private buses and folders, a fresh profile), driven through its test hook with
// `lanternmoss --hook` and read back with the sqlite3 tool.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.hpp"
#include "storage/BucketStore.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

TEST(ShellEndToEnd, StartsIntoTheMainWindowWithTheTrayLabelAndTakesLinksFromASecondLaunch) {
  ShellDesktop desktop;
  RunningShell shell;

  const Json started = dumpUntil(
      [](const Json& dump) { return hasTitle(dump, "Home") && dump["tray"]["geometry"]["width"].get<int>() > 0; });
  ASSERT_TRUE(hasTitle(started, "Home")) << writeJson(started);
  // The program's own client prints the answer, and says when a command is refused.
  const ProcessResult printed = hookThroughProgram({"dump-ui"});
  ASSERT_EQ(printed.exitStatus, 0) << printed.output;
  EXPECT_TRUE(hasTitle(parseJson(printed.output), "Home")) << printed.output;
  const ProcessResult refused = hookThroughProgram({"click", "noSuchWidget"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.output.find("No widget named \"noSuchWidget\""), std::string::npos) << refused.output;
  // The client sends and answers before anything of the application loads: the program it runs
  // maps none of the application's libraries.
  const ProcessResult libraries = runProcess({"ldd", shellProgram()});
  ASSERT_EQ(libraries.exitStatus, 0) << libraries.output;
  for (const char* library : {"libQt6", "libopencv", "libdlib"})
    EXPECT_EQ(libraries.output.find(library), std::string::npos) << libraries.output;
  // A fresh profile is greeted first; past the greeting lies the home screen.
  ASSERT_EQ(hook({"click", "onboardingContinueButton"}).exitStatus, 0);
  ASSERT_EQ(widget(dumpUntil([](const Json& dump) { return !widget(dump, "mainWindow", "onboardingContinueButton"); }),
                   "mainWindow", "onboardingContinueButton"),
            nullptr);
  // Home is the first screen: its hero offers the start.
  EXPECT_NE(widget(started, "mainWindow", "startCustomizeButton"), nullptr);
  // The sidebar's seven destinations, in order, the first selected.
  std::vector<std::string> rows;
  for (const Json& entry : (*window(started, "mainWindow"))["widgets"])
    if (entry["class"] == "lanternmoss::SidebarRow") rows.push_back(entry["text"].get<std::string>());
  EXPECT_EQ(rows,
            (std::vector<std::string>{"Home", "Sessions", "Challenges", "Analytics", "Rules", "Privacy", "Settings"}));
  EXPECT_TRUE((*widget(started, "mainWindow", "sidebar.home"))["checked"].get<bool>());

  // The tray icon has a place on the tray and the label's texts.
  const Json& tray = started["tray"];
  EXPECT_TRUE(tray["visible"].get<bool>());
  EXPECT_GT(tray["geometry"]["height"].get<int>(), 0);
  EXPECT_EQ(tray["title"], "Ready");
  EXPECT_EQ(tray["accessibleName"], "Lanternmoss ready");
  // The tray's host is handed a new look at most every quarter of a second: the tooltip follows.
  const Json ready = dumpUntil([](const Json& dump) { return dump["tray"]["toolTip"] == "Ready\nLanternmoss ready"; });
  EXPECT_EQ(ready["tray"]["toolTip"], "Ready\nLanternmoss ready");

  // A link opened with a second launch reaches this instance; the second process just leaves.
  const ProcessResult second = runProcess({shellProgram(), "lanternmoss://challenge?token=ROOM-TOKEN-1"});
  EXPECT_EQ(second.exitStatus, 0) << second.output;
  const Json linked = dumpUntil([](const Json& dump) { return hasTitle(dump, "Challenges"); });
  ASSERT_TRUE(hasTitle(linked, "Challenges")) << writeJson(linked);
  EXPECT_TRUE((*widget(linked, "mainWindow", "sidebar.challenges"))["checked"].get<bool>());
  EXPECT_NE(widget(linked, "mainWindow", "screen.challenges"), nullptr);

  // Choosing a destination in the sidebar makes its screen anew and names the window after it.
  ASSERT_EQ(hook({"click", "sidebar.analytics"}).exitStatus, 0);
  // (The title may come a turn before the screen does.)
  const Json analytics = dumpUntil([](const Json& dump) {
    return hasTitle(dump, "Analytics") && widget(dump, "mainWindow", "screen.analytics") != nullptr;
  });
  EXPECT_TRUE(hasTitle(analytics, "Analytics"));
  EXPECT_NE(widget(analytics, "mainWindow", "screen.analytics"), nullptr);
  EXPECT_EQ(widget(analytics, "mainWindow", "screen.challenges"), nullptr);

  // Closing the window hides it; the program keeps running in the tray.
  ASSERT_EQ(hook({"key", "Ctrl+W"}).exitStatus, 0);
  const Json hidden = dumpUntil([](const Json& dump) { return window(dump, "mainWindow") == nullptr; });
  EXPECT_EQ(window(hidden, "mainWindow"), nullptr);
  EXPECT_TRUE(hidden["tray"]["visible"].get<bool>());

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
  // Without an instance the client says so and fails.
  EXPECT_EQ(hook({"dump-ui"}).exitStatus, kNoInstanceAnswered);
  const ProcessResult alone = hookThroughProgram({"dump-ui"});
  EXPECT_EQ(alone.exitStatus, kNoInstanceAnswered);
  EXPECT_NE(alone.output.find("no running instance answered"), std::string::npos) << alone.output;
}

TEST(ShellEndToEnd, ALinkThatStartsTheProgramIsOpenedOnceItRuns) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // As `xdg-open 'lanternmoss://…'` starts it when no instance runs.
  RunningShell shell({"lanternmoss://challenge?token=LAUNCH-TOKEN-7"});

  const Json linked = dumpUntil([](const Json& dump) {
    return hasTitle(dump, "Challenges") && mainText(dump, "challengeJoinToken") == "LAUNCH-TOKEN-7";
  });
  ASSERT_TRUE(hasTitle(linked, "Challenges")) << writeJson(linked);
  EXPECT_EQ(mainText(linked, "challengeJoinToken"), "LAUNCH-TOKEN-7");
  EXPECT_TRUE((*widget(linked, "mainWindow", "sidebar.challenges"))["checked"].get<bool>());

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(ShellEndToEnd, AnUnusableSupportFolderFailsTheLaunchOnceInWindowAndPanel) {
  ShellDesktop desktop;
  // The database's path is a folder, which no store can open.
  std::filesystem::create_directories(desktop.folders.database());
  RunningShell shell;

  const Json failed =
      dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "launchErrorTitle") != nullptr; });
  const Json* title = widget(failed, "mainWindow", "launchErrorTitle");
  ASSERT_NE(title, nullptr) << writeJson(failed);
  EXPECT_EQ((*title)["text"], "Lanternmoss Could Not Start");
  const Json* message = widget(failed, "mainWindow", "launchMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE((*message)["text"].get<std::string>().empty());
  EXPECT_EQ((*widget(failed, "mainWindow", "openSupportFolder"))["text"], "Open App Data Folder");
  EXPECT_EQ(widget(failed, "mainWindow", "launchProgress"), nullptr);
  EXPECT_EQ(failed["tray"]["title"], "Error");
  EXPECT_EQ(failed["tray"]["symbol"], "exclamationmark.triangle.fill");
  EXPECT_EQ(failed["tray"]["accessibleName"], "Lanternmoss launch error");

  // The panel tells the same.
  ASSERT_EQ(hook({"show-panel"}).exitStatus, 0);
  const Json panel = dumpUntil([](const Json& dump) { return window(dump, "statusPanel") != nullptr; });
  ASSERT_NE(window(panel, "statusPanel"), nullptr) << writeJson(panel);
  EXPECT_EQ((*widget(panel, "statusPanel", "launchPanelSubtitle"))["text"], "Launch issue detected");
  EXPECT_EQ((*widget(panel, "statusPanel", "launchPanelStatus"))["text"], "Lanternmoss Could Not Start");
  EXPECT_EQ((*widget(panel, "statusPanel", "launchPanelMessage"))["text"], (*message)["text"]);
  EXPECT_EQ((*widget(panel, "statusPanel", "launchPanelOpenSupportFolder"))["text"], "Open App Data Folder");
  EXPECT_EQ((*window(panel, "statusPanel"))["geometry"]["width"], 372);

  // Closing the window and launching the program again shows the same error, without a second
  // attempt.
  ASSERT_EQ(hook({"key", "Ctrl+W"}).exitStatus, 0);
  ASSERT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "mainWindow") == nullptr; }), "mainWindow"),
            nullptr);
  // Launching the program again brings its window back.
  const ProcessResult again = runProcess({shellProgram()});
  ASSERT_EQ(again.exitStatus, 0) << again.output;
  const Json reopened = dumpUntil([](const Json& dump) { return window(dump, "mainWindow") != nullptr; });
  ASSERT_NE(widget(reopened, "mainWindow", "launchErrorTitle"), nullptr) << writeJson(reopened);
  EXPECT_EQ((*widget(reopened, "mainWindow", "launchMessage"))["text"], (*message)["text"]);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
  // The rest of its output, up to its end.
  shell.process->waitForLine([](std::string_view) { return false; }, 2s);
  const std::string log = shell.process->output();
  std::size_t attempts = 0;
  for (auto at = log.find("Starting the session coordinator."); at != std::string::npos;
       at = log.find("Starting the session coordinator.", at + 1))
    ++attempts;
  EXPECT_EQ(attempts, 1u) << log;
}

// How the program comes to end: its Quit command, a signal (a logout sends SIGTERM, a terminal
// SIGINT or SIGHUP), or its display going away for good (an X server or a compositor that
// dies). Each way pauses a running session by hand as it ends; only the lost display is no
// clean exit, Qt's own.
struct Ending {
  std::string name;
  std::function<void(ShellDesktop&, ChildProcess&)> end;
  int exitStatus = 0;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class ShellEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(ShellEnding, ALoginLaunchHidesTheWindowAndEndingPausesItsSessionByHand) {
  ShellDesktop desktop;
  {
    // An earlier run turned automatic sessions at login on.
    SystemClock clock;
    std::filesystem::create_directories(desktop.folders.database().parent_path());
    BucketStore store(desktop.folders.database().string(), clock);
    store.setSetting("automatic_session_on_login_enabled", "true");
  }
  RunningShell shell({}, {{"LANTERNMOSS_LOGIN_ITEM_LAUNCH", "1"}});

  // The session runs (the tray times it) and the main window has been put away.
  const Json running = dumpUntil(
      [](const Json& dump) { return dump["tray"]["timer"].is_string() && window(dump, "mainWindow") == nullptr; });
  ASSERT_TRUE(running["tray"]["timer"].is_string()) << writeJson(running);
  EXPECT_EQ(window(running, "mainWindow"), nullptr);
  const Json before = sqlite3ToolRows(desktop.folders.database(), "SELECT status, session_origin FROM focus_sessions");
  ASSERT_EQ(before.size(), 1u) << writeJson(before);
  EXPECT_EQ(before[0]["status"], "running");
  EXPECT_EQ(before[0]["session_origin"], "auto_login");

  GetParam().end(desktop, *shell.process);
  EXPECT_EQ(shell.process->wait(), GetParam().exitStatus) << shell.process->output();
  const Json after =
      sqlite3ToolRows(desktop.folders.database(), "SELECT status, last_pause_reason FROM focus_sessions");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["status"], "paused");
  EXPECT_EQ(after[0]["last_pause_reason"], "manual");
}

TEST(ShellEndToEnd, ASessionRunsFromTheTrayPanelFromStartToStop) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  const TestWindow editor(desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  const TestWindow arcade(desktop.display, {"--class", "Arcade", "--title", "Level 3", "--pid", "1301"});
  RunningShell shell;
  const Json started = dumpUntil(
      [](const Json& dump) { return hasTitle(dump, "Home") && dump["tray"]["geometry"]["width"].get<int>() > 0; });
  ASSERT_TRUE(hasTitle(started, "Home")) << writeJson(started);
  const Json trayGeometry = started["tray"]["geometry"];
  const auto clickTray = [&] { desktop.clickAt(trayGeometry); };
  const auto hasPanel = [](const Json& dump) { return widget(dump, "statusPanel", "menuBarPanel") != nullptr; };

  // A click on the tray icon opens the panel under it.
  clickTray();
  const Json idle = dumpUntil(hasPanel);
  ASSERT_TRUE(hasPanel(idle)) << writeJson(idle);
  const Json& panelGeometry = (*window(idle, "statusPanel"))["geometry"];
  EXPECT_EQ(panelGeometry["width"], 372);
  EXPECT_GT(panelGeometry["y"].get<int>(), trayGeometry["y"].get<int>() + trayGeometry["height"].get<int>() - 1);
  const int iconX = trayGeometry["x"].get<int>() + trayGeometry["width"].get<int>() / 2;
  EXPECT_LE(panelGeometry["x"].get<int>(), iconX);
  EXPECT_GE(panelGeometry["x"].get<int>() + 372, iconX);
  EXPECT_EQ(textOf(idle, "statusPanel", "panelSubtitle"), "Ready to start a focus session");
  EXPECT_EQ(textOf(idle, "statusPanel", "panelStart"), "Start Session");
  EXPECT_EQ(textOf(idle, "statusPanel", "heroStatePill", "accessibleName"), "Ready");
  EXPECT_EQ(textOf(idle, "statusPanel", "signalValue.browser"), "Standby");

  // Start: the main window comes forward with the start request, and the panel closes.
  ASSERT_EQ(hook({"click", "panelStart"}).exitStatus, 0);
  const Json asked = dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "sessionStartConfirm"); });
  ASSERT_NE(widget(asked, "mainWindow", "sessionStartConfirm"), nullptr) << writeJson(asked);
  EXPECT_EQ(window(asked, "statusPanel"), nullptr);
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  const auto sessionRow = [&] {
    return sqlite3ToolRows(desktop.folders.database(),
                           "SELECT id, status, last_pause_reason, session_mode FROM focus_sessions");
  };
  for (int tries = 0; tries < 100 && sessionRow().empty(); ++tries) std::this_thread::sleep_for(50ms);
  const Json session = sessionRow();
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(session[0]["status"], "running");
  EXPECT_EQ(session[0]["session_mode"], "camera_less");
  const std::string id = session[0]["id"].get<std::string>();

  // The editor in front; the panel names it, offers to classify it and counts the time.
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor.id()}).exitStatus, 0);
  // The window manager may still be finishing the editor's activation when the panel opens, and a
  // popup closes when another window takes the focus; a user would click again, and so does the test.
  const auto onEditorReady = [](const Json& dump) {
    return widget(dump, "statusPanel", "panelClassify.distracting") &&
           textOf(dump, "statusPanel", "heroSourceText").find("Editor") != std::string::npos;
  };
  Json onEditor;
  for (int attempt = 0; attempt < 3; ++attempt) {
    clickTray();
    onEditor = dumpUntil(onEditorReady, 8s);
    if (onEditor.is_object() && onEditorReady(onEditor)) break;
  }
  ASSERT_NE(widget(onEditor, "statusPanel", "panelClassify.distracting"), nullptr) << writeJson(onEditor);
  EXPECT_EQ(textOf(onEditor, "statusPanel", "menuBarClassificationBar", "accessibleName"), "Classify Editor");
  ASSERT_NE(widget(onEditor, "statusPanel", "panelPause"), nullptr);
  const std::string firstTime = textOf(onEditor, "statusPanel", "heroTimer");
  const Json later = dumpUntil(
      [&](const Json& dump) {
        return !textOf(dump, "statusPanel", "heroTimer").empty() &&
               textOf(dump, "statusPanel", "heroTimer") != firstTime;
      },
      5s);
  EXPECT_NE(textOf(later, "statusPanel", "heroTimer"), firstTime);

  // One click marks the editor distracting: an exact rule, and the pill turns.
  ASSERT_EQ(hook({"click", "panelClassify.distracting"}).exitStatus, 0);
  const Json distracted = dumpUntil(
      [](const Json& dump) { return textOf(dump, "statusPanel", "heroStatePill", "accessibleName") == "Distracted"; });
  EXPECT_EQ(textOf(distracted, "statusPanel", "heroStatePill", "accessibleName"), "Distracted");
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT kind, match_type, classification FROM rules WHERE match_value = 'x11.editor'"),
            Json::parse(R"([{"kind":"bundle_id","match_type":"exact","classification":"distracting"}])"));

  // Another window in front: the pill and the source follow.
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", arcade.id()}).exitStatus, 0);
  const Json onArcade = dumpUntil([](const Json& dump) {
    return textOf(dump, "statusPanel", "heroSourceText").find("Arcade") != std::string::npos;
  });
  EXPECT_NE(textOf(onArcade, "statusPanel", "heroSourceText").find("Arcade"), std::string::npos) << writeJson(onArcade);
  EXPECT_NE(textOf(onArcade, "statusPanel", "heroStatePill", "accessibleName"), "Distracted");

  // Pause, resume and stop from the panel.
  ASSERT_EQ(hook({"click", "panelPause"}).exitStatus, 0);
  const Json paused = dumpUntil([](const Json& dump) { return widget(dump, "statusPanel", "panelResume"); });
  ASSERT_NE(widget(paused, "statusPanel", "panelResume"), nullptr) << writeJson(paused);
  EXPECT_EQ(textOf(paused, "statusPanel", "heroStatePill", "accessibleName"), "Paused");
  EXPECT_EQ(textOf(paused, "statusPanel", "signalValue.browser"), "Paused");
  EXPECT_EQ(sessionRow()[0]["last_pause_reason"], "manual");
  EXPECT_EQ(sessionRow()[0]["status"], "paused");
  ASSERT_EQ(hook({"click", "panelResume"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil([](const Json& dump) { return widget(dump, "statusPanel", "panelPause"); }), "statusPanel",
                   "panelPause"),
            nullptr);
  EXPECT_EQ(sessionRow()[0]["status"], "running");
  ASSERT_EQ(hook({"click", "panelStop"}).exitStatus, 0);
  const Json stopped = dumpUntil([](const Json& dump) { return widget(dump, "statusPanel", "panelStart"); });
  ASSERT_NE(widget(stopped, "statusPanel", "panelStart"), nullptr);
  EXPECT_EQ(sessionRow()[0]["status"], "stopped");
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT json_extract(payload_json, '$.event') AS event, "
                            "json_extract(payload_json, '$.reason') AS reason FROM bucket_events "
                            "WHERE bucket_id = 'raw.session' AND session_id = '" +
                                id + "' ORDER BY id"),
            Json::parse(R"([{"event":"start","reason":"manual"},{"event":"pause","reason":"manual"},
                            {"event":"resume","reason":"manual"},{"event":"stop","reason":"manual"}])"));
  const Json segments = sqlite3ToolRows(
      desktop.folders.database(),
      "SELECT state, json_extract(payload_json, '$.app.label') AS app FROM state_segments WHERE session_id = '" + id +
          "' ORDER BY started_at, id");
  bool editorDistracted = false;
  for (const Json& segment : segments)
    if (segment["state"] == "digital_distraction" && segment["app"] == "Editor") editorDistracted = true;
  EXPECT_TRUE(editorDistracted) << segments.dump();

  // Escape closes the panel; Ctrl+O in it brings the main window.
  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  EXPECT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "statusPanel") == nullptr; }), "statusPanel"),
            nullptr);
  ASSERT_EQ(hook({"key", "Ctrl+W"}).exitStatus, 0);
  ASSERT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "mainWindow") == nullptr; }), "mainWindow"),
            nullptr);
  clickTray();
  ASSERT_TRUE(hasPanel(dumpUntil(hasPanel)));
  ASSERT_EQ(hook({"key", "Ctrl+O"}).exitStatus, 0);
  const Json reopened = dumpUntil([](const Json& dump) { return window(dump, "mainWindow") != nullptr; });
  EXPECT_NE(window(reopened, "mainWindow"), nullptr);
  EXPECT_EQ(window(reopened, "statusPanel"), nullptr);
  EXPECT_EQ(textOf(reopened, "mainWindow", "toolbarStatePill", "accessibleName"), "Ready");

  // A second session through the toolbar's controls, shown away from home.
  const auto toolbarShows = [](const char* name) {
    return [name](const Json& dump) { return widget(dump, "mainWindow", name) != nullptr; };
  };
  // The stopped session's detail, opened at its stop, covers the sidebar until it is closed.
  if (widget(reopened, "mainWindow", "sessionDetailSheet") != nullptr) {
    ASSERT_EQ(hook({"click", "sessionDetailClose"}).exitStatus, 0);
    dumpUntil([](const Json& dump) { return widget(dump, "mainWindow", "sessionDetailSheet") == nullptr; });
  }
  ASSERT_EQ(hook({"click", "sidebar.sessions"}).exitStatus, 0);
  const Json controls = dumpUntil(toolbarShows("toolbarStart"));
  ASSERT_NE(widget(controls, "mainWindow", "toolbarStart"), nullptr) << writeJson(controls);
  EXPECT_EQ(textOf(controls, "mainWindow", "toolbarStart", "accessibleName"), "Start Session");
  ASSERT_EQ(hook({"click", "toolbarStart"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(toolbarShows("sessionStartConfirm")), "mainWindow", "sessionStartConfirm"), nullptr);
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(toolbarShows("toolbarPause")), "mainWindow", "toolbarPause"), nullptr);
  ASSERT_EQ(hook({"click", "toolbarPause"}).exitStatus, 0);
  const Json toolbarPaused = dumpUntil(toolbarShows("toolbarResume"));
  ASSERT_NE(widget(toolbarPaused, "mainWindow", "toolbarResume"), nullptr);
  EXPECT_EQ(textOf(toolbarPaused, "mainWindow", "toolbarResume", "toolTip"), "Resume Session");
  EXPECT_EQ(textOf(toolbarPaused, "mainWindow", "toolbarStatePill", "accessibleName"), "Paused");
  ASSERT_EQ(hook({"click", "toolbarResume"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(toolbarShows("toolbarStop")), "mainWindow", "toolbarPause"), nullptr);
  ASSERT_EQ(hook({"click", "toolbarStop"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(toolbarShows("toolbarStart")), "mainWindow", "toolbarStart"), nullptr);
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(),
                            "SELECT json_extract(payload_json, '$.event') AS event FROM bucket_events "
                            "WHERE bucket_id = 'raw.session' AND session_id <> '" +
                                id + "' ORDER BY id"),
            Json::parse(R"([{"event":"start"},{"event":"pause"},{"event":"resume"},{"event":"stop"}])"));

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

void sendSignal(ChildProcess& process, int signal) { ASSERT_EQ(::kill(process.pid(), signal), 0); }

INSTANTIATE_TEST_SUITE_P(
    QuitAndSignals, ShellEnding,
    ::testing::Values(Ending{"QuitCommand",
                             [](ShellDesktop&, ChildProcess&) {
                               ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
                             }},
                      Ending{"SIGTERM", [](ShellDesktop&, ChildProcess& process) { sendSignal(process, SIGTERM); }},
                      Ending{"SIGHUP", [](ShellDesktop&, ChildProcess& process) { sendSignal(process, SIGHUP); }},
                      Ending{"TheDisplayGoesAway", [](ShellDesktop& desktop, ChildProcess&) { desktop.display.kill(); },
                             1}),
    [](const ::testing::TestParamInfo<Ending>& row) { return row.param.name; });

}  // namespace
}  // namespace lanternmoss::test
