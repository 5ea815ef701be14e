#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "coordinator/ExportFiles.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/ExportTexts.hpp"
#include "model/Json.hpp"
#include "platform/AtomicFile.hpp"
#include "storage/BucketStore.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/FakeCameraPermission.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

std::set<std::string> archivedSessionIDs(const std::string& archive) {
  std::set<std::string> ids;
  const Json document = parseJson(archive);
  for (const Json& session : document.at("sessions")) ids.insert(session.at("id").get<std::string>());
  return ids;
}

std::set<std::string> archivedEventSessions(const std::string& archive) {
  std::set<std::string> ids;
  const Json document = parseJson(archive);
  for (const Json& event : document.at("bucketEvents"))
    if (event.contains("sessionID")) ids.insert(event.at("sessionID").get<std::string>());
  return ids;
}

// Two stopped sessions and, when asked, a third still running.
class Exports : public ::testing::Test {
 protected:
  SessionCoordinator& seed(bool leaveOneRunning) {
    SessionCoordinator& coordinator = harness.launch();
    for (const char* goal : {"Essay", "Reading"}) {
      harness.start(goal);
      harness.clock().advance(120);
      harness.loop().advance(1);
      coordinator.stopSessionManually();
      stopped.push_back(coordinator.history.recentSessions.get().front().session.id);
    }
    if (leaveOneRunning) {
      harness.start("Revision");
      harness.loop().advance(2);
    }
    return coordinator;
  }

  std::vector<std::string> exportEvents() {
    std::vector<std::string> types;
    for (const auto& capture : harness.analytics().captures)
      if (capture.event == "export_used")
        types.push_back(capture.properties.at("export_type").get<std::string>() + "/" +
                        capture.properties.at("export_action").get<std::string>() + "/" +
                        capture.properties.at("surface_id").get<std::string>());
    return types;
  }

  CoordinatorHarness harness;
  std::vector<std::string> stopped;
};

TEST_F(Exports, TheSessionSummaryHasOneRowPerRecentSessionAndIsSavedByteForByte) {
  SessionCoordinator& coordinator = seed(false);
  const std::filesystem::path file = harness.folder() / "out" / "summary.csv";
  std::filesystem::create_directories(file.parent_path());
  harness.fileDialogs().answerSave(file);
  coordinator.saveExportFile(ExportFileKind::sessionsCSV);

  const std::string text = coordinator.history.sessionCSVExportText.get();
  const std::vector<std::string> rows = lines(text);
  ASSERT_EQ(rows.size(), 3u) << text;
  EXPECT_NE(rows[1].find(stopped[1]), std::string::npos) << "newest first";
  EXPECT_NE(rows[2].find(stopped[0]), std::string::npos);
  EXPECT_EQ(fileBytes(file), text);
  EXPECT_EQ(
      harness.fileDialogs().shown,
      (std::vector<ScriptedFileDialogs::Shown>{{"Export Session Summary CSV", "Lanternmoss-session-summary.csv"}}));
  EXPECT_EQ(coordinator.interface.warningBanner.get(), "Exported session summary CSV to summary.csv.");
  EXPECT_EQ(exportEvents(), std::vector<std::string>{"sessions_csv/save/settings"});
}

TEST_F(Exports, TheArchiveCoversTheSelectedThenTheCurrentSessionElseTheWholeStore) {
  SessionCoordinator& coordinator = seed(true);
  const std::string running = coordinator.live.currentSession.get()->id;
  coordinator.interface.selectedSessionID.set(std::nullopt);  // the stop showed the last one

  // The running session, none selected: its own events only, yet every recent session listed.
  const std::string ofCurrent = coordinator.exportFiles().refreshExportText(ExportFileKind::archiveJSON);
  EXPECT_EQ(archivedEventSessions(ofCurrent), (std::set<std::string>{running}));
  EXPECT_EQ(archivedSessionIDs(ofCurrent), (std::set<std::string>{stopped[0], stopped[1], running}));
  EXPECT_EQ(coordinator.history.rawExportText.get(), ofCurrent);

  coordinator.selectSession(stopped[0]);
  EXPECT_EQ(archivedEventSessions(coordinator.exportFiles().refreshExportText(ExportFileKind::archiveJSON)),
            (std::set<std::string>{stopped[0]}));

  coordinator.stopSessionManually();
  coordinator.interface.selectedSessionID.set(std::nullopt);
  EXPECT_EQ(archivedEventSessions(coordinator.exportFiles().refreshExportText(ExportFileKind::archiveJSON)),
            (std::set<std::string>{stopped[0], stopped[1], running}));
  // Pretty-printed with sorted keys.
  const std::string& text = coordinator.history.rawExportText.get();
  EXPECT_EQ(text.rfind("{\n", 0), 0u);
  EXPECT_LT(text.find("\"bucketEvents\""), text.find("\"rules\""));
  EXPECT_LT(text.find("\"rules\""), text.find("\"sessions\""));
}

TEST_F(Exports, TheTimelineIsTheSelectedSessionsSegments) {
  SessionCoordinator& coordinator = seed(false);
  {
    BucketStore store(harness.databasePath().string(), harness.clock());
    store.recordDerivedState(stopped[0], SessionState::focused, "productive_match", {}, kHarnessStart + 10);
    store.recordDerivedState(stopped[0], SessionState::away, "idle_afk", {}, kHarnessStart + 40);
    store.recordDerivedState(stopped[1], SessionState::neutral, "neutral_match", {}, kHarnessStart + 200);
  }
  coordinator.selectSession(stopped[0]);
  const std::size_t segments = coordinator.interface.selectedSessionSegments.get().size();
  ASSERT_GE(segments, 2u);
  const std::string text = coordinator.exportFiles().refreshExportText(ExportFileKind::timelineCSV);
  const std::vector<std::string> rows = lines(text);
  EXPECT_EQ(rows.size(), segments + 1);
  EXPECT_EQ(coordinator.history.segmentCSVExportText.get(), text);
  for (std::size_t row = 1; row < rows.size(); ++row)
    EXPECT_NE(rows[row].find(stopped[0]), std::string::npos) << rows[row];
}

TEST_F(Exports, EachKindSavesItsTextWithItsOwnPanelBannerAndEvent) {
  SessionCoordinator& coordinator = seed(false);
  struct Case {
    ExportFileKind kind;
    std::string file;
    ScriptedFileDialogs::Shown panel;
    std::string banner;
    std::string event;
    // The text the file must hold: the kept one, or (the archive, written as it is read and
    // not kept) the text the coordinator computes for it.
    std::function<std::string()> text;
  };
  const std::vector<Case> cases = {
      {ExportFileKind::archiveJSON,
       "a.json",
       {"Export Technical Archive", "Lanternmoss-technical-archive.json"},
       "Exported technical archive to a.json.",
       "archive_json/save/settings",
       [&] { return coordinator.exportFiles().refreshExportText(ExportFileKind::archiveJSON); }},
      {ExportFileKind::sessionsCSV,
       "s.csv",
       {"Export Session Summary CSV", "Lanternmoss-session-summary.csv"},
       "Exported session summary CSV to s.csv.",
       "sessions_csv/save/settings",
       [&] { return coordinator.history.sessionCSVExportText.get(); }},
      {ExportFileKind::timelineCSV,
       "t.csv",
       {"Export State Timeline CSV", "Lanternmoss-state-timeline.csv"},
       "Exported state timeline CSV to t.csv.",
       "state_timeline_csv/save/settings",
       [&] { return coordinator.history.segmentCSVExportText.get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    harness.fileDialogs().shown.clear();
    harness.analytics().captures.clear();
    harness.fileDialogs().answerSave(harness.folder() / c.file);
    coordinator.saveExportFile(c.kind);
    EXPECT_EQ(harness.fileDialogs().shown, std::vector<ScriptedFileDialogs::Shown>{c.panel});
    EXPECT_EQ(coordinator.interface.warningBanner.get(), c.banner);
    EXPECT_EQ(exportEvents(), std::vector<std::string>{c.event});
    const std::string text = c.text();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(fileBytes(harness.folder() / c.file), text);
  }
}

// The saved archive is the store's archive re-printed for reading, as the whole text re-printed
// at once would be, for the whole store as for one session.
TEST_F(Exports, TheSavedArchiveIsTheStoresArchiveRePrinted) {
  SessionCoordinator& coordinator = seed(true);
  const std::string running = coordinator.live.currentSession.get()->id;
  const std::filesystem::path file = harness.folder() / "archive.json";
  for (const std::optional<std::string>& selected :
       {std::optional<std::string>(stopped[0]), std::optional<std::string>()}) {
    SCOPED_TRACE(selected.value_or("none selected"));
    coordinator.interface.selectedSessionID.set(selected);
    harness.fileDialogs().answerSave(file);
    coordinator.saveExportFile(ExportFileKind::archiveJSON);
    BucketStore store(harness.databasePath().string(), harness.clock());
    const std::string saved = fileBytes(file);
    EXPECT_EQ(saved, prettyPrintedJSONString(store.exportJSON(selected ? selected : running)));
    EXPECT_EQ(archivedEventSessions(saved), (std::set<std::string>{selected.value_or(running)}));
  }
}

// A failure halfway through the rows (here the segments' table cannot be read once the events
// are written) leaves the earlier file as it was, no temporary file and every row where it was.
TEST_F(Exports, AnArchiveThatFailsHalfwayLeavesTheEarlierFileAndNoPartOfTheNewOne) {
  SessionCoordinator& coordinator = seed(false);
  coordinator.interface.selectedSessionID.set(std::nullopt);
  const std::filesystem::path folder = harness.folder() / "exports";
  std::filesystem::create_directories(folder);
  writeFileBytes(folder / "archive.json", "earlier export");
  // More than a megabyte of events, so that the file has had its first piece when the reading fails.
  Database& database = coordinator.store().database();
  database.execute("BEGIN;");
  for (int i = 0; i < 1200; ++i)
    database.execute(
        "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, created_at)"
        " VALUES ('raw.idle', NULL, ?, ?, ?);",
        {kHarnessStart + i, std::string(1000, 'x'), kHarnessStart + i});
  database.execute("COMMIT;");
  const std::string rowsBefore =
      sqlite3Tool(harness.databasePath(), "SELECT count(*) FROM bucket_events; SELECT count(*) FROM state_segments;");
  database.execute("ALTER TABLE state_segments RENAME TO state_segments_aside;");
  coordinator.interface.warningBanner.set(std::nullopt);
  harness.fileDialogs().answerSave(folder / "archive.json");
  coordinator.saveExportFile(ExportFileKind::archiveJSON);
  database.execute("ALTER TABLE state_segments_aside RENAME TO state_segments;");

  EXPECT_EQ(fileBytes(folder / "archive.json"), "earlier export");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
  const std::optional<std::string> banner = coordinator.interface.warningBanner.get();
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(banner->rfind("Lanternmoss could not read or save its data.", 0), 0u) << *banner;
  EXPECT_GE(harness.log().linesContaining("state_segments"), 1u) << harness.log().text();
  EXPECT_EQ(exportEvents(), std::vector<std::string>{});
  EXPECT_EQ(
      sqlite3Tool(harness.databasePath(), "SELECT count(*) FROM bucket_events; SELECT count(*) FROM state_segments;"),
      rowsBefore);
}

// What exports killed halfway (the program ended while it wrote) leave beside their file: a
// hidden temporary file of our own naming. The next export into the folder removes those, and
// nothing else that merely looks like them.
TEST_F(Exports, WhatAKilledExportLeftIsRemovedByTheNextExportIntoItsFolder) {
  SessionCoordinator& coordinator = seed(false);
  const std::filesystem::path folder = harness.folder() / "exports";
  std::filesystem::create_directories(folder);
  const std::vector<std::string> leftovers = {".Lanternmoss-technical-archive.json.k1LLed",
                                              ".Lanternmoss-rules.json.Zz09aB"};
  for (const std::string& name : leftovers) writeFileBytes(folder / name, "the first 133 MB");
  std::vector<std::string> kept = {
      ".Lanternmoss-technical-archive.json.k1LLe",    // five characters, not six
      ".Lanternmoss-technical-archive.json.k1LLed~",  // seven
      ".Lanternmoss-technical-archive.json.k1-Led",   // not of mkstemp's letters
      "Lanternmoss-technical-archive.json.k1LLed",    // not hidden
      ".Lanternmoss-notes.txt.Ab12Cd",                // no file we write
      "notes.txt",
  };
  for (const std::string& name : kept) writeFileBytes(folder / name, "the user's own");
  std::filesystem::create_directory(folder / ".Lanternmoss-state-timeline.csv.D1rect");
  std::filesystem::create_symlink(folder / "notes.txt", folder / ".Lanternmoss-state-timeline.csv.L1nked");
  kept.insert(kept.end(), {".Lanternmoss-state-timeline.csv.D1rect", ".Lanternmoss-state-timeline.csv.L1nked"});
  if (::geteuid() == 0) {
    // Another user's file of that name is theirs to remove.
    const std::filesystem::path theirs = folder / ".Lanternmoss-session-summary.csv.0ther1";
    writeFileBytes(theirs, "theirs");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    kept.push_back(theirs.filename().string());
  }
  // An export of the same name under way (in another window of time) keeps its file.
  AtomicFileWriter underWay(folder / "Lanternmoss-state-timeline.csv");
  underWay.write("a,b\n");
  const auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  };
  const std::set<std::string> before = names();

  harness.fileDialogs().answerSave(folder / "Lanternmoss-session-summary.csv");
  coordinator.saveExportFile(ExportFileKind::sessionsCSV);
  std::set<std::string> expected = before;
  expected.erase(leftovers[0]);
  expected.insert("Lanternmoss-session-summary.csv");
  EXPECT_EQ(names(), expected);

  // The leftover of a name of the user's choosing goes with the next export of that name.
  harness.fileDialogs().answerSave(folder / "Lanternmoss-rules.json");
  coordinator.exportRuleSet();
  expected.erase(leftovers[1]);
  expected.insert("Lanternmoss-rules.json");
  EXPECT_EQ(names(), expected);
  for (const std::string& name : kept)
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / name))) << name;
  EXPECT_EQ(fileBytes(folder / "notes.txt"), "the user's own");
  underWay.commit();
  EXPECT_EQ(fileBytes(folder / "Lanternmoss-state-timeline.csv"), "a,b\n");
}

// A launch clears the folders where the save panels open, and the copy-bundle cache's folder,
// of what writes killed with the earlier run left there.
TEST(ExportLeftovers, ALaunchRemovesThoseInTheFoldersExportsLandIn) {
  CoordinatorHarness harness;
  const std::filesystem::path home = harness.folder() / "home";
  SessionCoordinatorDependencies dependencies = harness.dependencies();
  dependencies.exportFolders = {home};
  const std::filesystem::path bundles = dependencies.copyBundleFile.parent_path();
  for (const std::filesystem::path& file :
       {home / ".Lanternmoss-technical-archive.json.k1LLed", home / ".Lanternmoss-strict.lanternmossrules.json.a1B2c3",
        bundles / ".app-copy-bundle.json.Q9q9Q9", home / "Lanternmoss-technical-archive.json"})
    writeFileBytes(file, "partial");
  harness.launch(std::move(dependencies));
  harness.loop().drain();
  std::vector<std::string> left;
  for (const std::filesystem::path& folder : {home, bundles})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Lanternmoss-technical-archive.json"});
}

TEST_F(Exports, ACancelledPanelKeepsTheFreshTextButSaysAndSendsNothing) {
  SessionCoordinator& coordinator = seed(false);
  coordinator.interface.warningBanner.set(std::nullopt);
  harness.fileDialogs().answerSave(std::nullopt);
  coordinator.saveExportFile(ExportFileKind::sessionsCSV);
  EXPECT_EQ(lines(coordinator.history.sessionCSVExportText.get()).size(), 3u);
  // The archive is read only into the chosen file: a cancelled panel reads and keeps nothing.
  harness.fileDialogs().answerSave(std::nullopt);
  coordinator.saveExportFile(ExportFileKind::archiveJSON);
  EXPECT_EQ(coordinator.history.rawExportText.get(), "");
  EXPECT_EQ(harness.fileDialogs().shown, (std::vector<ScriptedFileDialogs::Shown>{
                                             {"Export Session Summary CSV", "Lanternmoss-session-summary.csv"},
                                             {"Export Technical Archive", "Lanternmoss-technical-archive.json"}}));
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
  EXPECT_EQ(exportEvents(), std::vector<std::string>{});
}

TEST_F(Exports, AFailedWriteReportsTheErrorAndLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  SessionCoordinator& coordinator = seed(false);
  const std::filesystem::path folder = harness.folder() / "locked";
  std::filesystem::create_directories(folder);
  writeFileBytes(folder / "timeline.csv", "earlier export");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  harness.fileDialogs().answerSave(folder / "timeline.csv");
  coordinator.saveExportFile(ExportFileKind::timelineCSV);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

  EXPECT_EQ(fileBytes(folder / "timeline.csv"), "earlier export");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
  const std::optional<std::string> banner = coordinator.interface.warningBanner.get();
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(banner->rfind("Exported", 0), std::string::npos) << *banner;
  EXPECT_EQ(exportEvents(), std::vector<std::string>{});
}

TEST_F(Exports, AWriteThatCannotHappenIsReportedAndWritesNothing) {
  SessionCoordinator& coordinator = seed(false);
  const std::filesystem::path taken = harness.folder() / "taken.json";
  std::filesystem::create_directories(taken / "inside");
  const std::filesystem::path missing = harness.folder() / "no-such-folder" / "archive.json";
  for (const std::filesystem::path& destination : {taken, missing}) {
    SCOPED_TRACE(destination.string());
    coordinator.interface.warningBanner.set(std::nullopt);
    harness.fileDialogs().answerSave(destination);
    coordinator.saveExportFile(ExportFileKind::archiveJSON);
    const std::optional<std::string> banner = coordinator.interface.warningBanner.get();
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->rfind("Exported", 0), std::string::npos) << *banner;
  }
  EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  EXPECT_EQ(exportEvents(), std::vector<std::string>{});
}

TEST(TelemetryIdentity, IsResetAndStaysOptedOutWhileTelemetryIsOff) {
  struct Case {
    const char* name;
    bool canSetUp;
    bool enabled;
    int resets;
    bool optedOut;
  };
  for (const Case& c : {Case{"on", true, true, 1, false}, Case{"off", true, false, 1, true},
                        Case{"no analytics key: untouched", false, true, 0, false}}) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.analyticsCanSetUp = c.canSetUp;
    SessionCoordinator& coordinator = harness.launch();
    harness.analytics().enabled = c.enabled;
    harness.analytics().optedOut = !c.enabled;
    coordinator.resetTelemetryIdentity();
    EXPECT_EQ(harness.analytics().identityResets, c.resets);
    EXPECT_EQ(harness.analytics().optedOut, c.optedOut);
    EXPECT_EQ(coordinator.interface.warningBanner.get(), "Reset the anonymous telemetry identity for this computer.");
  }
}

TEST(DeleteAllLocalData, StartsOverAsOnAFirstLaunch) {
  CoordinatorHarness fresh;
  fresh.launch();
  const Json defaultRules = fresh.rows("SELECT kind, match_type, match_value, classification FROM rules ORDER BY 1, 3");
  // Less the launch's own stamps, which the reset does not write.
  const Json defaultSettings = fresh.rows(
      "SELECT key, value_json FROM app_settings WHERE key NOT IN ('first_launch_at', 'telemetry_install_tracked_at') "
      "ORDER BY key");
  fresh.quit();

  CoordinatorHarness harness;
  harness.cameraPermission = std::make_shared<FakeCameraPermission>(CameraPermissionState::authorized);
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Essay", FocusSessionMode::strictAccountability);
  harness.loop().drain();
  ASSERT_TRUE(harness.camera().isRunning());
  ASSERT_TRUE(coordinator.frontmostAppWatcher().isRunning());
  harness.seedSetting("browser_onboarding_completed", "true");
  coordinator.interface.showsSessionStartPrompt.set(true);
  coordinator.interface.selectedDestination.set(AppDestination::analytics);
  coordinator.inputs.liveBrowserDomain.set("example.org");
  coordinator.inputs.lastBrowserExtensionMessageAt.set(kHarnessStart);
  sqlite3Tool(harness.databasePath(), "DELETE FROM rules WHERE rowid IN (SELECT rowid FROM rules LIMIT 3)");

  coordinator.deleteAllLocalData();
  harness.loop().drain();

  EXPECT_EQ(coordinator.interface.warningBanner.get(), "Deleted local Lanternmoss data and reset the app.");
  EXPECT_EQ(harness.rows("SELECT count(*) AS n FROM focus_sessions")[0]["n"], 0);
  EXPECT_EQ(harness.rows("SELECT count(*) AS n FROM bucket_events")[0]["n"], 0);
  EXPECT_EQ(harness.rows("SELECT kind, match_type, match_value, classification FROM rules ORDER BY 1, 3"),
            defaultRules);
  EXPECT_EQ(harness.rows("SELECT key, value_json FROM app_settings ORDER BY key"), defaultSettings);
  EXPECT_EQ(coordinator.live.currentSession.get(), std::nullopt);
  EXPECT_FALSE(harness.camera().isRunning());
  EXPECT_FALSE(coordinator.frontmostAppWatcher().isRunning());
  EXPECT_FALSE(coordinator.idleWatcher().isRunning());
  EXPECT_EQ(harness.analytics().identityResets, 1);

  EXPECT_EQ(coordinator.interface.selectedDestination.get(), AppDestination::home);
  EXPECT_TRUE(coordinator.interface.showsFirstOpenOnboarding.get());
  EXPECT_FALSE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_FALSE(coordinator.settings.browserOnboardingCompleted.get());
  EXPECT_EQ(coordinator.inputs.liveBrowserDomain.get(), std::nullopt);
  EXPECT_EQ(coordinator.inputs.lastBrowserExtensionMessageAt.get(), std::nullopt);
  EXPECT_EQ(coordinator.interface.sessionStartMode.get(), FocusSessionMode::mixedStudy);
  EXPECT_FALSE(coordinator.interface.sessionStartRequiresAttentionForFocus.get());
  EXPECT_EQ(coordinator.history.recentSessions.get().size(), 0u);
}

TEST(DeleteAllLocalData, AFailedDeletionKeepsEveryRowAndSaysWhy) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Essay");
  harness.loop().advance(2);
  const Json rulesBefore = harness.rows("SELECT * FROM rules ORDER BY id");
  // The wipe's last table refuses: the whole transaction must roll back.
  sqlite3Tool(harness.databasePath(),
              "CREATE TRIGGER keep_settings BEFORE DELETE ON app_settings BEGIN SELECT RAISE(ABORT, 'kept'); END");

  coordinator.deleteAllLocalData();

  EXPECT_EQ(harness.rows("SELECT count(*) AS n FROM focus_sessions")[0]["n"], 1);
  EXPECT_EQ(harness.rows("SELECT * FROM rules ORDER BY id"), rulesBefore);
  ASSERT_TRUE(coordinator.interface.warningBanner.get().has_value());
  EXPECT_NE(coordinator.interface.warningBanner.get(), "Deleted local Lanternmoss data and reset the app.");
  EXPECT_TRUE(coordinator.live.currentSession.get().has_value()) << "nothing reloaded";
}

// The user's earlier yes is gone with the data: nothing may be sent on it any longer.
TEST(DeleteAllLocalData, AConsentThatFallsBackToTheBuildsNoStopsSendingAtOnce) {
  CoordinatorHarness harness;
  harness.policy.defaultTelemetryEnabledOverride = false;
  harness.seedSetting("telemetry_preference_source", "user_choice");
  harness.seedSetting("telemetry_enabled", "true");
  harness.seedSetting("telemetry_consent_resolved", "true");
  SessionCoordinator& coordinator = harness.launch();
  ASSERT_TRUE(coordinator.settings.telemetryEnabled.get());
  ASSERT_TRUE(harness.analytics().enabled);

  coordinator.deleteAllLocalData();

  EXPECT_EQ(harness.rows("SELECT value_json FROM app_settings WHERE key = 'telemetry_enabled'")[0]["value_json"],
            "false");
  EXPECT_FALSE(coordinator.settings.telemetryEnabled.get());
  EXPECT_FALSE(harness.analytics().enabled);
  EXPECT_TRUE(harness.analytics().optedOut);
  const std::size_t before = harness.analytics().captures.size();
  coordinator.telemetry().capture(TelemetryEventName::appOpened, {});
  EXPECT_EQ(harness.analytics().captures.size(), before);
}

}  // namespace
}  // namespace lanternmoss::test
