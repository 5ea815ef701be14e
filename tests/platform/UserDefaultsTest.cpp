#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "model/Vocabularies.hpp"
#include "model/VocabularyTexts.hpp"
#include "platform/UserDefaults.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScopedEnvironment.hpp"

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

// The files beside the settings file, but for the settings file itself.
std::vector<fs::path> besideTheFile(const fs::path& file) {
  std::vector<fs::path> others;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path() != file) others.push_back(entry.path());
  std::sort(others.begin(), others.end());
  return others;
}

TEST_F(UserDefaultsFile, DamagedFileReadsAsEmptyAndIsMovedAsideByTheNextChange) {
  const std::string marker = "private-content-marker";
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"truncated", "{\"" + marker + "\": tru"},
      {"random bytes", "\x8f\x01\xfe" + marker + "\x00\x13"},
      {"an array at the top", "[\"" + marker + "\"]"},
      {"a text at the top", "\"" + marker + "\""},
      {"invalid UTF-8 in a value", "{\"a\":\"\xFF" + marker + "\"}"},
      {"nested too deeply", "{\"" + marker + "\":" + std::string(10000, '[') + std::string(10000, ']') + "}"},
      {"larger than the cap", "{\"" + marker + "\":\"" + std::string(FileUserDefaults::maximumFileSize, 'x') + "\"}"},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    test::TemporaryFolder here;
    const fs::path path = here.path() / "user-defaults.json";
    test::writeFileBytes(path, c.bytes);
    const test::CapturedLog log;
    FileUserDefaults defaults(path, log.logger("UserDefaults"));
    EXPECT_EQ(defaults.boolValue("flag"), std::nullopt);
    EXPECT_EQ(defaults.stringValue("a"), std::nullopt);
    defaults.removeValue("flag");
    EXPECT_EQ(test::fileBytes(path), c.bytes) << "reads and no-op removals must not touch the file";
    EXPECT_TRUE(log.lines().empty());

    defaults.setBool("flag", true);
    EXPECT_EQ(defaults.boolValue("flag"), true);
    EXPECT_EQ(test::fileBytes(path), "{\n  \"flag\" : true\n}\n");
    // The old bytes are kept whole beside the new file, under a timestamped name.
    const auto kept = besideTheFile(path);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_THAT(kept[0].filename().string(),
                ::testing::MatchesRegex(R"(user-defaults\.json\.[0-9]{8}T[0-9]{6}Z\.corrupt)"));
    EXPECT_EQ(test::fileBytes(kept[0]), c.bytes);
    // One line that names both files and quotes nothing of the content.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(kept[0].filename().string()), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(marker), std::string::npos) << lines[0];
  }
}

TEST_F(UserDefaultsFile, AFileDamagedAgainIsKeptUnderAnotherNameAndAnEmptyOneIsSimplyReplaced) {
  fs::create_directories(file.parent_path());
  const test::CapturedLog log;
  FileUserDefaults defaults(file, log.logger("UserDefaults"));
  for (const std::string bytes : {"{damaged once", "{damaged twice"}) {
    test::writeFileBytes(file, bytes);
    defaults.setBool("flag", true);
  }
  const auto kept = besideTheFile(file);
  ASSERT_EQ(kept.size(), 2u);
  std::vector<std::string> contents{test::fileBytes(kept[0]), test::fileBytes(kept[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"{damaged once", "{damaged twice"}));

  // An empty file holds nothing to keep.
  test::writeFileBytes(file, "");
  defaults.setBool("other", true);
  EXPECT_EQ(test::fileBytes(file), "{\n  \"other\" : true\n}\n");
  EXPECT_EQ(besideTheFile(file).size(), 2u);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(UserDefaultsFile, OnlyARegularFileIsReadAndNothingElseInItsPlaceIsReplaced) {
  fs::create_directories(file.parent_path());
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path valid = folder.path() / "kept-elsewhere.json";
  test::writeFileBytes(valid, R"({"flag": true})");
  const struct {
    const char* name;
    std::function<void()> place;
    std::optional<bool> flag;
    bool writable;
  } cases[] = {
      // Opening a pipe for reading would wait for a writer for ever.
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, std::nullopt, false},
      {"a link to a pipe", [&] { fs::create_symlink(fifo, file); }, std::nullopt, false},
      // Reading an endless device would fill the memory.
      {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }, std::nullopt, false},
      {"a folder", [&] { fs::create_directory(file); }, std::nullopt, false},
      // A settings file kept elsewhere and linked in is read and written as usual.
      {"a link to a regular file", [&] { fs::create_symlink(valid, file); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    c.place();
    const fs::file_status before = fs::symlink_status(file);
    FileUserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("flag"), c.flag);
    if (c.writable) {
      defaults.setBool("other", true);
      EXPECT_EQ(defaults.boolValue("flag"), true);
    } else {
      EXPECT_THROW(defaults.setBool("other", true), UserDefaultsError);
      EXPECT_EQ(fs::symlink_status(file).type(), before.type());
    }
    EXPECT_EQ(besideTheFile(file).size(), 0u);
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
