#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Configuration.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"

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

// A key read from a file someone else could have written would let them choose it (a
// signing key, the extensions the bridge listens to), so such a file does not count at all.
TEST_F(ConfigurationFiles, AFileCountsOnlyWhenNoOtherUserCouldHaveWrittenIt) {
  const uid_t me = ::geteuid();
  constexpr uid_t kSomeUser = 4242;  // a user the check is made for, other than the one running it
  constexpr uid_t kNobody = 65534;
  struct TrustCase {
    std::string name;
    mode_t fileMode;
    mode_t folderMode;
    uid_t fileOwner;
    uid_t folderOwner;
    uid_t user;           // whose configuration is read
    bool installed;       // the file was installed with the program
    std::string problem;  // why it is ignored; empty when it counts
  };
  const std::string otherFolder = "other users may change its folder ";
  const std::vector<TrustCase> cases = {
      {"private file", 0600, 0700, me, me, me, false, ""},
      {"file everyone may read", 0644, 0755, me, me, me, false, ""},
      {"world-writable file", 0646, 0755, me, me, me, false, "other users may change it"},
      {"group-writable file", 0664, 0755, me, me, me, false, "other users may change it"},
      {"world-writable folder", 0644, 0777, me, me, me, false, otherFolder},
      {"group-writable folder", 0644, 0775, me, me, me, false, otherFolder},
      {"sticky world-writable folder", 0644, 01777, me, me, me, false, otherFolder},
      {"file of another user", 0644, 0755, kNobody, me, me, false, "it belongs to another user"},
      {"folder of another user", 0644, 0755, me, kNobody, me, false, otherFolder},
      {"root's file in the user's configuration", 0644, 0755, 0, 0, kSomeUser, false, "it belongs to another user"},
      {"root's file installed with the program", 0644, 0755, 0, 0, kSomeUser, true, ""},
      {"installed file of another user", 0644, 0755, kNobody, 0, kSomeUser, true, "it belongs to another user"},
      {"installed file others may change", 0666, 0755, 0, 0, kSomeUser, true, "other users may change it"},
  };
  for (const TrustCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool needsRoot = c.fileOwner != me || c.folderOwner != me;
    if (needsRoot && me != 0) continue;  // only root can hand a file to someone else
    test::TemporaryFolder caseFolder;
    const fs::path home = caseFolder.path() / "lanternmoss";
    fs::create_directory(home);
    const fs::path file = home / "config.json";
    test::writeFileBytes(file, R"({"KEY":"chosen"})");
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(home.c_str(), c.folderMode), 0);
    if (needsRoot) {
      ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
      ASSERT_EQ(::chown(home.c_str(), c.folderOwner, c.folderOwner), 0);
    }
    test::CapturedLog caseLog;
    ConfigurationOwners owners{c.user, {}};
    if (c.installed) owners.installed.push_back(file);
    const BundleInfo info({file}, caseLog.logger("Configuration"), owners);
    for (int poll = 0; poll < 3; ++poll)
      EXPECT_EQ(configurationValue("KEY", info, {}),
                c.problem.empty() ? std::optional<std::string>("chosen") : std::nullopt);
    if (c.problem.empty()) {
      EXPECT_EQ(caseLog.text(), "");
    } else {
      const std::string reason = c.problem == otherFolder ? otherFolder + home.string() : c.problem;
      EXPECT_EQ(caseLog.lines(), (std::vector<std::string>{"error com.velmora.Lanternmoss [Configuration] Ignored the "
                                                           "configuration file " +
                                                           file.string() + ": " + reason}));
    }
  }
}

TEST_F(ConfigurationFiles, ALinkCountsOnlyWhenTheFileItLeadsToIsSafeWhereItLies) {
  const fs::path shared = folder.path() / "shared";
  fs::create_directory(shared);
  test::writeFileBytes(shared / "config.json", R"({"KEY":"chosen"})");
  const fs::path link = folder.path() / "config.json";
  fs::create_symlink(shared / "config.json", link);
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  EXPECT_EQ(configurationValue("KEY", bundle({link}), {}), "chosen");

  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  EXPECT_EQ(configurationValue("KEY", bundle({link}), {}), std::nullopt);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"error com.velmora.Lanternmoss [Configuration] Ignored the "
                                      "configuration file " +
                                      link.string() + ": other users may change its folder " + shared.string()}));
}

TEST_F(ConfigurationFiles, ASecretIsTakenOnlyFromAFileNoOtherUserMayReadOrChange) {
  const std::string secret = "c2VjcmV0LXZhbHVl";
  const auto isSecret = [](std::string_view text) { return text.size() % 4 == 0; };
  struct SecretCase {
    std::string name;
    mode_t mode;
    bool otherOwner;
    bool used;
    std::string fileProblem;  // why the whole file is ignored, if it is
  };
  const std::vector<SecretCase> cases = {
      {"private file", 0600, false, true, ""},
      {"owner may only read", 0400, false, true, ""},
      {"readable by others", 0644, false, false, ""},
      {"readable by the group", 0640, false, false, ""},
      {"writable by the group", 0620, false, false, "other users may change it"},
      {"owned by another user", 0600, true, false, "it belongs to another user"},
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
    // A public key may sit in any file that counts.
    EXPECT_EQ(configurationValue("SECRET", info, {}),
              c.fileProblem.empty() ? std::optional<std::string>(secret) : std::nullopt);
    const auto lines = caseLog.lines();
    if (c.used) {
      EXPECT_TRUE(lines.empty()) << caseLog.text();
    } else {
      ASSERT_EQ(lines.size(), 1u) << caseLog.text();  // once, however often it is looked up
      EXPECT_EQ(lines[0], c.fileProblem.empty()
                              ? "error com.velmora.Lanternmoss [Configuration] Ignored SECRET in " + file.string() +
                                    " because the file is not owned by this user or other users may read or change it"
                              : "error com.velmora.Lanternmoss [Configuration] Ignored the configuration file " +
                                    file.string() + ": " + c.fileProblem);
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
