#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AtomicFile.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FileSyncRecorder.hpp"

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

TEST(AtomicFileWriter, WritesPieceByPieceAndShowsNothingUntilTheCommit) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "archive.json";
  test::writeFileBytes(target, "earlier");
  {
    AtomicFileWriter file(target, 0600);
    std::string expected;
    for (int piece = 0; piece < 50; ++piece) {
      const std::string bytes(1000 + piece, static_cast<char>('a' + piece % 26));
      file.write(bytes);
      expected += bytes;
    }
    EXPECT_EQ(test::fileBytes(target), "earlier") << "the target is the old file until the commit";
    file.commit();
    EXPECT_EQ(test::fileBytes(target), expected);
  }
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"archive.json"});
}

TEST(AtomicFileWriter, AWriterAbandonedBeforeItsCommitLeavesTheOldFileAndNoTemporaryFile) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "archive.json";
  test::writeFileBytes(target, "earlier");
  try {
    AtomicFileWriter file(target);
    file.write("half of a");
    throw std::runtime_error("the producer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(test::fileBytes(target), "earlier");
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"archive.json"});
}

// A write the file system refuses (here: past the process's file size limit, as a full disk
// refuses it) fails with the file's name, and gives the space back at once.
TEST(AtomicFileWriter, AFailedWriteRemovesTheTemporaryFileAtOnce) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "archive.json";
  test::writeFileBytes(target, "earlier");
  AtomicFileWriter file(target);
  file.write(std::string(4096, 'x'));

  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 8192;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string message;
  try {
    file.write(std::string(16384, 'y'));
  } catch (const AtomicFileError& error) {
    message = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_NE(message.find(target.string()), std::string::npos) << message;
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"archive.json"}) << "removed before the writer goes";
  EXPECT_THROW(file.commit(), AtomicFileError);
  EXPECT_EQ(test::fileBytes(target), "earlier");
}

// A crash or a power cut after the rename must find the whole new file: its bytes are flushed
// while the target is still the old file, and the folder, which holds the new name, after.
TEST(AtomicFileWriter, TheNewBytesReachTheDiskBeforeTheyReplaceTheTargetAndTheFolderAfter) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "archive.json";
  test::writeFileBytes(target, "earlier");
  test::FileSyncRecorder syncs;
  struct Seen {
    fs::path flushed;
    std::string target;
    std::string flushedBytes;
  };
  std::vector<Seen> seen;
  syncs.onSync([&](const fs::path& flushed) {
    seen.push_back({flushed, test::fileBytes(target), fs::is_regular_file(flushed) ? test::fileBytes(flushed) : ""});
  });
  {
    AtomicFileWriter file(target);
    file.write("the new ");
    file.write("archive");
    file.commit();
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].flushed.parent_path(), folder.path());
  EXPECT_NE(seen[0].flushed, target);
  EXPECT_EQ(seen[0].flushedBytes, "the new archive");
  EXPECT_EQ(seen[0].target, "earlier");
  EXPECT_EQ(seen[1].flushed, folder.path());
  EXPECT_EQ(seen[1].target, "the new archive");
}

// A disk that refuses the flush (failing, full, or turned read-only) fails the commit with the
// file's name: the target stays the old file and no temporary file is left.
TEST(AtomicFileWriter, AFlushTheDiskRefusesFailsTheCommitAndKeepsTheOldFile) {
  for (const int error : {EIO, EROFS, ENOSPC}) {
    SCOPED_TRACE(std::strerror(error));
    test::TemporaryFolder folder;
    const fs::path target = folder.path() / "archive.json";
    test::writeFileBytes(target, "earlier");
    test::FileSyncRecorder syncs;
    syncs.failWhen([&](const fs::path& flushed) { return flushed != folder.path(); }, error);
    AtomicFileWriter file(target);
    file.write("the new archive");
    try {
      file.commit();
      FAIL() << "expected AtomicFileError";
    } catch (const AtomicFileError& failure) {
      const std::string message = failure.what();
      EXPECT_NE(message.find(target.string()), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(error)), std::string::npos) << message;
    }
    EXPECT_EQ(test::fileBytes(target), "earlier");
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"archive.json"});
  }
}

// A writer killed before its commit leaves its temporary file; nothing ends it but the next
// sweep of its folder, which spares the file of a writer still at work.
TEST(AtomicFileLeftovers, AKilledWritersFileIsRemovedAndAWorkingWritersIsKept) {
  test::TemporaryFolder folder;
  const fs::path target = folder.path() / "archive.json";
  test::writeFileBytes(target, "earlier");
  const pid_t writer = ::fork();
  if (writer == 0) {
    try {
      AtomicFileWriter file(target);
      file.write(std::string(1 << 16, 'x'));
      ::raise(SIGKILL);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(folderNames(folder.path()).size(), 2u) << "the killed writer's temporary file is there";

  AtomicFileWriter working(target);
  working.write("new");
  EXPECT_EQ(removeLeftoverTemporaryFiles(folder.path(), "other.json"), 0u);
  EXPECT_EQ(removeLeftoverTemporaryFiles(folder.path(), "archive.json"), 1u);
  EXPECT_EQ(folderNames(folder.path()).size(), 2u) << "the working writer's file stays";
  EXPECT_EQ(removeLeftoverTemporaryFiles(folder.path(), "archive.json"), 0u);
  working.commit();
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"archive.json"});
  EXPECT_EQ(test::fileBytes(target), "new");
  EXPECT_EQ(removeLeftoverTemporaryFiles(folder.path() / "absent", "archive.json"), 0u);
}

// Written through a folder held open, the file lands in that folder, even when the folder's
// path has meanwhile been given to another.
TEST(AtomicFileAt, WritesIntoTheFolderHeldOpenWhateverIsRenamed) {
  test::TemporaryFolder folder;
  const fs::path held = folder.path() / "held";
  fs::create_directory(held);
  const int descriptor = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  fs::rename(held, folder.path() / "moved");
  fs::create_directory(held);

  writeFileAtomicallyAt(descriptor, "script.js", "first", 0644);
  writeFileAtomicallyAt(descriptor, "script.js", "second", 0644);
  ::close(descriptor);
  EXPECT_EQ(test::fileBytes(folder.path() / "moved" / "script.js"), "second");
  EXPECT_EQ(folderNames(folder.path() / "moved"), std::vector<std::string>{"script.js"});
  EXPECT_TRUE(folderNames(held).empty());
  struct stat status {};
  ASSERT_EQ(::stat((folder.path() / "moved" / "script.js").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(AtomicFile, MissingFolderFails) {
  test::TemporaryFolder folder;
  EXPECT_THROW(writeFileAtomically(folder.path() / "absent" / "file", "data"), AtomicFileError);
  EXPECT_TRUE(folderNames(folder.path()).empty());
}

}  // namespace
}  // namespace lanternmoss
