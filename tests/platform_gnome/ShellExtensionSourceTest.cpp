// The Shell extension is JavaScript that only a GNOME Shell runs: these tests read it as
// text, parse both of its forms, and the end-to-end tests run the form of the Shell here.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/Json.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TemporaryFolder.hpp"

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

TEST(ShellExtensionSource, BothFormsParseAsWhatTheirShellsLoad) {
  test::TemporaryFolder folder;
  // GNOME Shell 45 on imports extension.js as a module, 43 and 44 run it as a script.
  fs::copy_file(extensionFolder() / "extension.js", folder.path() / "extension.mjs");
  const test::ProcessResult module = test::runProcess({"node", "--check", (folder.path() / "extension.mjs").string()});
  EXPECT_EQ(module.exitStatus, 0) << module.output;
  fs::copy_file(extensionFolder() / "extension-43.js", folder.path() / "extension.cjs");
  const test::ProcessResult script = test::runProcess({"node", "--check", (folder.path() / "extension.cjs").string()});
  EXPECT_EQ(script.exitStatus, 0) << script.output;

  // A fault in either is found: a module statement in a script does not parse.
  test::writeFileBytes(folder.path() / "broken.cjs", "export default class {}\n" +
                                                         test::fileBytes(extensionFolder() / "extension-43.js"));
  EXPECT_NE(test::runProcess({"node", "--check", (folder.path() / "broken.cjs").string()}).exitStatus, 0);
}

TEST(ShellExtensionSource, TheTwoFormsShareTheirReporterWordForWord) {
  const std::string module = sharedPart(test::fileBytes(extensionFolder() / "extension.js"), "export default class");
  const std::string script = sharedPart(test::fileBytes(extensionFolder() / "extension-43.js"), "class LanternmossExtension");
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(script, module);
}

TEST(ShellExtensionSource, TheMetadataNamesTheUUIDTheProgramAsksFor) {
  const Json metadata = parseJson(test::fileBytes(extensionFolder() / "metadata.json"));
  EXPECT_EQ(metadata.at("uuid"), std::string(kGnomeShellExtensionUUID));
  for (const char* key : {"name", "description", "shell-version"}) EXPECT_TRUE(metadata.contains(key)) << key;
}

}  // namespace
}  // namespace lanternmoss
