#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "model/Vocabularies.hpp"
#include "model/VocabularyTexts.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

class UserDefaultsFile : public ::testing::Test {
 protected:
  test::TemporaryFolder folder;
  fs::path file = folder.path() / "config" / "lanternmoss" / "user-defaults.json";
};

TEST_F(UserDefaultsFile, ValuesRoundTripByTypeAndSurviveANewInstance) {
  {
    FileUserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("flag"), std::nullopt);
    defaults.setBool("flag", true);
    defaults.setBool("off", false);
    defaults.setString("challenge_display_name", "Ada \"L\" / Lovelace ✓");
    defaults.setString("empty", "");
  }
  FileUserDefaults reopened(file);
  EXPECT_EQ(reopened.boolValue("flag"), true);
  EXPECT_EQ(reopened.boolValue("off"), false);
  EXPECT_EQ(reopened.stringValue("challenge_display_name"), "Ada \"L\" / Lovelace ✓");
  EXPECT_EQ(reopened.stringValue("empty"), "");
  // A value of another type reads as none rather than being converted.
  EXPECT_EQ(reopened.stringValue("flag"), std::nullopt);
  EXPECT_EQ(reopened.boolValue("challenge_display_name"), std::nullopt);

  reopened.removeValue("flag");
  EXPECT_EQ(FileUserDefaults(file).boolValue("flag"), std::nullopt);
  EXPECT_EQ(FileUserDefaults(file).boolValue("off"), false);
}

TEST_F(UserDefaultsFile, TwoInstancesOnOneFileSeeEachOthersChanges) {
  FileUserDefaults first(file);
  FileUserDefaults second(file);
  first.setBool("a", true);
  second.setBool("b", true);
  EXPECT_EQ(first.boolValue("b"), true);
  EXPECT_EQ(second.boolValue("a"), true);
}

TEST_F(UserDefaultsFile, EachSessionModeKeepsItsOwnFirstTapMarker) {
  FileUserDefaults defaults(file);
  defaults.setBool(firstTapExplainerKey(FocusSessionMode::cameraLess), true);
  for (FocusSessionMode mode : allCases<FocusSessionMode>()) {
    SCOPED_TRACE(std::string(rawValue(mode)));
    EXPECT_EQ(defaults.boolValue(firstTapExplainerKey(mode)).value_or(false), mode == FocusSessionMode::cameraLess);
  }
}

TEST_F(UserDefaultsFile, WritesAPrivateJsonFileAtomicallyWithoutLeftovers) {
  FileUserDefaults defaults(file);
  defaults.setString("b", "2");
  defaults.setBool("a", true);
  EXPECT_EQ(test::fileBytes(file), "{\n  \"a\" : true,\n  \"b\" : \"2\"\n}\n");

  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"user-defaults.json"});
}

TEST_F(UserDefaultsFile, DamagedFileReadsAsEmptyAndIsOnlyReplacedByAChange) {
  const std::vector<std::string> damaged = {"{\"flag\": tru", "", "[true]", "\"text\"", "{\"a\":\"\xFF\"}"};
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    fs::create_directories(file.parent_path());
    test::writeFileBytes(file, bytes);
    FileUserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("flag"), std::nullopt);
    EXPECT_EQ(defaults.stringValue("a"), std::nullopt);
    defaults.removeValue("flag");
    EXPECT_EQ(test::fileBytes(file), bytes) << "reads and no-op removals must not touch the file";

    defaults.setBool("flag", true);
    EXPECT_EQ(defaults.boolValue("flag"), true);
    EXPECT_EQ(test::fileBytes(file), "{\n  \"flag\" : true\n}\n");
  }
}

TEST_F(UserDefaultsFile, KeepsValuesOfOtherTypesThroughChanges) {
  fs::create_directories(file.parent_path());
  test::writeFileBytes(file, R"({"count": 3, "nested": {"x": [1, 2]}, "flag": false})");
  FileUserDefaults defaults(file);
  defaults.setBool("flag", true);
  EXPECT_EQ(test::fileBytes(file),
            "{\n  \"count\" : 3,\n  \"flag\" : true,\n"
            "  \"nested\" : {\n    \"x\" : [\n      1,\n      2\n    ]\n  }\n}\n");
}

TEST_F(UserDefaultsFile, UnreadableFileIsNeverOverwritten) {
  // A folder where the file should be cannot be read; changes must fail rather than replace it.
  fs::create_directories(file / "keep");
  FileUserDefaults defaults(file);
  EXPECT_EQ(defaults.boolValue("flag"), std::nullopt);
  EXPECT_THROW(defaults.setBool("flag", true), UserDefaultsError);
  EXPECT_THROW(defaults.removeValue("flag"), UserDefaultsError);
  EXPECT_TRUE(fs::is_directory(file / "keep"));
}

TEST_F(UserDefaultsFile, FolderThatCannotBeCreatedFailsWithADescription) {
  test::writeFileBytes(folder.path() / "blocker", "");
  FileUserDefaults defaults(folder.path() / "blocker" / "user-defaults.json");
  try {
    defaults.setString("k", "v");
    FAIL() << "expected UserDefaultsError";
  } catch (const UserDefaultsError& error) {
    EXPECT_NE(std::string(error.what()).find("blocker"), std::string::npos) << error.what();
  }
}

TEST(UserDefaultsStandardPath, LivesInTheConfigFolderApartFromTheData) {
  test::ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/lm-config");
  test::ScopedEnvironment data("XDG_DATA_HOME", "/tmp/lm-data");
  EXPECT_EQ(FileUserDefaults::standardPath(), fs::path("/tmp/lm-config/lanternmoss/user-defaults.json"));
  EXPECT_EQ(FileUserDefaults().path(), FileUserDefaults::standardPath());
}

}  // namespace
}  // namespace lanternmoss
