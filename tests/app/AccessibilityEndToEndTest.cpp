// The real program as a screen reader and a keyboard-only user meet it, on a desktop of the
// test's own: the accessible tree read through AT-SPI (an accessibility bus and registry the
// test starts and stops by their process ids, walked with pyatspi) on each destination, sheet
// and the tray's panel; then every destination, a session, a sheet and a setting with keys
// alone (xdotool), the interface read back from dump-ui and the database.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "platform/SystemLocale.hpp"
#include "storage/BucketStore.hpp"
#include "support/DataGenerator.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The accessibility bus a desktop runs for screen readers: the desktop's launcher of it on the
// test's session bus, which starts the bus itself and tells programs where it is, and the
// registry the readers ask, started here before anything could have it started on demand. Both
// stop by their process ids (the launcher stops its bus); the program reports to the bus
// always, not only when a reader asks.
struct AccessibilityBus {
  AccessibilityBus() {
    launcher = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
        ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::discard});
    for (int tries = 0; tries < 200 && address.empty(); ++tries) {
      const ProcessResult asked = runProcess({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                              "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
      const auto open = asked.output.find("string \"");
      if (asked.exitStatus == 0 && open != std::string::npos) {
        const auto start = open + 8;
        address = asked.output.substr(start, asked.output.find('"', start) - start);
      } else {
        std::this_thread::sleep_for(50ms);
      }
    }
    if (address.empty()) throw std::runtime_error("the accessibility bus did not come up");
    registry = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/libexec/at-spi2-registryd"},
                                              ChildProcess::Options{.environment = {{"AT_SPI_BUS_ADDRESS", address}},
                                                                    .errorOutput = ChildProcess::ErrorOutput::discard});
    // Asked without starting anything, so the bus never starts a registry of its own.
    for (int tries = 0; tries < 200; ++tries) {
      if (runProcess({"dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.atspi.Registry"})
              .output.find("boolean true") != std::string::npos)
        return;
      std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("the accessibility registry did not come up");
  }

  ScopedEnvironment alwaysOn{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"};
  std::unique_ptr<ChildProcess> launcher;
  std::string address;
  std::unique_ptr<ChildProcess> registry;
};

// The program's accessible tree as pyatspi reads it; null while the program is not on the bus.
Json accessibleTree() {
  const ProcessResult walk = runProcess({"/usr/bin/python3", LM_SOURCE_DIR "/tests/app/atspi_tree.py", "Lanternmoss"});
  if (walk.exitStatus != 0) return Json();
  try {
    return parseJson(walk.output);
  } catch (const std::exception&) {
    return Json();
  }
}

Json treeUntil(const std::function<bool(const Json&)>& ready, std::chrono::milliseconds patience = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Json tree;
  do {
    tree = accessibleTree();
    if (tree.is_object() && ready(tree)) return tree;
    std::this_thread::sleep_for(200ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return tree;
}

bool holds(const Json& list, const std::string& item) {
  for (const Json& entry : list)
    if (entry == item) return true;
  return false;
}

bool isShowing(const Json& node) { return holds(node["states"], "showing"); }

void visit(const Json& node, const std::function<void(const Json&)>& each) {
  each(node);
  for (const Json& child : node["children"]) visit(child, each);
}

// The first object of that role (and name, when given) in the tree.
const Json* find(const Json& root, const std::string& role, const std::optional<std::string>& name = std::nullopt) {
  if (root["role"] == role && (!name || root["name"] == *name)) return &root;
  for (const Json& child : root["children"])
    if (const Json* found = find(child, role, name)) return found;
  return nullptr;
}

// What the chart of that name says it shows; empty while there is no such chart.
std::string chartDescription(const Json& main, const std::string& name) {
  const Json* chart = find(main, "chart", name);
  return chart ? (*chart)["description"].get<std::string>() : std::string();
}

// The analytics charts' descriptions, once the period's figures are read: the trend in percent,
// the breakdown by state.
bool chartsDescribed(const Json& main) {
  return chartDescription(main, "Focus Trend").find('%') != std::string::npos &&
         chartDescription(main, "Breakdown").find("Focused") != std::string::npos;
}

bool contains(const Json& root, const std::string& role, const std::string& name) {
  return find(root, role, name) != nullptr;
}

// Every object of that role under `root`.
std::vector<const Json*> all(const Json& root, const std::string& role) {
  std::vector<const Json*> found;
  visit(root, [&](const Json& node) {
    if (node["role"] == role) found.push_back(&node);
  });
  return found;
}

// The session modes as a choice: a radio button per mode, named for choosing it, the modes
// checked among them (none before one is chosen).
std::vector<std::string> checkedModes(const Json& root) {
  std::vector<std::string> modes;
  std::vector<std::string> checked;
  for (const Json* button : all(root, "radio button")) {
    const std::string name = (*button)["name"].get<std::string>();
    if (!name.starts_with("Choose ")) continue;
    modes.push_back(name);
    if (holds((*button)["states"], "checked")) checked.push_back(name);
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"Choose Screen Focus", "Choose Mixed Study",
                                             "Choose Strict Accountability", "Choose Camera-less"}));
  return checked;
}

// The main window's object: the application's window named by its title.
const Json* mainWindowNode(const Json& tree, const std::string& title) {
  // Later Qt versions name a window as the desktop shows its title: with the application's name.
  for (const Json& window : tree["children"])
    if (window["name"] == title || window["name"] == title + " \u2014 Lanternmoss") return &window;
  return nullptr;
}

// What a screen reader could land on or act on but not announce: a shown object that takes the
// focus or offers an action beyond taking it, without a name; a shown picture without one.
std::vector<std::string> unnamedObjects(const Json& root) {
  std::vector<std::string> unnamed;
  visit(root, [&](const Json& node) {
    if (!isShowing(node) || !node["name"].get<std::string>().empty()) return;
    bool acts = false;
    for (const Json& action : node["actions"])
      if (action != "SetFocus") acts = true;
    if (holds(node["states"], "focusable") || acts || node["role"] == "image")
      unnamed.push_back(node["role"].get<std::string>() + " " + writeJson(node["actions"]));
  });
  return unnamed;
}

// What a screen reader would read as having the keyboard: every shown object with the focused
// state (one at most: a list row or a closed list's item that keeps the state, or a sheet
// reporting it beside its field, is noise read aloud).
std::vector<std::string> focusedObjects(const Json& root) {
  std::vector<std::string> focused;
  visit(root, [&](const Json& node) {
    if (holds(node["states"], "focused"))
      focused.push_back(node["role"].get<std::string>() + " " + node["name"].get<std::string>());
  });
  return focused;
}

// The examples the interface's fields draw while they are empty, as dump-ui gives them.
std::set<std::string> fieldHints() {
  std::set<std::string> hints;
  const Json dump = dumpUI();
  for (const Json& shown : dump["windows"])
    for (const Json& entry : shown["widgets"])
      if (entry.contains("hint") && !entry["hint"].get<std::string>().empty())
        hints.insert(entry["hint"].get<std::string>());
  return hints;
}

// Text fields described by their example: read out as if the example described them.
std::vector<std::string> fieldsDescribedByTheirExample(const Json& root) {
  const std::set<std::string> hints = fieldHints();
  std::vector<std::string> described;
  for (const Json* field : all(root, "text"))
    if (hints.contains((*field)["description"].get<std::string>()))
      described.push_back((*field)["name"].get<std::string>() + ": " + (*field)["description"].get<std::string>());
  return described;
}

// Every object of that name, as "role name".
std::vector<std::string> named(const Json& root, const std::string& name) {
  std::vector<std::string> found;
  visit(root, [&](const Json& node) {
    if (node["name"] == name) found.push_back(node["role"].get<std::string>());
  });
  return found;
}

// The destinations as a list of selectable items, the shown one selected.
void expectDestinationList(const Json& window, const std::string& selected) {
  const Json* list = find(window, "list", std::string("Workspace"));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> items;
  std::vector<std::string> selectedItems;
  for (const Json& item : (*list)["children"]) {
    EXPECT_EQ(item["role"], "list item") << writeJson(item);
    EXPECT_TRUE(holds(item["states"], "selectable")) << writeJson(item);
    EXPECT_FALSE(holds(item["actions"], "Toggle")) << writeJson(item);
    items.push_back(item["name"].get<std::string>());
    if (holds(item["states"], "selected")) selectedItems.push_back(item["name"].get<std::string>());
  }
  EXPECT_EQ(items,
            (std::vector<std::string>{"Home", "Sessions", "Challenges", "Analytics", "Rules", "Privacy", "Settings"}));
  EXPECT_EQ(selectedItems, std::vector<std::string>{selected});
}

// A sheet that shows: a named modal dialog holding `inside`, and of the main window behind it
// neither the destinations nor `covered`.
void expectModalSheet(const Json& window, const std::string& inside, const std::string& covered) {
  const Json* dialog = find(window, "dialog");
  ASSERT_NE(dialog, nullptr) << writeJson(window);
  EXPECT_FALSE((*dialog)["name"].get<std::string>().empty());
  EXPECT_TRUE(holds((*dialog)["states"], "modal")) << writeJson((*dialog)["states"]);
  EXPECT_TRUE(contains(*dialog, "push button", inside)) << writeJson(*dialog);
  EXPECT_FALSE(find(window, "list", std::string("Workspace")));
  EXPECT_FALSE(contains(window, "push button", covered));
}

TEST(AccessibilityEndToEnd, AScreenReaderFindsEveryControlNamedWithItsRoleOnEveryScreenSheetAndThePanel) {
  ShellDesktop desktop;
  AccessibilityBus accessibility;
  // A month of sessions, so the charts have days to describe; the onboarding not yet seen.
  {
    SystemClock clock;
    std::filesystem::create_directories(desktop.folders.database().parent_path());
    BucketStore store(desktop.folders.database().string(), clock);
    ASSERT_GT(generated::storeRecentMonth(store, clock.now(), systemLocaleContext()), 20u);
  }
  RunningShell shell;

  // The onboarding: a modal dialog over the home screen, whose controls leave the tree.
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "onboardingContinueButton"); }),
                        "onboardingContinueButton"));
  const Json onboarding = treeUntil([](const Json& tree) {
    const Json* main = mainWindowNode(tree, "Home");
    return main && find(*main, "dialog");
  });
  ASSERT_TRUE(onboarding.is_object()) << "the program never reached the accessibility bus";
  EXPECT_EQ(onboarding["role"], "application");
  const Json* underOnboarding = mainWindowNode(onboarding, "Home");
  ASSERT_NE(underOnboarding, nullptr) << writeJson(onboarding);
  expectModalSheet(*underOnboarding, "Got it", "Customize\u2026");
  EXPECT_EQ(unnamedObjects(*underOnboarding), std::vector<std::string>{});
  ASSERT_EQ(hook({"click", "sheet/onboardingContinueButton"}).exitStatus, 0);

  // Each destination: everything named, the destinations a list with the shown one selected,
  // and the screen's own roles.
  struct Screen {
    const char* row;
    const char* title;
    std::vector<std::pair<std::string, std::string>> roles;  // role, name
  };
  const std::vector<Screen> screens{
      {"sidebar.home", "Home", {{"push button", "Customize\u2026"}, {"radio button", "Choose Mixed Study"}}},
      {"sidebar.sessions", "Sessions", {}},
      {"sidebar.challenges", "Challenges", {{"text", "Join Private Link"}}},
      {"sidebar.analytics", "Analytics", {{"chart", "Focus Trend"}, {"chart", "Breakdown"}}},
      {"sidebar.rules", "Rules", {}},
      {"sidebar.privacy", "Privacy", {}},
      {"sidebar.settings",
       "Settings",
       {{"radio button", "Permissive"},
        {"radio button", "Strict"},
        {"check box", "Launch at login and auto-start a session"},
        {"push button", "Sessions CSV"}}},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.title);
    ASSERT_EQ(hook({"click", screen.row}).exitStatus, 0);
    const bool analytics = std::string(screen.title) == "Analytics";
    // In the first minutes of a day the month's last session ended yesterday, and today's
    // breakdown has no time to describe: the day before has.
    const auto nothingToday = [](const Json& main) {
      return chartDescription(main, "Breakdown").find("no time charted") != std::string::npos;
    };
    const auto shown = [&](const Json& now, bool orNothingToday) {
      const Json* main = mainWindowNode(now, screen.title);
      if (!main) return false;
      for (const auto& [role, name] : screen.roles)
        if (!contains(*main, role, name)) return false;
      return !analytics || chartsDescribed(*main) || (orNothingToday && nothingToday(*main));
    };
    Json tree = treeUntil([&](const Json& now) { return shown(now, true); });
    if (analytics && mainWindowNode(tree, screen.title) && nothingToday(*mainWindowNode(tree, screen.title))) {
      ASSERT_EQ(hook({"click", "analyticsPrevious"}).exitStatus, 0);
      tree = treeUntil([&](const Json& now) { return shown(now, false); });
    }
    const Json* main = mainWindowNode(tree, screen.title);
    ASSERT_NE(main, nullptr) << writeJson(tree);
    EXPECT_EQ(unnamedObjects(*main), std::vector<std::string>{});
    EXPECT_LE(focusedObjects(*main).size(), 1u) << writeJson(focusedObjects(*main));
    EXPECT_EQ(fieldsDescribedByTheirExample(*main), std::vector<std::string>{});
    if (std::string(screen.title) == "Challenges" || std::string(screen.title) == "Rules") {
      EXPECT_FALSE(fieldHints().empty());
    }
    expectDestinationList(*main, screen.title);
    for (const auto& [role, name] : screen.roles) EXPECT_TRUE(contains(*main, role, name)) << role << " " << name;
    if (std::string(screen.title) == "Home") {
      EXPECT_EQ(checkedModes(*main), std::vector<std::string>{});
      // The browser card is one button, named by its cue; the cue is not read again as a text.
      EXPECT_EQ(named(*main, "Open Browser Setup"), std::vector<std::string>{"push button"});
    }
    if (std::string(screen.title) == "Rules") {
      // The editor's pickers are read by their labels, as a form's fields are, each with the
      // chosen option as its text; their closed lists are nowhere in the tree.
      std::set<std::string> labels;
      std::set<std::string> names;
      for (const Json* picker : all(*main, "combo box")) {
        for (const Json& label : (*picker)["labelledBy"]) labels.insert(label.get<std::string>());
        const std::string name = (*picker)["name"].get<std::string>();
        names.insert(name);
        ASSERT_TRUE((*picker)["text"].is_string()) << name;
        EXPECT_FALSE((*picker)["text"].get<std::string>().empty()) << name;
        EXPECT_NE((*picker)["text"], name);
        EXPECT_EQ((*picker)["children"].size(), 0u) << name;
      }
      EXPECT_EQ(labels, (std::set<std::string>{"Rule Type", "How It Matches", "Classification"}));
      EXPECT_EQ(names, labels);
      const Json dump = dumpUI();
      EXPECT_EQ((*find(*main, "combo box", std::string("Rule Type")))["text"], mainText(dump, "ruleKindPicker"));
    }
    if (analytics) {
      // The charts describe each day's values.
      EXPECT_TRUE(chartsDescribed(*main)) << writeJson(*main);
    }
  }

  // The session-start prompt: a modal dialog over the home screen.
  ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "startCustomizeButton"); }),
                        "startCustomizeButton"));
  ASSERT_EQ(hook({"click", "startCustomizeButton"}).exitStatus, 0);
  const Json prompt = treeUntil([](const Json& tree) {
    const Json* main = mainWindowNode(tree, "Home");
    const Json* goal = main ? find(*main, "text", std::string("Session Goal")) : nullptr;
    return main && find(*main, "dialog") && goal && holds((*goal)["states"], "focused");
  });
  const Json* underPrompt = mainWindowNode(prompt, "Home");
  ASSERT_NE(underPrompt, nullptr) << writeJson(prompt);
  expectModalSheet(*underPrompt, "Start Session", "Customize\u2026");
  EXPECT_EQ(unnamedObjects(*underPrompt), std::vector<std::string>{});
  // The goal field has the keyboard, and only it: not the dialog around it too.
  EXPECT_EQ(focusedObjects(*underPrompt), std::vector<std::string>{"text Session Goal"});
  EXPECT_EQ(fieldsDescribedByTheirExample(*underPrompt), std::vector<std::string>{});
  EXPECT_TRUE(fieldHints().contains("Study"));
  // The prompt's mode cards: the one it starts with, and only it, is checked.
  EXPECT_EQ(checkedModes(*find(*underPrompt, "dialog")).size(), 1u);
  // The test hook reaches what a user can: the sheet in front, not what it covers.
  const ProcessResult covered = hook({"click", "startCustomizeButton"});
  EXPECT_EQ(covered.exitStatus, 1);
  EXPECT_NE(covered.output.find("covered by a sheet"), std::string::npos) << covered.output;
  EXPECT_EQ(hook({"click", "mainWindow/startCustomizeButton"}).exitStatus, 1);
  EXPECT_EQ(hook({"click", "sheet/startCustomizeButton"}).exitStatus, 1);
  EXPECT_EQ(hook({"type", "sheet/sessionStartGoalField", "Essay"}).exitStatus, 0);
  EXPECT_EQ(mainText(dumpUntil([](const Json& dump) { return mainText(dump, "sessionStartGoalField") == "Essay"; }),
                     "sessionStartGoalField"),
            "Essay");
  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  const Json closed = treeUntil([](const Json& tree) {
    const Json* main = mainWindowNode(tree, "Home");
    return main && !find(*main, "dialog") && contains(*main, "push button", "Customize\u2026");
  });
  ASSERT_NE(mainWindowNode(closed, "Home"), nullptr);
  EXPECT_TRUE(contains(*mainWindowNode(closed, "Home"), "push button", "Customize\u2026"));

  // The tray's panel, opened as a click on the icon does: one of the application's windows.
  ASSERT_EQ(hook({"click-tray"}).exitStatus, 0);
  const Json panel = treeUntil([](const Json& tree) { return mainWindowNode(tree, "Lanternmoss Status"); });
  const Json* panelWindow = mainWindowNode(panel, "Lanternmoss Status");
  ASSERT_NE(panelWindow, nullptr) << writeJson(panel);
  EXPECT_EQ((*panelWindow)["role"], "frame");
  EXPECT_TRUE(contains(*panelWindow, "push button", "Start Session")) << writeJson(*panelWindow);
  // The keyboard starts at the panel's first control.
  EXPECT_TRUE(holds((*find(*panelWindow, "push button", std::string("Start Session")))["states"], "focused"))
      << writeJson(*panelWindow);
  EXPECT_EQ(dumpUI()["focus"], "panelStart");
  EXPECT_TRUE(contains(*panelWindow, "push button", "Open Lanternmoss")) << writeJson(*panelWindow);
  EXPECT_EQ(unnamedObjects(*panelWindow), std::vector<std::string>{});
  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  EXPECT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "statusPanel") == nullptr; }), "statusPanel"),
            nullptr);

  // The main window closed as its close button does, and back as a second start brings it.
  ASSERT_EQ(hook({"close-window"}).exitStatus, 0);
  EXPECT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "mainWindow") == nullptr; }), "mainWindow"),
            nullptr);
  ASSERT_EQ(hook({"show-window"}).exitStatus, 0);
  EXPECT_NE(window(dumpUntil([](const Json& dump) { return window(dump, "mainWindow") != nullptr; }), "mainWindow"),
            nullptr);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

// The tray panel's classification buttons tell which classification the source in front has
// saved: checked once chosen, and so when the panel opens again; the line that says so confirms.
TEST(AccessibilityEndToEnd, ThePanelTellsTheSavedClassificationOfTheSourceInFrontAsChecked) {
  ShellDesktop desktop;
  AccessibilityBus accessibility;
  seedFinishedProfile(desktop);
  const TestWindow editor(desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  RunningShell shell;
  ASSERT_NO_FATAL_FAILURE(startSessionThroughHomesPrompt());
  const auto status = [&] {
    const Json rows = sqlite3ToolRows(desktop.folders.database(), "SELECT status FROM focus_sessions");
    return rows.empty() ? std::string() : rows.at(0).at("status").get<std::string>();
  };
  for (int tries = 0; tries < 200 && status() != "running"; ++tries) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(status(), "running");

  // The editor in front, the panel opened over it; a popup closes when another window takes the
  // focus meanwhile, and is opened again as a user would.
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor.id()}).exitStatus, 0);
  const auto offersEditor = [](const Json& dump) {
    return widget(dump, "statusPanel", "panelClassify.productive") &&
           textOf(dump, "statusPanel", "heroSourceText").find("Editor") != std::string::npos;
  };
  const auto openPanel = [&] {
    Json dump;
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (window(dumpUI(), "statusPanel")) {
        ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
        dumpUntil([](const Json& now) { return window(now, "statusPanel") == nullptr; });
      }
      ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor.id()}).exitStatus, 0);
      ASSERT_EQ(hook({"click-tray"}).exitStatus, 0);
      dump = dumpUntil(offersEditor, 8s);
      if (dump.is_object() && offersEditor(dump)) return;
    }
    FAIL() << "the panel never offered the editor: " << writeJson(dump);
  };
  // The classification buttons in the panel's tree that are checked.
  const auto checkedClassifications = [](const Json& tree) {
    std::vector<std::string> checked;
    const Json* panel = mainWindowNode(tree, "Lanternmoss Status");
    if (!panel) return std::vector<std::string>{"no panel"};
    for (const char* title : {"Productive", "Neutral", "Distracting"}) {
      const Json* button = find(*panel, "push button", std::string(title));
      if (!button) return std::vector<std::string>{std::string("no ") + title};
      if (holds((*button)["states"], "checked")) checked.push_back(title);
    }
    return checked;
  };
  ASSERT_NO_FATAL_FAILURE(openPanel());
  EXPECT_EQ(checkedClassifications(treeUntil(
                [&](const Json& tree) { return checkedClassifications(tree) == std::vector<std::string>{}; })),
            std::vector<std::string>{});

  ASSERT_EQ(hook({"click", "panelClassify.productive"}).exitStatus, 0);
  const auto stored = [&] {
    return sqlite3ToolRows(
        desktop.folders.database(),
        "SELECT classification FROM rules WHERE match_value = 'x11.editor' AND match_type = 'exact'");
  };
  for (int tries = 0; tries < 200 && stored().empty(); ++tries) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(stored(), Json::parse(R"([{"classification":"productive"}])"));
  const std::vector<std::string> productive{"Productive"};
  EXPECT_EQ(
      checkedClassifications(treeUntil([&](const Json& tree) { return checkedClassifications(tree) == productive; })),
      productive);
  // The line that says so is a confirmation, drawn with a checkmark, not a warning's triangle.
  EXPECT_EQ(textOf(dumpUI(), "statusPanel", "warningBannerText"), "Marked Editor as Productive.");

  // Closed and opened again: the saved choice is what it shows and tells.
  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  EXPECT_EQ(window(dumpUntil([](const Json& dump) { return window(dump, "statusPanel") == nullptr; }), "statusPanel"),
            nullptr);
  ASSERT_NO_FATAL_FAILURE(openPanel());
  EXPECT_EQ(
      checkedClassifications(treeUntil([&](const Json& tree) { return checkedClassifications(tree) == productive; })),
      productive);

  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0) << shell.process->output();
}

// A screen reader of the desktop's own: Orca on the test's accessibility bus, its preferences in
// a folder of the test's own, without a speech server: what it says goes to its debug log, which
// the test reads. Stopped by its process id.
class ScreenReader {
 public:
  ScreenReader() {
    std::ofstream(folder_.path() / "user-settings.conf")
        << R"({"general": {"speechServerFactory": null, "enableTutorialMessages": false},
              "profiles": {"default": {"profile": ["Default", "default"], "speechServerFactory": null}},
              "pronunciations": {}, "keybindings": {}})";
    // Orca before 51 buffers its log; the test reads each utterance as it is made.
    std::ofstream(folder_.path() / "orca-customizations.py")
        << "import orca.debug\n"
           "if orca.debug.debugFile is not None:\n"
           "    orca.debug.debugFile = open(orca.debug.debugFile.name, 'a', buffering=1)\n";
    // Orca looks for other Orcas of the same user with pgrep, machine-wide: it refuses to start
    // beside one, and --replace kills them, those of test runs alongside included. Its own pgrep
    // here finds none, so each run's reader starts at once and leaves the others be.
    const std::filesystem::path tools = folder_.path() / "tools";
    std::filesystem::create_directories(tools);
    std::ofstream(tools / "pgrep") << "#!/bin/sh\nexit 1\n";
    std::filesystem::permissions(tools / "pgrep", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The reader waits less than a second for the program's answers by default. A sanitized build
    // on a loaded machine can take longer, and the reader then takes the program's objects for gone
    // and drops their events: the focus it should follow, the line it should say. Its script is run
    // with a wait of three seconds set first, the same way on every release. Not longer: a question
    // about a control the program has since removed may go unanswered, and the reader waits that
    // long for each.
    static constexpr const char* kPatientReader =
        "import gi, runpy, sys\n"
        "gi.require_version('Atspi', '2.0')\n"
        "from gi.repository import Atspi\n"
        "Atspi.set_timeout(3000, 60000)\n"
        "sys.argv = ['/usr/bin/orca'] + sys.argv[1:]\n"
        "runpy.run_path('/usr/bin/orca', run_name='__main__')\n";
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-c", kPatientReader, "-u", folder_.path().string(),
                                 "--debug-file", log().string()},
        ChildProcess::Options{.environment = {{"PATH", tools.string() + ":" + (path ? path : "/usr/bin:/bin")}},
                              .errorOutput = ChildProcess::ErrorOutput::discard});
    for (int tries = 0; tries < 600; ++tries) {
      for (const std::string& line : spoken())
        if (line == "Screen reader on") return;
      std::this_thread::sleep_for(100ms);
    }
    throw std::runtime_error("Orca did not start");
  }

  // What Orca has said, one utterance a line, in order. Its releases differ in whether an
  // utterance ends with a full stop (43 says "Home frame.", 47 "Home frame"): it is left off.
  std::vector<std::string> spoken() const {
    std::vector<std::string> lines;
    std::istringstream text(fileBytes(log()));
    static constexpr std::string_view kMark = "SPEECH OUTPUT: '";
    for (std::string line; std::getline(text, line);) {
      const auto at = line.find(kMark);
      if (at == std::string::npos) continue;
      const auto start = at + kMark.size();
      // The utterance ends at its closing quote, before the voice's settings ({...} or [{...}]).
      std::size_t end = std::string::npos;
      for (const char* closing : {"'{", "'[", "' {", "' ["}) end = std::min(end, line.find(closing, start));
      if (end == std::string::npos) end = line.find_last_of('\'');
      if (end == std::string::npos || end < start) continue;
      std::string utterance = line.substr(start, end - start);
      if (utterance.ends_with('.')) utterance.pop_back();
      lines.push_back(std::move(utterance));
    }
    return lines;
  }

  // Waits until Orca has said `what` after its first `from` utterances; where it said it, or none.
  std::optional<std::size_t> waitFor(const std::function<bool(const std::vector<std::string>&, std::size_t)>& said,
                                     std::size_t from = 0, std::chrono::seconds patience = 60s) const {
    // By the clock: reading the log takes longer as it grows (it holds every event the reader
    // took), so a count of tries would wait far longer than meant.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
      const std::vector<std::string> lines = spoken();
      for (std::size_t i = from; i < lines.size(); ++i)
        if (said(lines, i)) return i;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

 private:
  std::filesystem::path log() const { return folder_.path() / "orca.log"; }

  TemporaryFolder folder_;
  std::unique_ptr<ChildProcess> process_;
};

// The control with the keyboard shows it: the ring around it, or, for the controls that draw
// their own (a field's and a picker's accent edge, the rule list's ringed row), itself. Empty when
// it does; else the control's name and class.
std::string unmarkedFocus(const Json& dump) {
  if (!dump.is_object() || !dump["focus"].is_string()) return "";
  const std::string focus = dump["focus"].get<std::string>();
  if (dump["focusRing"] == focus) return "";
  for (const Json& shown : dump["windows"])
    for (const Json& entry : shown["widgets"]) {
      if (entry["focused"] != true) continue;
      const std::string kind = entry["class"].get<std::string>();
      if (kind == "lanternmoss::TextField" || kind == "lanternmoss::FormPicker" || kind == "QListWidget") return "";
      return focus + " (" + kind + ")";
    }
  return "";
}

// How long a key that moves the focus is given to move it. No key is lost, but a loaded machine
// may take seconds: a key pressed again before the focus has moved would carry the keyboard past
// the control the test stops at, and the next key would act on another.
constexpr std::chrono::seconds kKeyPatience{20};

// Keys pressed on the desktop as a keyboard-only user presses them.
class Keyboard {
 public:
  explicit Keyboard(const ShellDesktop& desktop) : desktop_(desktop) {}

  void press(const std::string& key) const {
    ASSERT_EQ(desktop_.display.run({"xdotool", "key", "--clearmodifiers", key}).exitStatus, 0);
  }

  // Presses `key` where the keyboard was at `before`; the interface once the focus has moved.
  Json pressAndFollow(const std::string& key, const Json& before) const {
    press(key);
    return dumpUntil([&](const Json& now) { return now["focus"] != before; }, kKeyPatience);
  }

  void type(const std::string& text) const {
    ASSERT_EQ(desktop_.display.run({"xdotool", "type", "--clearmodifiers", text}).exitStatus, 0);
  }

  // Presses `key` until the control of that name has the focus (at most `most` times); the
  // interface as it is then.
  Json pressUntilFocused(const std::string& key, const std::string& name, int most = 80) const {
    Json dump = dumpUI();
    for (int presses = 0; presses <= most; ++presses) {
      if (dump.is_object() && dump["focus"] == name) return dump;
      const Json before = dump.is_object() ? dump["focus"] : Json();
      dump = pressAndFollow(key, before);
      EXPECT_EQ(unmarkedFocus(dump), "") << "the keyboard's stop shows no ring";
    }
    ADD_FAILURE() << "the keyboard never reached " << name << "; last at " << writeJson(dump["focus"]);
    return dump;
  }

 private:
  const ShellDesktop& desktop_;
};

// The window manager brings the window of that title forward and gives it the keyboard. Orca reads
// the focus only in the window it holds for the active one, which a destination's new title or a
// popup may have changed.
void bringForward(const ShellDesktop& desktop, const std::string& title) {
  ASSERT_EQ(desktop.display
                .run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$", "windowactivate",
                      "--sync"})
                .exitStatus,
            0);
}

TEST(KeyboardEndToEnd, EveryDestinationASessionASheetAndASettingWithKeysAlone) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell;
  const Keyboard keys(desktop);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  // The window manager gives the new window the keyboard, as a desktop does.
  ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Home"));

  // The destinations: Tab into their list, the arrows along it; each one's screen comes up.
  keys.pressUntilFocused("Tab", "sidebar.home");
  for (const char* title : {"Sessions", "Challenges", "Analytics", "Rules", "Privacy", "Settings"}) {
    keys.press("Down");
    EXPECT_TRUE(hasTitle(dumpUntil([&](const Json& dump) { return hasTitle(dump, title); }), title)) << title;
  }
  // The ring shows where the keyboard is.
  EXPECT_EQ(dumpUI()["focusRing"], "sidebar.settings");

  // Every stop of every destination shows the keyboard arriving: Tab once round each screen.
  for (const char* row : {"sidebar.home", "sidebar.sessions", "sidebar.challenges", "sidebar.analytics",
                          "sidebar.rules", "sidebar.privacy", "sidebar.settings"}) {
    SCOPED_TRACE(row);
    ASSERT_EQ(hook({"click", row}).exitStatus, 0);
    keys.pressUntilFocused("Tab", row);
    Json dump = dumpUI();
    for (int presses = 0; presses < 150; ++presses) {
      const Json before = dump["focus"];
      dump = keys.pressAndFollow("Tab", before);
      EXPECT_EQ(unmarkedFocus(dump), "");
      if (dump["focus"] == row) break;
    }
    EXPECT_EQ(dump["focus"], row) << "Tab did not come round the screen";
  }

  // A setting: the scoring's picker is one stop, at its selected segment; an arrow moves to
  // "Permissive" and chooses it.
  keys.pressUntilFocused("Tab", "scoringMode.strict");
  keys.press("Tab");
  EXPECT_NE(dumpUntil([](const Json& dump) { return dump["focus"] != "scoringMode.strict"; })["focus"],
            "scoringMode.permissive");
  keys.pressUntilFocused("shift+Tab", "scoringMode.strict", 2);
  keys.press("Left");
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "scoringMode.permissive"; })["focus"],
            "scoringMode.permissive");
  const auto scoring = [&] {
    const Json rows = sqlite3ToolRows(desktop.folders.database(),
                                      "SELECT value_json FROM app_settings WHERE key = 'focus_scoring_mode';");
    return rows.empty() ? std::string() : rows.at(0).at("value_json").get<std::string>();
  };
  for (int tries = 0; tries < 200 && scoring() != "permissive"; ++tries) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(scoring(), "permissive");

  // A rule: typed into the editor and saved with Space; the keyboard stays in the editor, at
  // the start of the next rule.
  keys.pressUntilFocused("shift+Tab", "sidebar.settings");
  keys.pressUntilFocused("Up", "sidebar.rules", 3);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Rules"); }), "Rules"));
  keys.pressUntilFocused("Tab", "ruleValueField");
  keys.type("focus.example");
  keys.pressUntilFocused("Tab", "ruleSave");
  keys.press("space");
  const auto savedRules = [&] {
    return sqlite3ToolRows(desktop.folders.database(), "SELECT id FROM rules WHERE match_value = 'focus.example';")
        .size();
  };
  for (int tries = 0; tries < 200 && savedRules() == 0; ++tries) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(savedRules(), 1u);
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "ruleKindPicker"; })["focus"], "ruleKindPicker");

  // Home again: Shift+Tab back to the list, the arrow up to its top.
  keys.pressUntilFocused("shift+Tab", "sidebar.rules");
  keys.pressUntilFocused("Up", "sidebar.home", 6);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));

  // A mode's explainer from its "?": closed, the keyboard is back on that "?"; gone on with the
  // mode ("Use …", Return), it is on the mode's card, now chosen.
  keys.pressUntilFocused("Tab", "sessionModeInfo.camera_less");
  for (const auto& [key, focus] :
       {std::pair{"Escape", "sessionModeInfo.camera_less"}, std::pair{"Return", "sessionModeCard.camera_less"}}) {
    SCOPED_TRACE(key);
    keys.press("space");
    ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "explainerContinue"); }),
                          "explainerContinue"));
    keys.press(key);
    const Json closed = dumpUntil([&](const Json& dump) { return !mainShows(dump, "explainerContinue"); });
    EXPECT_FALSE(mainShows(closed, "explainerContinue"));
    EXPECT_EQ(dumpUntil([&](const Json& dump) { return dump["focus"] == focus; })["focus"], focus);
  }

  // A sheet: the prompt opens from the chosen mode's "Customize…", keeps the keyboard while Tab
  // goes round it, and Escape gives the keyboard back to "Customize…".
  keys.pressUntilFocused("Tab", "selectedStartModeCustomize");
  keys.press("space");
  const Json prompt = dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); });
  ASSERT_TRUE(mainShows(prompt, "sessionStartConfirm")) << writeJson(prompt);
  // It opens at its goal; its Close, at the top, is the stop before it, first of the sheet.
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "sessionStartGoalField"; })["focus"],
            "sessionStartGoalField");
  keys.press("shift+Tab");
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "sessionStartCloseGlyph"; })["focus"],
            "sessionStartCloseGlyph");
  keys.press("Tab");
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "sessionStartGoalField"; })["focus"],
            "sessionStartGoalField");
  std::set<std::string> visited;
  for (int presses = 0; presses < 40; ++presses) {
    keys.press("Tab");
    const Json now = dumpUI();
    const std::string focus = now["focus"].is_string() ? now["focus"].get<std::string>() : "";
    visited.insert(focus);
    EXPECT_FALSE(focus.starts_with("sidebar.") || focus.starts_with("home") || focus == "selectedStartModeCustomize")
        << "Tab left the sheet for " << focus;
    EXPECT_EQ(unmarkedFocus(now), "");
  }
  EXPECT_TRUE(visited.contains("sessionStartConfirm"));
  EXPECT_TRUE(visited.contains("sessionStartCancel"));
  keys.press("Escape");
  const Json back = dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionStartConfirm"); });
  EXPECT_FALSE(mainShows(back, "sessionStartConfirm"));
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "selectedStartModeCustomize"; })["focus"],
            "selectedStartModeCustomize");

  // A session: the prompt again, Return starts; Tab to Stop and Space ends it.
  keys.press("space");
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); }),
                        "sessionStartConfirm"));
  keys.press("Return");
  // The start card that opened the prompt has gone: the keyboard is at the session's controls.
  EXPECT_EQ(dumpUntil([](const Json& dump) { return dump["focus"] == "homePause"; })["focus"], "homePause");
  const auto status = [&] {
    const Json rows = sqlite3ToolRows(desktop.folders.database(), "SELECT status FROM focus_sessions");
    return rows.empty() ? std::string() : rows.at(0).at("status").get<std::string>();
  };
  for (int tries = 0; tries < 200 && status() != "running"; ++tries) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(status(), "running");
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "homeStop"); }), "homeStop"));
  desktop.nudgePointer();
  keys.pressUntilFocused("Tab", "homeStop");
  keys.press("space");
  for (int tries = 0; tries < 200 && status() != "stopped"; ++tries) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status(), "stopped");

  keys.press("ctrl+q");
  EXPECT_EQ(shell.process->wait(), 0);
}

// In a camera mode the session's layout changes under the keyboard (the steady layout while
// focused, the full one while paused) and the panel's buttons are made anew: Start, Pause and
// Resume pressed with Space leave the keyboard on the session's next button, in the main window
// and in the tray panel.
TEST(KeyboardEndToEnd, StartPauseAndResumeKeepTheKeyboardInACameraMode) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell;
  const Keyboard keys(desktop);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Home"));
  // Mixed Study, whose first choice shows its explainer; "Use Mixed Study" goes on with it.
  ASSERT_EQ(hook({"click", "sessionModeCard.mixed_study"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "explainerContinue"); }), "explainerContinue"));
  ASSERT_EQ(hook({"click", "explainerContinue"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "explainerContinue"); }),
                         "explainerContinue"));

  const auto session = [&] {
    const Json rows = sqlite3ToolRows(desktop.folders.database(), "SELECT status, session_mode FROM focus_sessions");
    return rows.empty()
               ? std::string()
               : rows.at(0).at("status").get<std::string>() + " " + rows.at(0).at("session_mode").get<std::string>();
  };
  const auto sessionBecomes = [&](const std::string& wanted) {
    for (int tries = 0; tries < 200 && session() != wanted; ++tries) std::this_thread::sleep_for(50ms);
    return session();
  };
  const auto keyboardGoesTo = [](const std::string& name) {
    const Json dump = dumpUntil([&](const Json& now) { return now["focus"] == name; });
    EXPECT_EQ(unmarkedFocus(dump), "");
    return dump["focus"].is_string() ? dump["focus"].get<std::string>() : std::string("<nothing>");
  };

  keys.pressUntilFocused("Tab", "homeStartSessionButton");
  keys.press("space");
  EXPECT_EQ(sessionBecomes("running mixed_study"), "running mixed_study");
  EXPECT_EQ(keyboardGoesTo("homePause"), "homePause");
  struct Step {
    const char* status;
    const char* keeps;
  };
  for (const Step& step : {Step{"paused", "homeResume"}, Step{"running", "homePause"}}) {
    SCOPED_TRACE(step.keeps);
    desktop.nudgePointer();
    keys.press("space");
    EXPECT_EQ(sessionBecomes(std::string(step.status) + " mixed_study"), std::string(step.status) + " mixed_study");
    EXPECT_EQ(keyboardGoesTo(step.keeps), step.keeps);
  }
  // Tab goes on from there, not from the window's start.
  keys.press("Tab");
  EXPECT_EQ(keyboardGoesTo("homeStop"), "homeStop");

  // The tray panel, from its Pause.
  ASSERT_EQ(hook({"show-panel"}).exitStatus, 0);
  ASSERT_NE(window(dumpUntil([](const Json& dump) { return window(dump, "statusPanel") != nullptr; }), "statusPanel"),
            nullptr);
  keys.pressUntilFocused("Tab", "panelPause", 12);
  for (const Step& step : {Step{"paused", "panelResume"}, Step{"running", "panelPause"}}) {
    SCOPED_TRACE(step.keeps);
    desktop.nudgePointer();
    keys.press("space");
    EXPECT_EQ(sessionBecomes(std::string(step.status) + " mixed_study"), std::string(step.status) + " mixed_study");
    EXPECT_EQ(keyboardGoesTo(step.keeps), step.keeps);
  }

  keys.press("Escape");
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

// A keyboard-only user classifies the application they were using from our own window: with
// Lanternmoss in front, Home's "Current Source" card and the tray panel opened from the keyboard
// still name the editor the user came from, and their buttons, reached with Tab and pressed with
// Space, save the editor's rule, never one for Lanternmoss itself.
TEST(KeyboardEndToEnd, OurWindowAndThePanelClassifyTheApplicationTheUserCameFrom) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  const TestWindow editor(desktop.display, {"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
  RunningShell shell;
  const Keyboard keys(desktop);
  ASSERT_NO_FATAL_FAILURE(startSessionThroughHomesPrompt());
  const auto lastApplication = [&] {
    const Json rows = sqlite3ToolRows(desktop.folders.database(),
                                      "SELECT json_extract(payload_json, '$.bundleID') AS app FROM bucket_events "
                                      "WHERE bucket_id = 'raw.frontmost_app' ORDER BY id DESC LIMIT 1;");
    return rows.empty() || !rows.at(0).at("app").is_string() ? std::string() : rows.at(0).at("app").get<std::string>();
  };
  const auto applicationBecomes = [&](const std::string& wanted) {
    for (int tries = 0; tries < 400 && lastApplication() != wanted; ++tries) std::this_thread::sleep_for(50ms);
    return lastApplication();
  };
  const auto rule = [&](const std::string& matchValue) {
    const Json rows = sqlite3ToolRows(desktop.folders.database(),
                                      "SELECT classification FROM rules WHERE match_value = '" + matchValue + "';");
    return rows.empty() ? std::string() : rows.at(0).at("classification").get<std::string>();
  };
  const auto ruleBecomes = [&](const std::string& matchValue, const std::string& wanted) {
    for (int tries = 0; tries < 200 && rule(matchValue) != wanted; ++tries) std::this_thread::sleep_for(50ms);
    return rule(matchValue);
  };
  const std::string own(kOwnApplicationBundleID);
  const std::string ownRuleBefore = rule(own);

  // The user works in the editor, then comes to Lanternmoss, which the session records in front.
  ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor.id()}).exitStatus, 0);
  ASSERT_EQ(applicationBecomes("x11.editor"), "x11.editor");
  ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Home"));
  ASSERT_EQ(applicationBecomes(own), own);

  // Home's card stays, naming the editor; Tab reaches its "Productive" and Space marks the editor.
  const auto namesEditor = [](const Json& dump) {
    return mainText(dump, "currentActivityLine", "accessibleName").find("Editor") != std::string::npos &&
           mainShows(dump, "liveSource.classify.productive");
  };
  const Json home = dumpUntil(namesEditor);
  ASSERT_TRUE(namesEditor(home)) << writeJson(home);
  EXPECT_EQ(mainText(home, "currentActivityLine", "accessibleName"), "Editor \u00b7 notes.txt");
  desktop.nudgePointer();
  keys.pressUntilFocused("Tab", "liveSource.classify.productive");
  keys.press("space");
  EXPECT_EQ(ruleBecomes("x11.editor", "productive"), "productive");
  // Still Lanternmoss in front, and still the editor offered.
  EXPECT_EQ(lastApplication(), own);
  EXPECT_TRUE(namesEditor(dumpUI()));

  // The tray panel opened from the keyboard: its buttons name the editor too.
  ASSERT_EQ(hook({"show-panel"}).exitStatus, 0);
  const auto panelOffersEditor = [](const Json& dump) {
    return widget(dump, "statusPanel", "panelClassify.distracting") &&
           textOf(dump, "statusPanel", "menuBarClassificationBar", "accessibleName") == "Classify Editor";
  };
  const Json panel = dumpUntil(panelOffersEditor);
  ASSERT_TRUE(panelOffersEditor(panel)) << writeJson(panel);
  desktop.nudgePointer();
  keys.pressUntilFocused("Tab", "panelClassify.distracting", 20);
  keys.press("space");
  EXPECT_EQ(ruleBecomes("x11.editor", "distracting"), "distracting");
  // Lanternmoss itself was never classified.
  EXPECT_EQ(rule(own), ownRuleBefore);

  keys.press("Escape");
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

// Orca reads the rule editor's pickers as a user meets them from the keyboard: the label, "combo
// box" and the chosen option when the keyboard arrives, and the new option when an arrow changes
// it.
TEST(ScreenReaderEndToEnd, OrcaSaysAPickersLabelAndOptionAndTheNewOptionWhenAnArrowChangesIt) {
  ShellDesktop desktop;
  AccessibilityBus accessibility;
  seedFinishedProfile(desktop);
  {
    // A few rules of the user's own: the reader keeps up with a short list on a loaded machine.
    SystemClock clock;
    BucketStore store(desktop.folders.database().string(), clock);
    store.replaceAllRules(
        {{"A1", RuleKind::domain, RuleMatchType::exact, "docs.example", RuleClassification::productive, true},
         {"A2", RuleKind::domain, RuleMatchType::suffix, "video.example", RuleClassification::distracting, true}});
  }
  RunningShell shell;
  const Keyboard keys(desktop);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  // The reader runs before the window comes forward, so it follows the window from then on.
  std::optional<ScreenReader> reader;
  reader.emplace();
  const ScreenReader& orca = *reader;
  ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Home"));
  // Orca names the window in front as its frame ("Home frame") or, as Orca 51 may, by the title the
  // desktop shows ("Home — Lanternmoss").
  ASSERT_TRUE(orca.waitFor([](const std::vector<std::string>& lines, std::size_t i) {
                    return lines[i] == "Home frame" || lines[i].starts_with("Home \u2014 ");
                  })
                  .has_value())
      << "Orca said: " << writeJson(Json(orca.spoken()));
  ASSERT_EQ(hook({"click", "sidebar.rules"}).exitStatus, 0);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Rules"); }), "Rules"));
  std::string option;
  std::optional<std::size_t> announced;
  // Brought forward again under its new title: Orca reads focus only in the window it holds for
  // the active one, and a window of the program's that came and went since may have taken that.
  // Orca 43 at times still follows no focus there (it echoes the keys and says nothing else): the
  // window is brought forward and the keyboard taken into the picker again, up to three times.
  for (int attempt = 0; attempt < 3 && !announced; ++attempt) {
    ASSERT_EQ(
        desktop.display
            .run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Rules$", "windowactivate", "--sync"})
            .exitStatus,
        0);
    // Into the picker from the field before it, so that the keyboard arrives there now.
    keys.pressUntilFocused("Tab", "ruleKindPicker");
    keys.pressUntilFocused("shift+Tab", "sidebar.rules", 40);
    const std::size_t before = orca.spoken().size();
    keys.pressUntilFocused("Tab", "ruleKindPicker");
    option = mainText(dumpUI(), "ruleKindPicker");
    ASSERT_FALSE(option.empty());
    announced = orca.waitFor(
        [&](const std::vector<std::string>& lines, std::size_t i) {
          // Orca 51 says the label, role and option in one utterance, earlier releases in two.
          return (lines[i] == "Rule Type combo box" && i + 1 < lines.size() && lines[i + 1] == option) ||
                 lines[i] == "Rule Type combo box " + option;
        },
        before, 30s);
  }
  EXPECT_TRUE(announced.has_value()) << "Orca said: " << writeJson(Json(orca.spoken()));

  // An arrow changes the option; Orca says the new one. On Debian testing an arrow pressed right
  // after the announcement at times never reaches the picker (it takes arrows there, the next
  // one as any): while the option stays, the arrow is pressed again, up to three times.
  const bool last = option == "App Group";
  const std::size_t beforeChange = orca.spoken().size();
  std::string changed = option;
  for (int attempt = 0; attempt < 3 && changed == option; ++attempt) {
    keys.press(last ? "Up" : "Down");
    changed = mainText(dumpUntil([&](const Json& dump) { return mainText(dump, "ruleKindPicker") != option; }, 5s),
                       "ruleKindPicker");
  }
  ASSERT_NE(changed, option);
  EXPECT_TRUE(
      orca.waitFor([&](const std::vector<std::string>& lines,
                       std::size_t i) { return lines[i] == changed || lines[i] == "Rule Type combo box " + changed; },
                   beforeChange)
          .has_value())
      << "Orca said, after " << beforeChange << ": " << writeJson(Json(orca.spoken()));

  // The reader goes first: Qt 6.4 loses the copy of a key it still waits for the reader to answer
  // when the program ends meanwhile, which the leak check would report.
  reader.reset();
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0) << shell.process->output();
}

// The name of the first control the keyboard reaches with Tab whose name starts with `prefix`;
// empty when none does within `most` presses.
std::string tabUntilFocusStartsWith(const Keyboard& keys, const std::string& prefix, int most = 80) {
  Json dump = dumpUI();
  for (int presses = 0; presses <= most; ++presses) {
    if (dump.is_object() && dump["focus"].is_string() && dump["focus"].get<std::string>().starts_with(prefix))
      return dump["focus"].get<std::string>();
    const Json before = dump.is_object() ? dump["focus"] : Json();
    dump = keys.pressAndFollow("Tab", before);
  }
  return "";
}

// Whether Orca said a button of that name (any button, for none). Orca before 48 calls the role
// "push button", later releases "button".
bool saidButton(const std::string& text, const std::string& name = "") {
  return text.find(name + " push button") != std::string::npos || text.find(name + " button") != std::string::npos;
}

// How many times `part` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Orca says what a keyboard user meets and what their action changed: a segmented picker with its
// label, a session's detail when it opens (its state tiles each with the state's name), a rule
// saved from a session's sources or the tray panel, and the start prompt with each sentence once.
TEST(ScreenReaderEndToEnd, OrcaSaysWhatTheKeyboardReachesAndWhatAnActionChanged) {
  ShellDesktop desktop;
  AccessibilityBus accessibility;
  seedFinishedProfile(desktop);
  {
    // A month of sessions with their sources.
    SystemClock clock;
    BucketStore store(desktop.folders.database().string(), clock);
    ASSERT_GT(generated::storeRecentMonth(store, clock.now(), systemLocaleContext()), 20u);
  }
  RunningShell shell;
  const Keyboard keys(desktop);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  std::optional<ScreenReader> reader;
  reader.emplace();
  const ScreenReader& orca = *reader;
  ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Home"));
  ASSERT_TRUE(orca.waitFor([](const std::vector<std::string>& lines, std::size_t i) {
                    return lines[i] == "Home frame" || lines[i].starts_with("Home \u2014 ");
                  })
                  .has_value())
      << "Orca said: " << writeJson(Json(orca.spoken()));
  std::optional<TestWindow> editor;

  // What Orca said from `from` up to and including line `i`, as one text.
  const auto saidSince = [](const std::vector<std::string>& lines, std::size_t from, std::size_t i) {
    std::string text;
    for (std::size_t line = from; line <= i && line < lines.size(); ++line) text += lines[line] + "\n";
    return text;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    // Whether what Orca said since the action holds what it should, once it has said all of it.
    std::function<bool(const std::string&)> said;
    // What must not be among it.
    std::function<std::string(const std::string&)> fault = [](const std::string&) { return std::string(); };
    // Where Orca 43 at times follows no focus (it echoes the keys and says nothing else): the
    // keyboard taken there again, up to twice more.
    std::function<void()> again = nullptr;
  };
  const std::vector<Case> cases{
      {"a segmented picker is read with its label",
       [&] {
         ASSERT_EQ(hook({"click", "sidebar.settings"}).exitStatus, 0);
         ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Settings"); }), "Settings"));
         ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Settings"));
         keys.pressUntilFocused("Tab", "sidebar.settings");
         keys.pressUntilFocused("Tab", "scoringMode.strict");
       },
       [](const std::string& text) {
         const auto label = text.find("Scoring Mode");
         return label != std::string::npos && text.find("Strict", label) != std::string::npos;
       },
       [](const std::string&) { return std::string(); },
       [&] {
         ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Settings"));
         keys.pressUntilFocused("shift+Tab", "sidebar.settings");
         keys.pressUntilFocused("Tab", "scoringMode.strict");
       }},
      // A user hears the row before pressing it.
      {"the keyboard on a session's row",
       [&] {
         ASSERT_EQ(hook({"click", "sidebar.sessions"}).exitStatus, 0);
         ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Sessions"); }), "Sessions"));
         ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Sessions"));
         keys.pressUntilFocused("Tab", "sidebar.sessions");
         ASSERT_FALSE(tabUntilFocusStartsWith(keys, "sessionRow.").empty());
       },
       [](const std::string& text) { return saidButton(text); }, [](const std::string&) { return std::string(); },
       [&] {
         ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Sessions"));
         keys.pressUntilFocused("shift+Tab", "sidebar.sessions");
         ASSERT_FALSE(tabUntilFocusStartsWith(keys, "sessionRow.").empty());
       }},
      {"a session's detail is read as it opens, each state's share with the state",
       [&] {
         keys.press("space");
         ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionDetailShare"); }),
                               "sessionDetailShare"));
       },
       [](const std::string& text) {
         return text.find("Session Detail") != std::string::npos && text.find("dialog") != std::string::npos &&
                text.find("of session") != std::string::npos;
       },
       [](const std::string& text) {
         std::string fault;
         for (const char* state : {"Focused", "Neutral", "Phone", "Digital", "Away", "Unknown"})
           if (text.find(std::string(state) + ", ") == std::string::npos) fault += std::string("no ") + state + "; ";
         if (occurrences(text, " of session") != 6) fault += "a share read apart from its state; ";
         return fault;
       }},
      {"Distracting in the session's sources says the rule it saved",
       [&] {
         ASSERT_FALSE(tabUntilFocusStartsWith(keys, "classify.distracting").empty());
         keys.press("space");
       },
       [](const std::string& text) {
         const auto marked = text.find("Marked ");
         return marked != std::string::npos && text.find(" as Distracting", marked) != std::string::npos;
       }},
      {"the start prompt says its camera-less sentence once",
       [&] {
         keys.press("Escape");
         ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionDetailShare"); }),
                                "sessionDetailShare"));
         ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
         ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
         ASSERT_NO_FATAL_FAILURE(bringForward(desktop, "Home"));
         keys.pressUntilFocused("Tab", "startCustomizeButton");
         keys.press("space");
         ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionStartConfirm"); }),
                               "sessionStartConfirm"));
       },
       // The dialog and then the goal field that has the keyboard.
       [](const std::string& text) {
         const auto dialog = text.find("dialog");
         return dialog != std::string::npos && text.find("Session Goal", dialog) != std::string::npos;
       },
       [](const std::string& text) {
         const std::size_t said = occurrences(text, "app, browser, and idle signals only");
         return said == 1 ? std::string() : "the camera-less sentence " + std::to_string(said) + " times";
       }},
      {"the keyboard on Productive in the tray panel",
       [&] {
         keys.press("Return");
         ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "homeStop"); }), "homeStop"));
         editor.emplace(desktop.display,
                        std::vector<std::string>{"--class", "Editor", "--title", "notes.txt", "--pid", "1201"});
         ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor->id()}).exitStatus, 0);
         ASSERT_EQ(hook({"click-tray"}).exitStatus, 0);
         const Json panel = dumpUntil(
             [](const Json& dump) { return widget(dump, "statusPanel", "panelClassify.productive") != nullptr; });
         ASSERT_NE(widget(panel, "statusPanel", "panelClassify.productive"), nullptr);
         keys.pressUntilFocused("Tab", "panelClassify.productive", 12);
       },
       [](const std::string& text) { return saidButton(text, "Productive"); },
       [](const std::string&) { return std::string(); },
       [&] {
         // Closed, the editor in front again, and opened anew: the reader takes the popup's window.
         keys.press("Escape");
         dumpUntil([](const Json& dump) { return window(dump, "statusPanel") == nullptr; });
         ASSERT_EQ(desktop.display.run({"xdotool", "windowactivate", "--sync", editor->id()}).exitStatus, 0);
         ASSERT_EQ(hook({"click-tray"}).exitStatus, 0);
         const Json panel = dumpUntil(
             [](const Json& dump) { return widget(dump, "statusPanel", "panelClassify.productive") != nullptr; });
         ASSERT_NE(widget(panel, "statusPanel", "panelClassify.productive"), nullptr);
         keys.pressUntilFocused("Tab", "panelClassify.productive", 12);
       }},
      {"Productive in the tray panel says the rule it saved", [&] { keys.press("space"); },
       [](const std::string& text) { return text.find("Marked Editor as Productive") != std::string::npos; }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    std::size_t from = orca.spoken().size();
    std::optional<std::size_t> at;
    for (int attempt = 0; attempt < 3 && !at && (attempt == 0 || each.again); ++attempt) {
      from = orca.spoken().size();
      ASSERT_NO_FATAL_FAILURE(attempt == 0 ? each.act() : each.again());
      at = orca.waitFor(
          [&](const std::vector<std::string>& lines, std::size_t i) { return each.said(saidSince(lines, from, i)); },
          from, each.again ? 30s : 60s);
    }
    const std::vector<std::string> lines = orca.spoken();
    EXPECT_TRUE(at.has_value()) << "Orca said: " << writeJson(Json(std::vector(lines.begin() + from, lines.end())));
    if (at) {
      EXPECT_EQ(each.fault(saidSince(lines, from, *at)), "") << saidSince(lines, from, *at);
    }
  }

  // The reader goes first (see above).
  reader.reset();
  keys.press("Escape");
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0) << shell.process->output();
}

}  // namespace
}  // namespace lanternmoss::test
