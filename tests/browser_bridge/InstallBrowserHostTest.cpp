#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

const std::string kManifestName = "com.velmora.lanternmoss.browser_host.json";

struct Installation {
  test::TemporaryFolder folder;
  test::ProcessResult result;

  std::filesystem::path bin() const { return folder.path() / "bin"; }
  std::filesystem::path config() const { return folder.path() / "config"; }

  // Runs the install script with the extension identifiers in its environment.
  void run(const std::optional<std::string>& extensionIds, const std::vector<std::string>& arguments) {
    const std::string script = std::string(LM_SOURCE_DIR) + "/safari-extension/install-browser-host";
    std::vector<std::string> command{script, "--program", test::siblingProgram("lanternmoss-browser-host").string(),
                                     "--bin-dir", bin().string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    result =
        test::runProcess(command, {{"XDG_CONFIG_HOME", config().string()}, {"CHROME_EXTENSION_IDS", extensionIds}});
  }
};

TEST(InstallBrowserHost, WritesAManifestWithExactOriginsIntoEachBrowserFolder) {
  Installation installation;
  installation.run(
      " ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP, ponmlkjihgfedcbaponmlkjihgfedcba;\n"
      "abcdefghijklmnopabcdefghijklmnop\tponmlkjihgfedcbaponmlkjihgfedcba ",
      {});
  ASSERT_EQ(installation.result.exitStatus, 0) << installation.result.output;
  const auto host = installation.bin() / "lanternmoss-browser-host";
  EXPECT_EQ(
      test::runProcess({"cmp", host.string(), test::siblingProgram("lanternmoss-browser-host").string()}).exitStatus,
      0);
  EXPECT_EQ(::access(host.c_str(), X_OK), 0);

  const Json expected = {{"name", "com.velmora.lanternmoss.browser_host"},
                         {"description", "Lanternmoss browser bridge"},
                         {"path", host.string()},
                         {"type", "stdio"},
                         {"allowed_origins",
                          {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/",
                           "chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba/"}}};
  for (const char* browser : {"chromium", "google-chrome"}) {
    SCOPED_TRACE(browser);
    const auto manifest = installation.config() / browser / "NativeMessagingHosts" / kManifestName;
    EXPECT_EQ(parseJson(test::fileBytes(manifest)), expected);
    EXPECT_EQ(std::filesystem::status(manifest).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  }
}

TEST(InstallBrowserHost, AnExplicitFolderTakesTheManifestInstead) {
  Installation installation;
  const auto folder = installation.folder.path() / "profile" / "NativeMessagingHosts";
  installation.run("abcdefghijklmnopabcdefghijklmnop", {"--manifest-dir", folder.string()});
  ASSERT_EQ(installation.result.exitStatus, 0) << installation.result.output;
  EXPECT_EQ(parseJson(test::fileBytes(folder / kManifestName)).at("allowed_origins"),
            Json::array({"chrome-extension://abcdefghijklmnopabcdefghijklmnop/"}));
  EXPECT_FALSE(std::filesystem::exists(installation.config()));
}

TEST(InstallBrowserHost, RefusesAnythingButExtensionIdentifiersAndInstallsNothing) {
  const std::vector<std::optional<std::string>> refused = {
      std::nullopt,
      "",
      " , ;",
      "*",
      "null",
      "abcdefghijklmnopabcdefghijklmnop,*",
      "chrome-extension://abcdefghijklmnopabcdefghijklmnop",
      "abcdefghijklmnopabcdefghijklmnoq",
      "abcdefghijklmnopabcdefghijklmno",
      "abcdefghijklmnopabcdefghijklmnopa",
      "abcdefghijklmnop\"abcdefghijklmno",
  };
  for (const auto& ids : refused) {
    SCOPED_TRACE(ids.value_or("(unset)"));
    Installation installation;
    installation.run(ids, {});
    EXPECT_EQ(installation.result.exitStatus, 2) << installation.result.output;
    EXPECT_FALSE(std::filesystem::exists(installation.config()));
    EXPECT_FALSE(std::filesystem::exists(installation.bin()));
  }
}

}  // namespace
}  // namespace lanternmoss
