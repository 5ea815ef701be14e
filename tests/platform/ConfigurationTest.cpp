#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Configuration.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"
#include "tests/support/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

class ConfigurationFiles : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& json, mode_t mode = 0600) {
    const fs::path path = folder.path() / name;
    fs::remove(path);  // a read-only file of an earlier case is replaced, not rewritten
    test::writeFileBytes(path, json);
    ::chmod(path.c_str(), mode);
    return path;
  }
  BundleInfo bundle(std::vector<fs::path> files) const {
    return BundleInfo(std::move(files), log.logger("Configuration"));
  }

  test::TemporaryFolder folder;
  test::CapturedLog log;
};

struct LookupCase {
  std::string name;
  std::optional<std::string> environment;
  std::string info;    // Info.json
  std::string config;  // config.json
  std::optional<std::string> expected;
};

TEST_F(ConfigurationFiles, EnvironmentFirstThenEachFileAndOnlyUsableTextCounts) {
  const std::vector<LookupCase> cases = {
      {"environment wins", "https://env.example", R"({"KEY":"https://info.example"})", "{}", "https://env.example"},
      {"environment trimmed", " \t https://env.example\n ", "{}", "{}", "https://env.example"},
      {"blank environment falls through", " \n", R"({"KEY":"info"})", "{}", "info"},
      {"unexpanded setting falls through", "$(CHALLENGE_API_BASE_URL)", R"({"KEY":" info\n"})", "{}", "info"},
      {"placeholder in Info.json falls to config.json", std::nullopt, R"x({"KEY":"$(KEY)"})x", R"({"KEY":"user"})",
       "user"},
      {"Info.json before config.json", std::nullopt, R"({"KEY":"info"})", R"({"KEY":"user"})", "info"},
      {"a number is no text", std::nullopt, R"({"KEY":42})", R"({"KEY":true})", std::nullopt},
      {"only a dollar sign is kept", "$HOME", "{}", "{}", "$HOME"},
      {"nowhere", std::nullopt, R"({"OTHER":"x"})", "{}", std::nullopt},
      {"the key is case-sensitive", std::nullopt, R"({"key":"x"})", "{}", std::nullopt},
  };
for (const LookupCase& c : cases) {
  SCOPED_TRACE(c.name);
  Environment environment{{"UNRELATED", "1"}};
  if (c.environment) environment.emplace("KEY", *c.environment);
  const BundleInfo info = bundle({write("Info.json", c.info, 0644), write("config.json", c.config)});
  EXPECT_EQ(configurationValue("KEY", info, environment), c.expected);
}
EXPECT_EQ(log.text(), "");
}

TEST_F(ConfigurationFiles, FilesAreReadAfreshOnEveryLookup) {
  const BundleInfo info = bundle({folder.path() / "config.json"});
  EXPECT_EQ(configurationValue("KEY", info, {}), std::nullopt);
  write("config.json", R"({"KEY":"first"})");
  EXPECT_EQ(configurationValue("KEY", info, {}), "first");
  write("config.json", R"({"KEY":"second"})");
  EXPECT_EQ(configurationValue("KEY", info, {}), "second");
}

TEST_F(ConfigurationFiles, UnusableFilesAreLeftOutWithOneLogLineEach) {
  const fs::path notJson = write("broken.json", "{\"KEY\":");
  const fs::path notObject = write("array.json", "[\"KEY\"]");
  const fs::path large = write("large.json", "");
  fs::resize_file(large, BundleInfo::maximumFileSize + 1);
  const fs::path directory = folder.path() / "folder.json";
  fs::create_directory(directory);
  const fs::path good = write("config.json", R"({"KEY":"good"})");
  const BundleInfo info = bundle({notJson, notObject, large, directory, folder.path() / "missing.json", good});
  EXPECT_EQ(configurationValue("KEY", info, {}), "good");
  EXPECT_EQ(configurationValue("KEY", info, {}), "good");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "error com.velmora.Lanternmoss [Configuration] Ignored the configuration file " +
                                 notJson.string() + ": it is not valid JSON",
                             "error com.velmora.Lanternmoss [Configuration] Ignored the configuration file " +
                                 notObject.string() + ": it does not hold a JSON object",
                             "error com.velmora.Lanternmoss [Configuration] Ignored the configuration file " +
                                 large.string() + ": it is larger than 1048576 bytes",
                             "error com.velmora.Lanternmoss [Configuration] Ignored the configuration file " +
                                 directory.string() + ": it is not a regular file",
                         }));
}

TEST_F(ConfigurationFiles, ASecretIsTakenOnlyFromAFileNoOtherUserMayReadOrChange) {
  const std::string secret = "c2VjcmV0LXZhbHVl";
  const auto isSecret = [](std::string_view text) { return text.size() % 4 == 0; };
  struct SecretCase {
    std::string name;
    mode_t mode;
    bool otherOwner;
    bool used;
  };
  const std::vector<SecretCase> cases = {
      {"private file", 0600, false, true},           {"owner may only read", 0400, false, true},
      {"readable by others", 0644, false, false},    {"readable by the group", 0640, false, false},
      {"writable by the group", 0620, false, false}, {"owned by another user", 0600, true, false},
  };
  for (const SecretCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && ::geteuid() != 0) continue;  // only root can hand a file to someone else
    test::CapturedLog caseLog;
    const fs::path file = write("config.json", R"({"SECRET":" )" + secret + R"( "})", c.mode);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    const BundleInfo info({file}, caseLog.logger("Configuration"));
    for (int poll = 0; poll < 3; ++poll)
      EXPECT_EQ(secretConfigurationValue("SECRET", info, {}, isSecret),
                c.used ? std::optional<std::string>(secret) : std::nullopt);
    // A public key may sit in any file.
    EXPECT_EQ(configurationValue("SECRET", info, {}), secret);
    const auto lines = caseLog.lines();
    if (c.used) {
      EXPECT_TRUE(lines.empty()) << caseLog.text();
    } else {
      ASSERT_EQ(lines.size(), 1u) << caseLog.text();  // once, however often it is looked up
      EXPECT_EQ(lines[0], "error com.velmora.Lanternmoss [Configuration] Ignored SECRET in " + file.string() +
                              " because the file is not owned by this user or other users may read or change it");
      EXPECT_EQ(caseLog.text().find(secret), std::string::npos);
    }
  }
}

TEST_F(ConfigurationFiles, ASecretMustPassItsTestWhereverItIsFound) {
  const auto isSecret = [](std::string_view text) { return text == "good"; };
  const BundleInfo info =
      bundle({write("Info.json", R"({"SECRET":"bad"})"), write("config.json", R"({"SECRET":"good"})")});
  EXPECT_EQ(secretConfigurationValue("SECRET", info, {{"SECRET", "also bad"}}, isSecret), "good");
  EXPECT_EQ(secretConfigurationValue("SECRET", info, {{"SECRET", " good "}}, isSecret), "good");
  EXPECT_EQ(secretConfigurationValue("SECRET", bundle({}), {{"SECRET", "bad"}}, isSecret), std::nullopt);
}

TEST_F(ConfigurationFiles, TheStandardFilesAreInfoJsonBesideTheProgramThenTheUsersConfig) {
  test::ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
  const auto files = BundleInfo::standardFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], BundleInfo::programFolder() / "Info.json");
  EXPECT_TRUE(fs::is_regular_file(files[0])) << "the build puts Info.json beside the programs";
  EXPECT_EQ(files[1], folder.path() / "lanternmoss" / "config.json");

  // The shipped Info.json names the secret's key only as an unfilled setting.
  fs::create_directories(folder.path() / "lanternmoss");
  test::writeFileBytes(files[1], R"({"BROWSER_BRIDGE_SHARED_SECRET":"from-config"})");
  EXPECT_EQ(configurationValue("BROWSER_BRIDGE_SHARED_SECRET", BundleInfo::standard(), {}), "from-config");
}

TEST(Environment, CurrentEnvironmentHoldsTheProcessVariables) {
  test::ScopedEnvironment variable("LANTERNMOSS_TEST_VARIABLE", "a=b c");
  const Environment environment = currentEnvironment();
  ASSERT_TRUE(environment.contains("LANTERNMOSS_TEST_VARIABLE"));
  EXPECT_EQ(environment.at("LANTERNMOSS_TEST_VARIABLE"), "a=b c");
}

}  // namespace
}  // namespace lanternmoss
