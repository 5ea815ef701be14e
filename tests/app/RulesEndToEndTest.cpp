// The rules screen in the real program, driven through its test hook on a desktop of the
// test's own: an app rule made in the editor from the application chooser is stored, listed
// and reclassifies the running session; a rule set exported through the save dialog and
// imported again through the open dialog comes back as it was, after a catalog replaced it once
// the user said yes to losing their own rule. The database is read with the
// sqlite3 tool.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds patience = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return holds();
}

Json rulesOf(const ShellDesktop& desktop) {
  return sqlite3ToolRows(desktop.folders.database(),
                         "SELECT kind, match_type, match_value, classification, enabled FROM rules "
                         "ORDER BY kind, match_type, match_value");
}

std::function<bool(const Json&)> showing(const char* window, const char* name) {
  return [window, name](const Json& dump) { return widget(dump, window, name) != nullptr; };
}

void openRules() {
  ASSERT_EQ(hook({"click", "sidebar.rules"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(showing("mainWindow", "ruleSave")), "mainWindow", "ruleSave"), nullptr);
}

TEST(RulesEndToEnd, AnAppRuleMadeInTheEditorIsStoredListedAndReclassifiesTheSession) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // The editor's menu entry, as its package would install it.
  writeFileBytes(desktop.folders.home.path() / "data" / "applications" / "org.example.Editor.desktop",
                 "[Desktop Entry]\nType=Application\nName=Example Editor\nExec=editor\nStartupWMClass=Editor\n");
  const TestWindow editor(desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  RunningShell shell;
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));

  // A session through the toolbar, which offers its controls away from home.
  openRules();
  ASSERT_NE(widget(dumpUntil(showing("mainWindow", "toolbarStart")), "mainWindow", "toolbarStart"), nullptr);
  ASSERT_EQ(hook({"click", "toolbarStart"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(showing("mainWindow", "sessionStartConfirm")), "mainWindow", "sessionStartConfirm"),
            nullptr);
  ASSERT_EQ(hook({"click", "sessionStartConfirm"}).exitStatus, 0);
  // The pointer touched on the way, as a user would: a slow run can otherwise pass the idle limit
  // and be taken for the user being away.
  desktop.nudgePointer();
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor.id()}).exitStatus, 0);
  const auto editorSegments = [&](const std::string& reason) {
    return sqlite3ToolRows(desktop.folders.database(),
                           "SELECT COUNT(*) AS n FROM state_segments WHERE json_extract(payload_json, '$.app.label') "
                           "= 'Example Editor' AND reason = '" +
                               reason + "'")[0]["n"]
        .get<int>();
  };
  // Strict scoring asks for a rule, which the editor does not have yet.
  ASSERT_TRUE(eventually([&] { return editorSegments("strict_requires_productive_match") > 0; }));

  ASSERT_EQ(hook({"click", "ruleNew"}).exitStatus, 0);
  ASSERT_EQ(hook({"choose", "ruleKindPicker", "App"}).exitStatus, 0);
  ASSERT_NE(widget(dumpUntil(showing("mainWindow", "ruleChooseApp")), "mainWindow", "ruleChooseApp"), nullptr);
  ASSERT_EQ(hook({"click", "ruleChooseApp"}).exitStatus, 0);
  ASSERT_TRUE(window(dumpUntil([](const Json& dump) { return window(dump, "appChooser") != nullptr; }), "appChooser"));
  ASSERT_EQ(hook({"type", "appChooserFilter", "example ed"}).exitStatus, 0);
  ASSERT_EQ(hook({"click", "appChooserUse"}).exitStatus, 0);
  const Json chosen =
      dumpUntil([](const Json& dump) { return textOf(dump, "mainWindow", "ruleChosenApp") == "Example Editor"; });
  EXPECT_EQ(textOf(chosen, "mainWindow", "ruleChosenApp"), "Example Editor");
  ASSERT_EQ(hook({"choose", "ruleClassificationPicker", "Productive"}).exitStatus, 0);
  desktop.nudgePointer();
  ASSERT_EQ(hook({"click", "ruleSave"}).exitStatus, 0);

  ASSERT_TRUE(eventually([&] {
    return sqlite3ToolRows(desktop.folders.database(),
                           "SELECT classification FROM rules WHERE kind = 'bundle_id' AND match_type = 'exact' AND "
                           "match_value = 'x11.editor'") == Json::parse(R"([{"classification":"productive"}])");
  })) << writeJson(rulesOf(desktop));
  // The session's timeline is judged again under the new rule.
  EXPECT_TRUE(eventually([&] { return editorSegments("productive_match") > 0; }));
  // (The save toast lasts 2.2 s, less than a loaded machine may take to get here; its text and
  // timing are proven on the manual clock by the screen's own tests.)

  // Listed: a search for the application's name finds its rule.
  ASSERT_EQ(hook({"type", "ruleSearchField", "Example Editor"}).exitStatus, 0);
  const std::string total = std::to_string(rulesOf(desktop).size());
  const Json found = dumpUntil([&](const Json& dump) {
    return textOf(dump, "mainWindow", "ruleListSummary") == "1 of " + total + " rules match the current search.";
  });
  EXPECT_EQ(textOf(found, "mainWindow", "ruleListSummary"), "1 of " + total + " rules match the current search.");

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(RulesEndToEnd, ARuleSetExportedAndImportedThroughTheFileDialogsRoundTrips) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop, {{"mine", RuleKind::domain, RuleMatchType::suffix, "focus.example",
                                 RuleClassification::productive, true}});
  RunningShell shell;
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  const Json before = rulesOf(desktop);
  ASSERT_FALSE(before.empty());
  openRules();

  // Export: the save dialog proposes its name in the home folder; Return saves there.
  ASSERT_EQ(hook({"click", "ruleExport"}).exitStatus, 0);
  const Json saving = dumpUntil([](const Json& dump) { return window(dump, "savePanel") != nullptr; });
  ASSERT_NE(window(saving, "savePanel"), nullptr) << writeJson(saving);
  EXPECT_EQ(textOf(saving, "savePanel", "fileNameEdit"), "Lanternmoss-strict.lanternmossrules.json");
  ASSERT_EQ(hook({"key", "Return"}).exitStatus, 0);
  const std::filesystem::path exported = desktop.folders.home.path() / "Lanternmoss-strict.lanternmossrules.json";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(exported); }));

  // Another catalog replaces the rules, the user's own among them: only once the user said so.
  ASSERT_EQ(hook({"click", "ruleTemplate.minimal"}).exitStatus, 0);
  const Json asking = dumpUntil(showing("mainWindow", "ruleTemplateConfirmationReplace"));
  ASSERT_NE(widget(asking, "mainWindow", "ruleTemplateConfirmationReplace"), nullptr) << writeJson(asking);
  EXPECT_EQ(textOf(asking, "mainWindow", "ruleTemplateConfirmationMessage"),
            "Applying the Minimal catalog replaces every rule. 1 rule you added or changed yourself will be lost "
            "unless you export the rule set first.");
  EXPECT_EQ(rulesOf(desktop), before);
  ASSERT_EQ(hook({"click", "ruleTemplateConfirmationReplace"}).exitStatus, 0);
  ASSERT_TRUE(eventually([&] { return rulesOf(desktop) != before; }));

  // Import: the open dialog takes the file's path; Return opens it.
  ASSERT_EQ(hook({"click", "ruleImport"}).exitStatus, 0);
  ASSERT_NE(window(dumpUntil([](const Json& dump) { return window(dump, "openPanel") != nullptr; }), "openPanel"),
            nullptr);
  ASSERT_EQ(hook({"type", "fileNameEdit", exported.string()}).exitStatus, 0);
  ASSERT_EQ(hook({"key", "Return"}).exitStatus, 0);
  ASSERT_TRUE(eventually([&] { return rulesOf(desktop) == before; })) << writeJson(rulesOf(desktop));
  EXPECT_EQ(window(dumpUI(), "openPanel"), nullptr);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
