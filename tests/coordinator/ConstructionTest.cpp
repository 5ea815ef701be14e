#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/Database.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

namespace fs = std::filesystem;

TEST(CoordinatorConstruction, AnEmptyDatabaseGivesTheDefaultsAndATickingTimer) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();

  EXPECT_EQ(coordinator.interface.selectedDestination.get(), AppDestination::home);
  EXPECT_FALSE(coordinator.live.currentSession.get());
  EXPECT_FALSE(coordinator.interface.selectedSessionID.get());
  EXPECT_EQ(coordinator.settings.samplingMode.get(), SamplingMode::standard);  // the machine is 64-bit ARM
  EXPECT_EQ(coordinator.settings.scoringMode.get(), FocusScoringMode::strict);
  EXPECT_EQ(coordinator.settings.cameraCaptureQuality.get(), CameraCaptureQuality::hd720p);
  // Nothing remembered: the prompt offers mixed study, which does not ask for attention.
  EXPECT_EQ(coordinator.interface.sessionStartMode.get(), FocusSessionMode::mixedStudy);
  EXPECT_TRUE(coordinator.interface.sessionStartCameraTrackingEnabled.get());
  EXPECT_FALSE(coordinator.interface.sessionStartPhoneDetectionEnabled.get());
  EXPECT_FALSE(coordinator.interface.sessionStartRequiresAttentionForFocus.get());
  EXPECT_TRUE(coordinator.interface.showsFirstOpenOnboarding.get());
  // The notification status keeps its general line until the desktop answers.
  EXPECT_EQ(coordinator.notifications.notificationStatusFacts.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.cameraStatusDetail.get(), "Camera access has not been requested yet.");
  EXPECT_EQ(coordinator.inputs.lastSharedBrowserSequence, -1);
  EXPECT_EQ(coordinator.challenges.challengeDisplayName.get(), "tester");
  EXPECT_EQ(coordinator.history.analyticsAnchor.get(), kHarnessStart);
  EXPECT_TRUE(coordinator.history.recentSessions.get().empty());
  const DashboardSnapshot& dashboard = coordinator.history.dashboardSnapshot.get();
  EXPECT_EQ(dashboard.focusTodaySeconds, 0);
  EXPECT_EQ(dashboard.analytics.title, "Today");
  EXPECT_FALSE(coordinator.interface.warningBanner.get());
  // The default rules are in place and loaded.
  EXPECT_FALSE(coordinator.history.rules.get().empty());
  EXPECT_EQ(coordinator.history.rules.get().size(),
            harness.rows("SELECT COUNT(*) AS n FROM rules;").at(0).at("n").get<std::size_t>());

  EXPECT_EQ(harness.loop().pendingTimers(), 1u);
  harness.loop().advance(3);
  EXPECT_EQ(coordinator.live.now.get(), kHarnessStart + 3);
}

TEST(CoordinatorConstruction, WithoutAStoredModeTheSamplingFollowsTheMachine) {
  struct Case {
    std::optional<std::int32_t> arm64;
    std::optional<std::string> stored;
    SamplingMode mode;
  };
  const std::vector<Case> cases = {
      {1, std::nullopt, SamplingMode::standard},
      {0, std::nullopt, SamplingMode::batterySaver},
      {std::nullopt, std::nullopt, SamplingMode::batterySaver},  // the value cannot be read
      {0, "balanced", SamplingMode::balanced},
      {1, "fast", SamplingMode::standard},  // an unknown text falls back to the machine
      {0, "Standard", SamplingMode::batterySaver},
  };
  for (const Case& c : cases) {
    CoordinatorHarness harness;
    if (c.arm64)
      harness.systemInfo().setInt32("hw.optional.arm64", *c.arm64);
    else
      harness.systemInfo().setBytes("hw.optional.arm64", "");
    if (c.stored) harness.seedSetting("sampling_mode", *c.stored);
    EXPECT_EQ(harness.launch().settings.samplingMode.get(), c.mode) << c.stored.value_or("none");
  }
}

TEST(CoordinatorConstruction, ThePromptStartsFromTheRememberedChoices) {
  struct Case {
    const char* mode;
    const char* camera;
    const char* attentionSignals;
    FocusSessionMode expectedMode;
    bool attentionRequired;
  };
  const std::vector<Case> cases = {
      {"screen_focus", "true", "true", FocusSessionMode::screenFocus, true},
      {"screen_focus", "true", "false", FocusSessionMode::screenFocus, false},
      {"strict_accountability", "true", "true", FocusSessionMode::strictAccountability, true},
      {"strict_accountability", "false", "true", FocusSessionMode::strictAccountability, false},
      {"offscreen_study", "true", "true", FocusSessionMode::mixedStudy, false},  // the retired name
      {"focus", "true", "true", FocusSessionMode::mixedStudy, false},
  };
  for (const Case& c : cases) {
    CoordinatorHarness harness;
    harness.seedSetting("remembered_session_start_mode", c.mode);
    harness.seedSetting("remembered_camera_tracking_enabled", c.camera);
    harness.seedSetting("attention_signals_enabled", c.attentionSignals);
    SessionCoordinator& coordinator = harness.launch();
    EXPECT_EQ(coordinator.interface.sessionStartMode.get(), c.expectedMode) << c.mode;
    EXPECT_EQ(coordinator.interface.sessionStartRequiresAttentionForFocus.get(), c.attentionRequired)
        << c.mode << " " << c.camera << " " << c.attentionSignals;
  }
}

TEST(CoordinatorConstruction, SettingsAreMirroredAndOnboardingCountsOnlyTheCurrentVersion) {
  CoordinatorHarness harness;
  harness.seedSetting("first_open_onboarding_completed_version", "2026_03_app_v1");
  harness.seedSetting("focus_scoring_mode", "permissive");
  harness.seedSetting("camera_capture_quality", "hd_1080p");
  harness.seedSetting("live_notifications_enabled", "false");
  harness.seedSetting("browser_onboarding_completed", "true");
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_FALSE(coordinator.interface.showsFirstOpenOnboarding.get());
  EXPECT_EQ(coordinator.settings.scoringMode.get(), FocusScoringMode::permissive);
  EXPECT_EQ(coordinator.settings.cameraCaptureQuality.get(), CameraCaptureQuality::hd1080p);
  EXPECT_FALSE(coordinator.settings.liveNotificationsEnabled.get());
  EXPECT_TRUE(coordinator.settings.browserOnboardingCompleted.get());
  harness.quit();

  CoordinatorHarness older;
  older.seedSetting("first_open_onboarding_completed_version", "2025_11_app_v0");
  EXPECT_TRUE(older.launch().interface.showsFirstOpenOnboarding.get());
}

TEST(CoordinatorConstruction, TheChallengeNameComesFromTheAccountWhenNoneIsSaved) {
  CoordinatorHarness harness;
  SessionCoordinatorDependencies blank = harness.dependencies();
  blank.accountLoginName = " \n ";
  EXPECT_EQ(SessionCoordinator::create(std::move(blank))->challenges.challengeDisplayName.get(), "Someone");

  SessionCoordinatorDependencies longName = harness.dependencies();
  longName.accountLoginName = std::string(50, 'n');
  EXPECT_EQ(SessionCoordinator::create(std::move(longName))->challenges.challengeDisplayName.get(),
            std::string(40, 'n'));
}

TEST(CoordinatorConstruction, AnUnreadableAttentionCalibrationIsSetAsideNotFatal) {
  CoordinatorHarness harness;
  harness.seedSetting("attention_calibration", "{\"capturedAt\": \"yesterday\"}");
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_FALSE(coordinator.settings.attentionCalibration.get());
  EXPECT_NE(harness.log().text().find("The saved attention calibration could not be read and is ignored."),
            std::string::npos);
  // The stored text is left for the user to replace; nothing is deleted.
  EXPECT_EQ(harness.rows("SELECT value_json FROM app_settings WHERE key = 'attention_calibration';").size(), 1u);
}

// A file from before the session mode and camera switches existed: the store adds the
// columns, and the session left running is restored with their defaults.
TEST(CoordinatorConstruction, ADatabaseOfAnOlderLayoutIsExtendedAndItsSessionRestored) {
  CoordinatorHarness harness;
  const Date updated = kHarnessStart - 600;
  sqlite3Tool(harness.databasePath(),
              "CREATE TABLE focus_sessions (id TEXT PRIMARY KEY, started_at REAL NOT NULL, ended_at REAL, "
              "status TEXT NOT NULL, session_origin TEXT NOT NULL DEFAULT 'manual', goal_text TEXT, "
              "last_pause_reason TEXT, sampling_mode TEXT NOT NULL, "
              "requires_attention_for_focus INTEGER NOT NULL DEFAULT 0, "
              "scoring_mode TEXT NOT NULL DEFAULT 'strict', created_at REAL NOT NULL, updated_at REAL NOT NULL);"
              "INSERT INTO focus_sessions (id, started_at, status, goal_text, sampling_mode, created_at, updated_at) "
              "VALUES ('OLD', " +
                  std::to_string(updated - 1200) + ", 'running', 'Reading', 'balanced', " +
                  std::to_string(updated - 1200) + ", " + std::to_string(updated) + ");");
  SessionCoordinator& coordinator = harness.launch();

  const std::optional<FocusSessionRecord>& session = coordinator.live.currentSession.get();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->id, "OLD");
  EXPECT_EQ(session->goalText, "Reading");
  EXPECT_EQ(session->samplingMode, SamplingMode::balanced);
  EXPECT_EQ(session->sessionMode, FocusSessionMode::screenFocus);
  EXPECT_TRUE(session->cameraTrackingEnabled);
  EXPECT_FALSE(session->phoneDetectionEnabled);
  EXPECT_EQ(coordinator.interface.selectedSessionID.get(), "OLD");
  const Json columns = harness.rows("SELECT name FROM pragma_table_info('focus_sessions') ORDER BY cid;");
  EXPECT_EQ(columns.back().at("name"), "session_mode");
}

TEST(CoordinatorConstruction, AFileThatCannotBeOpenedFailsAndLeavesNothingRunning) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
  };
  const std::vector<Case> cases = {
      {"a folder in its place", [](const fs::path& path) { fs::create_directories(path); }},
      {"not a database", [](const fs::path& path) { writeFileBytes(path, std::string(4096, 'x')); }},
      {"in a folder that does not exist", [](const fs::path&) {}},
  };
  for (const Case& c : cases) {
    CoordinatorHarness harness;
    SessionCoordinatorDependencies dependencies = harness.dependencies();
    fs::path path = harness.databasePath();
    if (std::string(c.name) == "in a folder that does not exist") path = harness.folder() / "missing" / "x.sqlite";
    c.prepare(path);
    const auto bytes = [&] { return fs::is_regular_file(path) ? fileBytes(path) : std::string(); };
    const std::string before = bytes();
    dependencies.databasePath = path.string();
    try {
      SessionCoordinator::create(std::move(dependencies));
      ADD_FAILURE() << c.name << ": constructed";
    } catch (const DatabaseError& error) {
      EXPECT_FALSE(std::string(error.what()).empty()) << c.name;
    }
    EXPECT_EQ(harness.loop().pendingTimers(), 0u) << c.name;
    EXPECT_EQ(harness.loop().drain(), 0u) << c.name;
    EXPECT_EQ(harness.distributedNotifications().observerCount(), 0u) << c.name;
    EXPECT_EQ(harness.systemEvents().observerCount(), 0u) << c.name;
    EXPECT_EQ(harness.activeWindow().observerCount(), 0u) << c.name;
    EXPECT_EQ(bytes(), before) << c.name;
  }
}

// The session left over does not read: it is left out, the launch goes on, and its row stays
// in the file as it was.
TEST(CoordinatorConstruction, ASessionThatCannotBeReadIsLeftOutAndTheLaunchGoesOn) {
  CoordinatorHarness harness;
  harness.launch();
  harness.start();
  harness.quit();
  sqlite3Tool(harness.databasePath(), "UPDATE focus_sessions SET status = 'abandoned';");
  EXPECT_NO_THROW(harness.launch());
  EXPECT_EQ(harness.rows("SELECT status FROM focus_sessions;").at(0).at("status"), "abandoned");
}

TEST(CoordinatorConstruction, ALoginLaunchStartsOneCameraLessSessionOnlyWhenAskedAndNothingIsCurrent) {
  {
    CoordinatorHarness harness;
    harness.seedSetting("automatic_session_on_login_enabled", "true");
    harness.seedSetting("remembered_session_start_mode", "strict_accountability");
    harness.launchedAsLoginItem = true;
    SessionCoordinator& coordinator = harness.launch();
    const Json sessions = harness.rows(
        "SELECT status, session_origin, session_mode, camera_tracking_enabled, phone_detection_enabled, "
        "requires_attention_for_focus, goal_text, scoring_mode FROM focus_sessions;");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0], parseJson(R"({"status":"running","session_origin":"auto_login","session_mode":"camera_less",
        "camera_tracking_enabled":0,"phone_detection_enabled":0,"requires_attention_for_focus":0,
        "goal_text":"Study","scoring_mode":"strict"})"));
    EXPECT_EQ(harness.lifecycleRows(), (std::vector<std::string>{"start:auto_login"}));
    const Json remembered =
        harness.rows("SELECT key, value_json FROM app_settings WHERE key LIKE 'remembered_%' ORDER BY key;");
    EXPECT_EQ(remembered, parseJson(R"([{"key":"remembered_camera_tracking_enabled","value_json":"false"},
        {"key":"remembered_phone_detection_enabled","value_json":"false"},
        {"key":"remembered_session_start_mode","value_json":"camera_less"}])"));
    EXPECT_EQ(coordinator.interface.sessionStartMode.get(), FocusSessionMode::cameraLess);

    // The next login launch finds that session current and starts nothing.
    harness.quit();
    harness.loop().advance(60);
    harness.launch();
    EXPECT_EQ(harness.rows("SELECT COUNT(*) AS n FROM focus_sessions;").at(0).at("n"), 1);
  }
  struct Case {
    bool loginLaunch;
    bool automaticOn;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    CoordinatorHarness harness;
    harness.seedSetting("automatic_session_on_login_enabled", c.automaticOn ? "true" : "false");
    harness.launchedAsLoginItem = c.loginLaunch;
    harness.launch();
    EXPECT_TRUE(harness.rows("SELECT * FROM focus_sessions;").empty()) << c.loginLaunch << c.automaticOn;
  }
}

TEST(CoordinatorConstruction, ALoginLaunchLeavesARestoredPausedSessionAlone) {
  CoordinatorHarness harness;
  harness.seedSetting("automatic_session_on_login_enabled", "true");
  SessionCoordinator& first = harness.launch();
  harness.start();
  first.pauseSessionManually();
  harness.quit();
  harness.launchedAsLoginItem = true;
  harness.loop().advance(60);
  SessionCoordinator& second = harness.launch();
  EXPECT_EQ(second.live.currentSession.get()->status, SessionStatus::paused);
  EXPECT_EQ(harness.rows("SELECT COUNT(*) AS n FROM focus_sessions;").at(0).at("n"), 1);
}

// The browser-domain watcher, the loopback server and the sleep watcher run for the life of
// the coordinator; the frontmost-application and idle watchers only for a live session, the
// idle watcher at the interval of its sampling mode.
TEST(CoordinatorConstruction, TheWatchersRunAsTheSessionAsks) {
  CoordinatorHarness harness;
  harness.seedSetting("sampling_mode", "battery_saver");
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_TRUE(coordinator.browserDomainWatcher().isObserving());
  EXPECT_EQ(harness.distributedNotifications().observerCount(), 1u);
  EXPECT_TRUE(coordinator.localBrowserBridgeServer().port());
  EXPECT_TRUE(coordinator.sleepWatcher().isRunning());
  EXPECT_EQ(harness.systemEvents().observerCount(), 1u);
  EXPECT_FALSE(coordinator.frontmostAppWatcher().isRunning());
  EXPECT_FALSE(coordinator.idleWatcher().isRunning());

  harness.start();
  EXPECT_TRUE(coordinator.frontmostAppWatcher().isRunning());
  EXPECT_TRUE(coordinator.idleWatcher().isRunning());
  EXPECT_EQ(coordinator.idleWatcher().sampleIntervalSeconds(), 15.0);
  const std::size_t reads = harness.idleTime().reads();
  harness.loop().advance(30);  // sampled at 15-second steps
  EXPECT_EQ(harness.idleTime().reads(), reads + 2);

  // A restored live session brings its watchers back with the next launch.
  harness.quit();
  EXPECT_EQ(harness.activeWindow().observerCount(), 0u);
  EXPECT_EQ(harness.distributedNotifications().observerCount(), 0u);
  EXPECT_EQ(harness.systemEvents().observerCount(), 0u);
  SessionCoordinator& next = harness.launch();
  EXPECT_TRUE(next.frontmostAppWatcher().isRunning());
  EXPECT_TRUE(next.idleWatcher().isRunning());

  // An automatic pause keeps them; a pause by hand stops them.
  next.store().pauseSession(next.live.currentSession.get()->id, "auto_pause_distracting_app", harness.clock().now());
  next.reloadFromStore();
  EXPECT_TRUE(next.frontmostAppWatcher().isRunning());
  next.pauseSessionManually();
  EXPECT_FALSE(next.frontmostAppWatcher().isRunning());
  EXPECT_FALSE(next.idleWatcher().isRunning());
}

TEST(CoordinatorConstruction, NothingRunsForACoordinatorThatIsGone) {
  CoordinatorHarness harness;
  harness.launch();
  EXPECT_EQ(harness.loop().pendingTimers(), 1u);
  harness.quit();
  EXPECT_EQ(harness.loop().pendingTimers(), 0u);
  harness.loop().advance(5);  // nothing left to call into
}

}  // namespace
}  // namespace lanternmoss::test
