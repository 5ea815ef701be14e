// The session-start prompt in the lanternmoss program itself, on a fresh profile: opened from
// the toolbar's Start, a goal from a chip, a camera-less mode chosen through its explainer on
// the first tap, and the session started with the keyboard; the stored session read back with
// the sqlite3 tool and the first-tap marker from the user-defaults file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "model/Json.hpp"
#include "model/TextLimits.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

const Json* mainWidget(const Json& dump, const std::string& name) { return widget(dump, "mainWindow", name); }

Json readJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

TEST(SessionStartEndToEnd, AFirstSessionStartsFromThePromptWithAChipsGoalAndACameraLessModeExplainedOnItsFirstTap) {
  ShellDesktop desktop;
  RunningShell shell;
  Json dump = dumpUntil([](const Json& d) { return hasTitle(d, "Home"); });
  ASSERT_TRUE(hasTitle(dump, "Home")) << writeJson(dump);
  // A fresh profile is first greeted by the onboarding; it closes only through its button.
  dump = dumpUntil([](const Json& d) { return mainShows(d, "onboardingContinueButton"); }, std::chrono::seconds(3));
  if (mainShows(dump, "onboardingContinueButton")) {
    ASSERT_EQ(hook({"click", "onboardingContinueButton"}).exitStatus, 0);
    dump = dumpUntil([](const Json& d) { return !mainShows(d, "onboardingContinueButton"); });
    ASSERT_FALSE(mainShows(dump, "onboardingContinueButton"));
  }

  // Away from home the toolbar carries Start, which raises the prompt.
  ASSERT_EQ(hook({"click", "sidebar.sessions"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& d) { return mainShows(d, "toolbarStart"); }), "toolbarStart"));
  ASSERT_EQ(hook({"click", "toolbarStart"}).exitStatus, 0);
  const Json prompt = dumpUntil([](const Json& d) { return mainShows(d, "sessionStartSheet"); });
  ASSERT_TRUE(mainShows(prompt, "sessionStartSheet")) << writeJson(prompt);
  EXPECT_EQ((*mainWidget(prompt, "sessionStartSheet"))["geometry"]["width"], 720);
  EXPECT_EQ((*mainWidget(prompt, "sessionStartSheet"))["geometry"]["height"], 560);
  EXPECT_EQ(textOf(prompt, "mainWindow", "sessionStartCloseGlyph", "accessibleName"), "Close Start Session");
  EXPECT_EQ(textOf(prompt, "mainWindow", "sessionModeCard.camera_less", "accessibleName"), "Choose Camera-less");
  EXPECT_EQ(textOf(prompt, "mainWindow", "sessionModeInfo.mixed_study", "accessibleName"), "Learn about Mixed Study");
  EXPECT_EQ(textOf(prompt, "mainWindow", "sessionStartCameraTracking", "accessibleName"), "Camera tracking");
  EXPECT_TRUE((*mainWidget(prompt, "sessionStartCameraTracking"))["enabled"].get<bool>());

  // A chip fills the goal.
  ASSERT_EQ(hook({"click", "sessionStartSuggestion.Writing"}).exitStatus, 0);
  ASSERT_EQ(
      textOf(dumpUntil([](const Json& d) { return textOf(d, "mainWindow", "sessionStartGoalField") == "Writing"; }),
             "mainWindow", "sessionStartGoalField"),
      "Writing");

  // The first tap on Camera-less selects it and explains it.
  ASSERT_EQ(hook({"click", "sessionModeCard.camera_less"}).exitStatus, 0);
  const Json explained = dumpUntil([](const Json& d) { return mainShows(d, "sessionModeExplainer"); });
  ASSERT_TRUE(mainShows(explained, "sessionModeExplainer")) << writeJson(explained);
  EXPECT_EQ(textOf(explained, "mainWindow", "explainerTitle"), "Camera-less");
  EXPECT_EQ(textOf(explained, "mainWindow", "explainerContinue"), "Use Camera-less");
  EXPECT_EQ(textOf(explained, "mainWindow", "explainerCloseGlyph", "accessibleName"), "Close Session Mode Explainer");
  const Json defaults = readJsonFile(desktop.folders.home.path() / "config" / "lanternmoss" / "user-defaults.json");
  EXPECT_EQ(defaults["focus_session_mode_first_tap_explainer_seen_camera_less"], true) << writeJson(defaults);
  EXPECT_FALSE(defaults.contains("focus_session_mode_first_tap_explainer_seen_screen_focus"));

  // Its confirm closes it with the mode kept: the camera switches are off and locked.
  ASSERT_EQ(hook({"click", "explainerContinue"}).exitStatus, 0);
  const Json chosen = dumpUntil([](const Json& d) { return !mainShows(d, "sessionModeExplainer"); });
  ASSERT_FALSE(mainShows(chosen, "sessionModeExplainer"));
  ASSERT_TRUE(mainShows(chosen, "sessionStartSheet"));
  EXPECT_FALSE((*mainWidget(chosen, "sessionStartCameraTracking"))["enabled"].get<bool>());
  EXPECT_FALSE((*mainWidget(chosen, "sessionStartCameraTracking"))["checked"].get<bool>());
  EXPECT_FALSE((*mainWidget(chosen, "sessionStartPhoneDetection"))["checked"].get<bool>());
  EXPECT_FALSE((*mainWidget(chosen, "sessionStartRequiresAttention"))["checked"].get<bool>());

  // The goal field has the keyboard again: Return starts the session.
  ASSERT_EQ(hook({"key", "Return"}).exitStatus, 0);
  const auto sessionRows = [&] {
    return sqlite3ToolRows(desktop.folders.database(),
                           "SELECT status, goal_text, session_mode, camera_tracking_enabled AS camera, "
                           "phone_detection_enabled AS phone, requires_attention_for_focus AS attention "
                           "FROM focus_sessions");
  };
  Json stored = sessionRows();
  for (int tries = 0; tries < 100 && stored.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stored = sessionRows();
  }
  EXPECT_EQ(stored, Json::parse(R"([{"status":"running","goal_text":"Writing","session_mode":"camera_less",
                                     "camera":0,"phone":0,"attention":0}])"));
  EXPECT_FALSE(
      mainShows(dumpUntil([](const Json& d) { return !mainShows(d, "sessionStartSheet"); }), "sessionStartSheet"));

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

// A goal of one word as long as a pasted text may be, then Start: the field stops at the goal's
// limit, the session starts with that goal, the window keeps its width (a line of the goal
// breaks inside the word), and the program answers at once.
TEST(SessionStartEndToEnd, AGoalOfOneEndlessWordIsCutAndTheProgramKeepsAnswering) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell;
  const Json home = dumpUntil([](const Json& d) { return mainShows(d, "startCustomizeButton"); });
  ASSERT_TRUE(mainShows(home, "startCustomizeButton")) << writeJson(home);
  const int width = (*window(home, "mainWindow"))["geometry"]["width"].get<int>();
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& d) { return mainShows(d, "sessionStartGoalField"); }),
                        "sessionStartGoalField"));

  const std::string kept(TextLimit::goal, 'w');
  ASSERT_EQ(hook({"type", "sessionStartGoalField", std::string(32767, 'w')}).exitStatus, 0);
  EXPECT_EQ(textOf(dumpUI(), "mainWindow", "sessionStartGoalField"), kept);
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  const Json live = dumpUntil([&](const Json& d) { return textOf(d, "mainWindow", "sessionGoal") == kept; });
  ASSERT_EQ(textOf(live, "mainWindow", "sessionGoal"), kept);
  EXPECT_EQ((*window(live, "mainWindow"))["geometry"]["width"].get<int>(), width);
  EXPECT_EQ(sqlite3ToolRows(desktop.folders.database(), "SELECT goal_text FROM focus_sessions"),
            Json::parse(R"([{"goal_text":")" + kept + R"("}])"));

  // The fastest of three answers, so that one slow moment of a busy machine does not count.
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int ask = 0; ask < 3; ++ask) {
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(hook({"dump-ui"}).exitStatus, 0);
    fastest = std::min(fastest, std::chrono::steady_clock::now() - asked);
  }
  EXPECT_LT(fastest, std::chrono::seconds(1));

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
