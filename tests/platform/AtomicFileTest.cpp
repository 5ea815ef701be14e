#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/AtomicFile.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, WritesAndReplacesWholeFilesLeavingNoTemporaryFiles) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "state.json";

  writeFileAtomically(target, "first", 0600);
  EXPECT_EQ(test::fileBytes(target), "first");

  std::string large(1 << 20, 'x');
  large[12345] = '\0';  // contents are bytes, not a C string
  writeFileAtomically(target, large, 0640);
  EXPECT_EQ(test::fileBytes(target), large);

  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"state.json"});
}

TEST(AtomicFile, FailedRenameReportsThePathAndCleansUp) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "occupied";
  fs::create_directories(target / "child");

  try {
    writeFileAtomically(target, "data");
    FAIL() << "expected AtomicFileError";
  } catch (const AtomicFileError& error) {
    EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(target / "child"));
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"occupied"});
}

TEST(AtomicFile, MissingFolderFails) {
  test::TemporaryFolder folder;
  EXPECT_THROW(writeFileAtomically(folder.path() / "absent" / "file", "data"), AtomicFileError);
  EXPECT_TRUE(folderNames(folder.path()).empty());
}

}  // namespace
}  // namespace lanternmoss
