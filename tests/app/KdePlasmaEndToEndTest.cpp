// The application's own coordinator, built as the application builds it, in a KDE Plasma
// session of the test's own: headless KWin as the test user, with its private session bus, two
// Wayland windows, the focus moved by a KWin script and the pointer by KWin's fake input. The
// applications, titles and the idle spell become rows of the real database, read back with the
// sqlite3 tool, and the program's script is gone from KWin once the program is. The program
// itself, a window of KWin's Xwayland, outlives the desktop's first key and pointer input, knows
// its own window and takes its script away when it quits.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/MakeSessionCoordinator.hpp"
#include "model/ApplicationIdentity.hpp"
#include "platform/Clock.hpp"
#include "platform/kde/KWinActiveWindowScript.hpp"
#include "storage/BucketStore.hpp"
#include "support/harness/HeadlessKWin.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The program's side of the session: its folders, KWin's socket and session bus (and its
// Xwayland, when it has one), a bus of its own in the system bus's place.
struct PlasmaSessionEnvironment {
  explicit PlasmaSessionEnvironment(const HeadlessKWin& kwin)
      : runtime("XDG_RUNTIME_DIR", kwin.programRuntimeFolder().string()),
        waylandDisplay("WAYLAND_DISPLAY", kwin.waylandDisplay()),
        display("DISPLAY", kwin.xDisplay().empty() ? std::nullopt : std::optional(kwin.xDisplay())),
        sessionBus("DBUS_SESSION_BUS_ADDRESS", kwin.sessionBusAddress()) {
    for (const char* folder : {"data", "config"}) std::filesystem::create_directories(home.path() / folder);
  }

  std::filesystem::path database() const { return home.path() / "data" / "Lanternmoss" / "Lanternmoss.sqlite"; }

  TemporaryFolder home;
  PrivateDBus systemBus;
  ScopedEnvironment homeVariable{"HOME", home.path().string()};
  ScopedEnvironment data{"XDG_DATA_HOME", (home.path() / "data").string()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
  ScopedEnvironment runtime;
  ScopedEnvironment waylandDisplay;
  ScopedEnvironment sessionType{"XDG_SESSION_TYPE", "wayland"};
  ScopedEnvironment display;
  ScopedEnvironment sessionBus;
  ScopedEnvironment system{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()};
};

TEST(KdePlasmaEndToEnd, ALiveSessionStoresTheApplicationsTitlesAndIdleSpellKWinReportsAndLeavesNoScriptBehind) {
  if (const auto missing = missingPrograms(HeadlessKWin::programs())) GTEST_SKIP() << *missing;
  HeadlessKWin kwin;
  const std::string window = siblingProgram("lm_test_wayland_window").string();
  const auto editor = kwin.compositor().startClient({window, "--app-id", "code", "--title", "notes.txt"});
  ASSERT_TRUE(editor->waitForLineContaining("shown")) << editor->output();
  const auto reader = kwin.compositor().startClient({window, "--app-id", "lm.reader", "--title", "Chapter 1"});
  ASSERT_TRUE(reader->waitForLineContaining("shown")) << reader->output();
  kwin.focus("code");

  PlasmaSessionEnvironment environment(kwin);
  std::shared_ptr<SessionCoordinator> coordinator = makeSessionCoordinator(false, {});
  SessionCoordinator& c = *coordinator;
  // Once KWin runs the program's script and it has reported, titles may be read.
  ASSERT_TRUE(processQtEventsUntil([&] { return c.inputs.accessibilityPermissionGranted.get(); }, 30));
  c.selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);
  c.confirmSessionStartPrompt("Reading", std::nullopt, FocusScoringMode::permissive, FocusSessionMode::cameraLess,
                              "home");
  ASSERT_TRUE(c.live.currentSession.get());
  const std::string id = c.live.currentSession.get()->id;
  const auto frontmost = [&](const std::string& bundleID, const std::string& title) {
    return processQtEventsUntil(
        [&] {
          const auto& event = c.live.latestFrontmostAppEvent;
          return event && event->payload.bundleID == bundleID && event->payload.windowTitle == title;
        },
        30);
  };

  // The editor in front as the session starts, then the reader, whose title then changes.
  ASSERT_TRUE(frontmost("com.microsoft.VSCode", "notes.txt"));
  kwin.focus("lm.reader");
  ASSERT_TRUE(frontmost("x11.lm.reader", "Chapter 1"));
  reader->writeInput("title Chapter 2\n");
  ASSERT_TRUE(frontmost("x11.lm.reader", "Chapter 2"));

  // An idle spell: nobody touches the desktop until the program sees the user away (a minute
  // without input), and a key typed ends it.
  ASSERT_TRUE(processQtEventsUntil([&] { return c.inputs.liveIdleIsAFK.get(); }, 150));
  kwin.typeKey();
  ASSERT_TRUE(processQtEventsUntil([&] { return !c.inputs.liveIdleIsAFK.get(); }, 30));

  const std::string where = " WHERE session_id = '" + id + "'";
  EXPECT_EQ(sqlite3ToolRows(environment.database(),
                            "SELECT json_extract(payload_json, '$.bundleID') AS app, "
                            "json_extract(payload_json, '$.appName') AS name, "
                            "json_extract(payload_json, '$.windowTitle') AS title FROM bucket_events" +
                                where + " AND bucket_id = 'raw.frontmost_app' ORDER BY id;"),
            Json::parse(R"([{"app":"com.microsoft.VSCode","name":"code","title":"notes.txt"},
                            {"app":"x11.lm.reader","name":"lm.reader","title":"Chapter 1"},
                            {"app":"x11.lm.reader","name":"lm.reader","title":"Chapter 2"}])"));
  // Away once the idle time passed the minute, back at the touch.
  const Json idle = sqlite3ToolRows(environment.database(),
                                    "SELECT json_extract(payload_json, '$.afk') AS afk, "
                                    "json_extract(payload_json, '$.idleSeconds') AS seconds FROM bucket_events" +
                                        where + " AND bucket_id = 'raw.idle' ORDER BY id;");
  ASSERT_GE(idle.size(), 2u) << idle.dump();
  EXPECT_EQ(idle[idle.size() - 2]["afk"], 1) << idle.dump();
  EXPECT_GE(idle[idle.size() - 2]["seconds"].get<int>(), 60) << idle.dump();
  EXPECT_EQ(idle.back()["afk"], 0) << idle.dump();
  EXPECT_LT(idle.back()["seconds"].get<int>(), 60) << idle.dump();
  EXPECT_TRUE(kwin.isScriptLoaded(std::string(kKWinScriptPluginName)));

  // The program quits: its script leaves KWin with it.
  coordinator.reset();
  EXPECT_FALSE(kwin.isScriptLoaded(std::string(kKWinScriptPluginName)));
}

TEST(KdePlasmaEndToEnd, TheProgramKnowsItsOwnWindowAndTakesItsScriptAwayWhenItQuits) {
  const HeadlessKWin::Options plasma{.xwayland = true};
  if (const auto missing = missingPrograms(HeadlessKWin::programs(plasma))) GTEST_SKIP() << *missing;
  HeadlessKWin kwin(plasma);
  PlasmaSessionEnvironment environment(kwin);
  const ScopedEnvironment hooks("LANTERNMOSS_TEST_HOOKS", "1");
  {
    SystemClock clock;
    std::filesystem::create_directories(environment.database().parent_path());
    BucketStore store(environment.database().string(), clock);
    store.setSetting("first_open_onboarding_completed_version", "2026_03_app_v1");
    store.setSetting("remembered_session_start_mode", "camera_less");
  }
  RunningShell shell;
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "startCustomizeButton"); }, 60s),
                        "startCustomizeButton"))
      << shell.process->output();
  // The desktop's first input, a key and the pointer through KWin's fake devices: Xwayland tells
  // its clients of the seat's new devices, which Qt 6.8 and later crashed on.
  kwin.typeKey();
  kwin.touchPointer();
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "startCustomizeButton"); }),
                        "startCustomizeButton"))
      << shell.process->output();
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); }),
                        "sessionStartConfirm"));
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);

  // The program's own window, an Xwayland one, is in front as the session starts: KWin names
  // its process, by which the program knows it.
  const std::string firstApp =
      "SELECT json_extract(payload_json, '$.bundleID') AS app, json_extract(payload_json, '$.processID') AS pid "
      "FROM bucket_events WHERE bucket_id = 'raw.frontmost_app' ORDER BY id LIMIT 1;";
  Json first = sqlite3ToolRows(environment.database(), firstApp);
  for (int tries = 0; tries < 300 && first.empty(); ++tries) {
    std::this_thread::sleep_for(100ms);
    first = sqlite3ToolRows(environment.database(), firstApp);
  }
  const Json expected = {{{"app", std::string(kOwnApplicationBundleID)}, {"pid", shell.process->pid()}}};
  EXPECT_EQ(first, expected);
  EXPECT_TRUE(kwin.isScriptLoaded(std::string(kKWinScriptPluginName)));

  // More input while a session runs, then the quit: the program has kept running all along.
  kwin.touchPointer();
  kwin.typeKey();
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
  EXPECT_FALSE(kwin.isScriptLoaded(std::string(kKWinScriptPluginName)));
}

}  // namespace
}  // namespace lanternmoss::test
