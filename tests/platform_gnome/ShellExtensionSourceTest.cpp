// The Shell extension is JavaScript that only a GNOME Shell runs: these tests read it as
// text, parse both of its forms (the module kept in the tree, the script its installer writes
// from it), and the end-to-end tests run the form of the Shell here.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/Json.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

fs::path extensionFolder() { return fs::path(LM_SOURCE_DIR) / "platform/gnome/shell-extension"; }

// What the two forms share: everything from the interface's path to the extension's class.
std::string sharedPart(const std::string& source, const std::string& end) {
  const auto begin = source.find("const OBJECT_PATH");
  const auto stop = source.find(end);
  if (begin == std::string::npos || stop == std::string::npos || stop < begin) return {};
  return source.substr(begin, stop - begin);
}

// Runs the extension's installer from `source` (a folder holding the extension's files) for
// GNOME Shell `major` into `into`.
test::ProcessResult install(const fs::path& source, const fs::path& into, const std::string& major) {
  return test::runProcess({(source / "install-shell-extension").string(), into.string(), major});
}

// The script that GNOME Shell 43 and 44 load, as the installer writes it from the module.
std::string scriptForm() {
  test::TemporaryFolder folder;
  const test::ProcessResult written = install(extensionFolder(), folder.path(), "43");
  EXPECT_EQ(written.exitStatus, 0) << written.output;
  return test::fileBytes(folder.path() / "extension.js");
}

TEST(ShellExtensionSource, BothFormsParseAsWhatTheirShellsLoad) {
  test::TemporaryFolder folder;
  // GNOME Shell 45 on imports extension.js as a module, 43 and 44 run it as a script.
  fs::copy_file(extensionFolder() / "extension.js", folder.path() / "extension.mjs");
  const test::ProcessResult module = test::runProcess({"node", "--check", (folder.path() / "extension.mjs").string()});
  EXPECT_EQ(module.exitStatus, 0) << module.output;
  test::writeFileBytes(folder.path() / "extension.cjs", scriptForm());
  const test::ProcessResult script = test::runProcess({"node", "--check", (folder.path() / "extension.cjs").string()});
  EXPECT_EQ(script.exitStatus, 0) << script.output;

  // A fault in either is found: a module statement in a script does not parse.
  test::writeFileBytes(folder.path() / "broken.cjs", "export default class {}\n" + scriptForm());
  EXPECT_NE(test::runProcess({"node", "--check", (folder.path() / "broken.cjs").string()}).exitStatus, 0);
}

TEST(ShellExtensionSource, TheScriptFormKeepsTheModulesReporterWordForWord) {
  const std::string module = sharedPart(test::fileBytes(extensionFolder() / "extension.js"), "export default class");
  const std::string script = sharedPart(scriptForm(), "class LanternmossExtension");
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(script, module);
}

// A module line the installer has no script form for stops the install of the script, and
// the extension installed before stays whole; GNOME Shell 45 on still gets the module as it is.
TEST(ShellExtensionSource, AModuleLineWithNoScriptFormStopsTheScriptsInstall) {
  const std::string module = test::fileBytes(extensionFolder() / "extension.js");
  const std::string exported = "export default class LanternmossExtension extends Extension {";
  ASSERT_NE(module.find(exported), std::string::npos);
  struct Case {
    std::string name;
    std::string source;
  };
  const std::vector<Case> cases = {
      {"an import of the Shell's own", "import * as Main from 'resource:///org/gnome/shell/ui/main.js';\n" + module},
      {"a versioned GObject import", "import Gtk from 'gi://Gtk?version=4.0';\n" + module},
      {"another export", module + "export function helper() {}\n"},
      {"a class not derived from Extension",
       std::string(module).replace(module.find(exported), exported.size(),
                                   "export default class LanternmossExtension {")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TemporaryFolder source;
    for (const auto& entry : fs::directory_iterator(extensionFolder()))
      fs::copy(entry.path(), source.path() / entry.path().filename());
    fs::remove(source.path() / "extension.js");
    test::writeFileBytes(source.path() / "extension.js", c.source);
    test::TemporaryFolder installed;
    test::writeFileBytes(installed.path() / "extension.js", "// installed before\n");

    const test::ProcessResult written = install(source.path(), installed.path(), "44");
    EXPECT_NE(written.exitStatus, 0) << written.output;
    EXPECT_NE(written.output.find("no script form for line"), std::string::npos) << written.output;
    EXPECT_EQ(test::fileBytes(installed.path() / "extension.js"), "// installed before\n");
    EXPECT_FALSE(fs::exists(installed.path() / "extension.js.new"));

    const test::ProcessResult module45 = install(source.path(), installed.path(), "45");
    EXPECT_EQ(module45.exitStatus, 0) << module45.output;
    EXPECT_EQ(test::fileBytes(installed.path() / "extension.js"), c.source);
  }
}

// The versions the extension is known to work on, as shell-versions lists them: major, form.
std::vector<std::pair<int, std::string>> listedVersions() {
  std::vector<std::pair<int, std::string>> versions;
  std::istringstream lines(test::fileBytes(extensionFolder() / "shell-versions"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    int major = 0;
    std::string form;
    words >> major >> form;
    versions.emplace_back(major, form);
  }
  return versions;
}

TEST(ShellExtensionSource, EachShellGetsTheFormItLoadsWithTheVersionsListedForThatForm) {
  const auto versions = listedVersions();
  ASSERT_FALSE(versions.empty());
  const std::string script = scriptForm();
  ASSERT_EQ(script.find("export default"), std::string::npos);
  for (std::size_t i = 0; i < versions.size(); ++i) {
    EXPECT_TRUE(versions[i].second == "script" || versions[i].second == "module") << versions[i].first;
    if (i > 0) {
      EXPECT_GT(versions[i].first, versions[i - 1].first);
    }
  }
  const auto listedFor = [&](const std::string& form) {
    Json list = Json::array();
    for (const auto& [major, listedForm] : versions)
      if (listedForm == form) list.push_back(std::to_string(major));
    return list;
  };
  struct Case {
    std::string major;  // as the installer is told, or none: the installed Shell's
    std::string form;
    bool known;
  };
  // 49 to 51 are the Shells most GNOME users run now; 42 and 52 are outside the list.
  const std::vector<Case> cases = {{"43", "script", true}, {"44", "script", true}, {"45", "module", true},
                                   {"49", "module", true}, {"51", "module", true}, {"42", "script", false},
                                   {"52", "module", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    test::TemporaryFolder folder;
    const test::ProcessResult written =
        test::runProcess({(extensionFolder() / "install-shell-extension").string(), folder.path().string(), c.major});
    ASSERT_EQ(written.exitStatus, 0) << written.output;
    EXPECT_EQ(written.output.find("warning: GNOME Shell " + c.major + " is not among") == std::string::npos, c.known)
        << written.output;
    const Json metadata = parseJson(test::fileBytes(folder.path() / "metadata.json"));
    EXPECT_EQ(metadata.at("shell-version"), listedFor(c.form));
    EXPECT_EQ(test::fileBytes(folder.path() / "extension.js"),
              c.form == "script" ? script : test::fileBytes(extensionFolder() / "extension.js"));
    // The interface the extension reads beside it.
    EXPECT_EQ(test::fileBytes(folder.path() / "com.velmora.Lanternmoss.ActiveWindow.xml"),
              test::fileBytes(extensionFolder() / "com.velmora.Lanternmoss.ActiveWindow.xml"));
  }
}

TEST(ShellExtensionSource, TheMetadataNamesTheUUIDTheProgramAsksFor) {
  const Json metadata = parseJson(test::fileBytes(extensionFolder() / "metadata.json"));
  EXPECT_EQ(metadata.at("uuid"), std::string(kGnomeShellExtensionUUID));
  for (const char* key : {"name", "description", "shell-version"}) EXPECT_TRUE(metadata.contains(key)) << key;
}

// A user turns the extension off and on: the object it exports again answers Subscribe each time,
// also after the Shell has collected the garbage of the one before (GLib's table of an interface
// description outlives the description, and a new one read at the same address met the stale
// table: "No such method 'Subscribe'", then a crash).
TEST(ShellExtensionSource, EnabledAgainAndAgainTheExtensionsObjectAnswersSubscribeEveryTime) {
  if (const auto missing = test::missingPrograms({{"gjs", "gjs"}})) GTEST_SKIP() << *missing;
  test::TemporaryFolder folder;
  const test::ProcessResult written = install(extensionFolder(), folder.path(), "43");
  ASSERT_EQ(written.exitStatus, 0) << written.output;
  const test::PrivateDBus bus;
  const test::ProcessResult cycles =
      test::runProcess({"gjs", (fs::path(LM_SOURCE_DIR) / "tests/platform_gnome/extension-reenable.js").string(),
                        folder.path().string(), "300"},
                       {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
  EXPECT_EQ(cycles.exitStatus, 0) << cycles.output;
  EXPECT_NE(cycles.output.find("cycles 300 failures 0"), std::string::npos) << cycles.output;
}

}  // namespace
}  // namespace lanternmoss
