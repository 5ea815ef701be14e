// The settings screen of the real program on a desktop of the test's own: a setting changed
// there is stored (read back with sqlite3 and the autostart folder) and shows again after a
// restart; "Delete Local Data" asks first, then empties the profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

bool isChecked(const Json& dump, const std::string& name) {
  const Json* found = widget(dump, "mainWindow", name);
  return found && (*found)["checked"].get<bool>();
}

std::string setting(const ShellDesktop& desktop, const std::string& key) {
  const Json rows =
      sqlite3ToolRows(desktop.folders.database(), "SELECT value_json FROM app_settings WHERE key = '" + key + "';");
  return rows.empty() ? std::string() : rows.at(0).at("value_json").get<std::string>();
}

Json openSettings() {
  // The window first, with its sidebar.
  dumpUntil([](const Json& dump) { return mainShows(dump, "sidebar.settings"); });
  EXPECT_EQ(hook({"click", "sidebar.settings"}).exitStatus, 0);
  return dumpUntil([](const Json& dump) { return mainShows(dump, "scoringMode.permissive"); });
}

TEST(SettingsEndToEnd, ASettingChangedOnTheScreenIsStoredAndSurvivesARestartAndDeleteEmptiesTheProfile) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  const std::filesystem::path autostart = desktop.folders.home.path() / "config" / "autostart" / "lanternmoss.desktop";
  {
    RunningShell shell;
    const Json settings = openSettings();
    ASSERT_TRUE(mainShows(settings, "scoringMode.permissive")) << writeJson(settings);
    EXPECT_TRUE(isChecked(settings, "scoringMode.strict")) << "strict by default";
    EXPECT_EQ(textOf(settings, "mainWindow", "scoringMode.permissive", "accessibleName"), "Permissive");
    EXPECT_EQ(textOf(settings, "mainWindow", "loginSwitch", "accessibleName"),
              "Launch at login and auto-start a session");

    ASSERT_EQ(hook({"click", "scoringMode.permissive"}).exitStatus, 0);
    ASSERT_EQ(hook({"click", "loginSwitch"}).exitStatus, 0);
    const Json changed = dumpUntil(
        [](const Json& dump) { return isChecked(dump, "scoringMode.permissive") && isChecked(dump, "loginSwitch"); });
    EXPECT_EQ(textOf(changed, "mainWindow", "scoringExplanation"),
              "Time counts as focused unless the frontmost app or domain is explicitly distracting.");
    EXPECT_EQ(setting(desktop, "focus_scoring_mode"), "permissive");
    EXPECT_EQ(setting(desktop, "automatic_session_on_login_enabled"), "true");
    EXPECT_TRUE(std::filesystem::exists(autostart));
  }

  RunningShell again;
  const Json restarted = openSettings();
  EXPECT_TRUE(isChecked(restarted, "scoringMode.permissive")) << writeJson(restarted);
  EXPECT_TRUE(isChecked(restarted, "loginSwitch"));
  EXPECT_EQ(textOf(restarted, "mainWindow", "loginExplanation"),
            "Lanternmoss will launch quietly at login, start a session automatically, and stop that auto-started "
            "session when the computer sleeps.");

  // The card's button only asks; the sheet's destructive button deletes.
  ASSERT_EQ(hook({"click", "deleteLocalDataButton"}).exitStatus, 0);
  const Json asking = dumpUntil([](const Json& dump) { return mainShows(dump, "localDataResetConfirm"); });
  ASSERT_TRUE(mainShows(asking, "localDataResetConfirm")) << writeJson(asking);
  EXPECT_EQ(textOf(asking, "mainWindow", "localDataResetTitle"), "Delete Local Data?");
  EXPECT_EQ(setting(desktop, "focus_scoring_mode"), "permissive");
  ASSERT_EQ(hook({"click", "localDataResetConfirm"}).exitStatus, 0);
  const Json emptied = dumpUntil([](const Json& dump) { return mainShows(dump, "onboardingContinueButton"); });
  ASSERT_TRUE(mainShows(emptied, "onboardingContinueButton")) << writeJson(emptied);
  EXPECT_FALSE(mainShows(emptied, "localDataResetConfirm"));
  EXPECT_EQ(setting(desktop, "focus_scoring_mode"), "");
  EXPECT_EQ(setting(desktop, "first_open_onboarding_completed_version"), "");
  EXPECT_TRUE(sqlite3ToolRows(desktop.folders.database(), "SELECT id FROM focus_sessions;").empty());
}

// Each export card opens the desktop's save panel with its file name in the home folder;
// Return saves there and the banner names the file.
TEST(SettingsEndToEnd, TheThreeExportsAreSavedThroughTheSavePanel) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell;
  ASSERT_TRUE(mainShows(openSettings(), "exportArchive"));
  struct Export {
    const char* card;
    const char* file;
    const char* banner;
    const char* firstLine;  // what its first line holds
  };
  const std::vector<Export> exports = {
      {"exportArchive", "Lanternmoss-technical-archive.json", "technical archive", "{"},
      {"exportSessions", "Lanternmoss-session-summary.csv", "session summary CSV", "session_id"},
      {"exportTimeline", "Lanternmoss-state-timeline.csv", "state timeline CSV", "segment_id"},
  };
  for (const Export& one : exports) {
    SCOPED_TRACE(one.card);
    ASSERT_EQ(hook({"click", one.card}).exitStatus, 0);
    const Json panel = dumpUntil([](const Json& dump) { return window(dump, "savePanel") != nullptr; });
    ASSERT_NE(window(panel, "savePanel"), nullptr) << writeJson(panel);
    ASSERT_EQ(hook({"key", "Return"}).exitStatus, 0);
    const std::string banner = std::string("Exported ") + one.banner + " to " + one.file + ".";
    const Json saved =
        dumpUntil([&](const Json& dump) { return textOf(dump, "mainWindow", "warningBannerText") == banner; });
    EXPECT_EQ(textOf(saved, "mainWindow", "warningBannerText"), banner) << writeJson(saved);
    const std::filesystem::path file = desktop.folders.home.path() / one.file;
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string bytes = fileBytes(file);
    EXPECT_NE(bytes.substr(0, bytes.find('\n')).find(one.firstLine), std::string::npos) << bytes.substr(0, 200);
  }
}

}  // namespace
}  // namespace lanternmoss::test
