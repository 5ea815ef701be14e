#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/FilePasteboard.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kType = "com.velmora.Lanternmoss.browserBridge.event";

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

class PasteboardFolder : public ::testing::Test {
 protected:
  FilePasteboard open() const {
    return FilePasteboard("com.velmora.Lanternmoss.browserBridge", folder, log.logger("Pasteboard"));
  }

  test::TemporaryFolder root;
  fs::path folder = root.path() / "runtime" / "lanternmoss";
  test::CapturedLog log;
};

TEST_F(PasteboardFolder, KeepsOnlyTheLatestItemInAPrivateFolderAndFile) {
  FilePasteboard writer = open();
  EXPECT_EQ(writer.data(kType), std::nullopt);  // nothing written yet, and nothing to complain about
  ASSERT_TRUE(writer.replaceContents(kType, "{\"first\":1}"));
  ASSERT_TRUE(writer.replaceContents(kType, "{\"second\":2}\n"));

  const FilePasteboard reader = open();
  EXPECT_EQ(reader.data(kType), "{\"second\":2}\n");
  EXPECT_EQ(reader.data("public.utf8-plain-text"), std::nullopt);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(writer.path()), 0600u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"com.velmora.Lanternmoss.browserBridge"});
  EXPECT_EQ(log.text(), "");
}

TEST_F(PasteboardFolder, TheChangeStampMovesWithEveryWriteAndOnlyThen) {
  FilePasteboard writer = open();
  const FilePasteboard reader = open();
  const std::optional<std::string> empty = reader.changeStamp();
  ASSERT_TRUE(empty);
  ASSERT_TRUE(writer.replaceContents(kType, "same"));
  const std::optional<std::string> first = reader.changeStamp();
  EXPECT_NE(first, empty);
  EXPECT_EQ(reader.data(kType), "same");
  EXPECT_EQ(reader.changeStamp(), first);              // reading changes nothing
  ASSERT_TRUE(writer.replaceContents(kType, "same"));  // the same bytes written again still count
  EXPECT_NE(reader.changeStamp(), first);
  fs::remove(writer.path());
  EXPECT_EQ(reader.changeStamp(), empty);
}

TEST_F(PasteboardFolder, TightensAFolderOthersCouldEnter) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0777);
  ASSERT_TRUE(open().replaceContents(kType, "x"));
  EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(PasteboardFolder, StandardFolderIsInTheRuntimeFolderElseAPrivateCacheFolder) {
  test::ScopedEnvironment home("HOME", root.path().string());
  test::ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
  {
    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", (root.path() / "run").string());
    EXPECT_EQ(FilePasteboard::standardFolder(), root.path() / "run" / "lanternmoss");
  }
  test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(FilePasteboard::standardFolder(), root.path() / ".cache" / "lanternmoss" / "pasteboard");
  FilePasteboard pasteboard("board", FilePasteboard::standardFolder(), log.logger("Pasteboard"));
  ASSERT_TRUE(pasteboard.replaceContents(kType, "x"));
  EXPECT_EQ(modeOf(root.path() / ".cache" / "lanternmoss" / "pasteboard"), 0700u);
}

struct Planted {
  std::string name;
  std::function<void(const fs::path& file, const fs::path& elsewhere)> plant;
  std::string logged;
  bool needsRoot = false;
};

TEST_F(PasteboardFolder, RefusesAnythingButASmallRegularFileOfThisUser) {
  const std::string valid = std::string(kType) + "\n{\"event\":1}";
  const std::vector<Planted> cases = {
      {"symbolic link to a valid file",
       [&](const fs::path& file, const fs::path& elsewhere) {
         test::writeFileBytes(elsewhere, valid);
         fs::create_symlink(elsewhere, file);
       },
       "its file is a symbolic link"},
      {"named pipe", [](const fs::path& file, const fs::path&) { ::mkfifo(file.c_str(), 0600); },
       "its file is not a regular file"},
      {"folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); },
       "its file is not a regular file"},
      {"sparse file of 4 GiB",
       [](const fs::path& file, const fs::path&) {
         test::writeFileBytes(file, "");
         fs::resize_file(file, std::uintmax_t{4} << 30);
       },
       "its file is larger than 65536 bytes"},
      {"one byte over the limit",
       [&](const fs::path& file, const fs::path&) {
         test::writeFileBytes(file, valid + std::string(FilePasteboard::maximumSize + 1 - valid.size(), ' '));
       },
       "its file is larger than 65536 bytes"},
      {"no type line", [](const fs::path& file, const fs::path&) { test::writeFileBytes(file, "{}"); },
       "its file holds no type line"},
      {"file of another user",
       [&](const fs::path& file, const fs::path&) {
         test::writeFileBytes(file, valid);
         ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
       },
       "its file belongs to another user", true},
      {"folder of another user",
       [&](const fs::path& file, const fs::path&) {
         test::writeFileBytes(file, valid);
         ASSERT_EQ(::chown(file.parent_path().c_str(), 65534, 65534), 0);
       },
       "belongs to another user", true},
      {"folder that is a symbolic link",
       [&](const fs::path& file, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         test::writeFileBytes(elsewhere / file.filename(), valid);
         fs::remove(file.parent_path());
         fs::create_directory_symlink(elsewhere, file.parent_path());
       },
       "cannot be opened as a real folder"},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;  // only root can hand a file to someone else
    test::TemporaryFolder scratch;
    const fs::path caseFolder = scratch.path() / "lanternmoss";
    fs::create_directory(caseFolder);
    ::chmod(caseFolder.c_str(), 0700);
    test::CapturedLog caseLog;
    const FilePasteboard pasteboard("board", caseFolder, caseLog.logger("Pasteboard"));
    c.plant(pasteboard.path(), scratch.path() / "elsewhere");
    // The reader polls: the same refusal of the same file is logged once.
    for (int read = 0; read < 3; ++read) EXPECT_EQ(pasteboard.data(kType), std::nullopt);
    EXPECT_EQ(caseLog.linesContaining(c.logged), 1u) << caseLog.text();
  }
}

TEST_F(PasteboardFolder, ARefusalIsLoggedAgainOnlyOnceTheFileHasChanged) {
  FilePasteboard pasteboard = open();
  ASSERT_TRUE(pasteboard.replaceContents(kType, "{}"));
  test::writeFileBytes(pasteboard.path(), "{}");  // no type line
  for (int read = 0; read < 3; ++read) EXPECT_EQ(pasteboard.data(kType), std::nullopt);
  EXPECT_EQ(log.linesContaining("its file holds no type line"), 1u);

  test::writeFileBytes(pasteboard.path(), "{\"other\":1}");
  for (int read = 0; read < 3; ++read) EXPECT_EQ(pasteboard.data(kType), std::nullopt);
  EXPECT_EQ(log.linesContaining("its file holds no type line"), 2u);

  // Readable again, then refused in the same way: a new refusal, logged.
  ASSERT_TRUE(pasteboard.replaceContents(kType, "{}"));
  EXPECT_EQ(pasteboard.data(kType), "{}");
  test::writeFileBytes(pasteboard.path(), "{}");
  EXPECT_EQ(pasteboard.data(kType), std::nullopt);
  EXPECT_EQ(log.linesContaining("its file holds no type line"), 3u);
}

TEST_F(PasteboardFolder, AFileOfExactlyTheLimitIsRead) {
  FilePasteboard pasteboard = open();
  const std::string data(FilePasteboard::maximumSize - kType.size() - 1, 'x');
  ASSERT_TRUE(pasteboard.replaceContents(kType, data));
  EXPECT_EQ(pasteboard.data(kType), data);
  EXPECT_FALSE(pasteboard.replaceContents(kType, data + "y"));
  EXPECT_EQ(pasteboard.data(kType), data);  // the refused write left the old item
  EXPECT_NE(log.text().find("Could not write pasteboard com.velmora.Lanternmoss.browserBridge: the data is larger"),
            std::string::npos);
}

TEST_F(PasteboardFolder, WritingOverAPlantedLinkReplacesTheLinkNotItsTarget) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  const fs::path target = root.path() / "target";
  test::writeFileBytes(target, "keep me");
  FilePasteboard pasteboard = open();
  fs::create_symlink(target, pasteboard.path());
  ASSERT_TRUE(pasteboard.replaceContents(kType, "new"));
  EXPECT_EQ(test::fileBytes(target), "keep me");
  EXPECT_FALSE(fs::is_symlink(pasteboard.path()));
  EXPECT_EQ(pasteboard.data(kType), "new");
}

TEST(FilePasteboardName, OnlyPlainFileNamesAreAccepted) {
  test::TemporaryFolder root;
  for (const std::string bad : {"", ".hidden", "../escape", "a/b", "line\nbreak", "space name"})
    EXPECT_THROW(FilePasteboard(bad, root.path()), std::invalid_argument) << bad;
  EXPECT_NO_THROW(FilePasteboard("com.velmora.Lanternmoss.browserBridge", root.path()));
}

}  // namespace
}  // namespace lanternmoss
