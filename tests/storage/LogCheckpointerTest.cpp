#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "storage/Database.hpp"
#include "storage/LogCheckpointer.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/ReportingChild.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::sqlite3Tool;
using test::TemporaryFolder;

// Rows of about one page each, so that the log passes its threshold every thousand commits.
const std::string kRowText(3000, 'x');

std::uintmax_t logBytes(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(path.string() + "-wal", error);
  return error ? 0 : bytes;
}

// The child: commits one row at a time until it is killed, reporting each commit that has
// returned by its row id.
void commitUntilKilled(const fs::path& path, int fd) {
  Database database(path.string());
  database.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL);");
  for (;;) {
    database.execute("INSERT INTO t (v) VALUES (?);", {kRowText});
    test::ReportingChild::report(fd, std::to_string(database.lastInsertRowID()) + "\n");
  }
}

// The last complete line's number.
std::int64_t lastReported(const std::string& text) {
  const std::size_t end = text.rfind('\n');
  if (end == std::string::npos || end == 0) return 0;
  const std::size_t start = text.rfind('\n', end - 1);
  return std::stoll(text.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(LogCheckpoints, TheLogStaysBoundedOverALongRunAndAKilledWriterLosesNoCommittedRow) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "long-run.sqlite";
  test::ReportingChild child([&](int fd) { commitUntilKilled(path, fd); });

  // Commits of many times the threshold's worth of pages, the log's size looked at all along.
  constexpr std::int64_t kRows = 25 * LogCheckpointer::kCheckpointPages;
  std::uintmax_t largestLog = 0;
  child.readUntil([&](const std::string& received) {
    largestLog = std::max(largestLog, logBytes(path));
    return lastReported(received) >= kRows;
  });
  ASSERT_TRUE(child.kill()) << "the writer stopped on its own, exit status " << child.exitStatus();
  const std::int64_t reported = lastReported(child.received());
  ASSERT_GE(reported, kRows);

  // The log was copied back and reused or cut back all along: a writer this fast leaves the
  // copy little time to catch up, but the log never passes the length at which the writer
  // copies it itself (plus the few pages of the one commit that takes it there), while the
  // rows written are several times that.
  const std::uintmax_t boundBytes = (LogCheckpointer::kWriterCheckpointPages + 8) * (4096 + 24) + 32;
  ASSERT_GT(static_cast<std::uintmax_t>(kRows) * kRowText.size(), 2 * boundBytes);
  EXPECT_LE(largestLog, boundBytes);
  EXPECT_GT(fs::file_size(path), static_cast<std::uintmax_t>(kRows / 2) * kRowText.size());
  // Every commit that returned is there for an independent reader, and the file is sound.
  EXPECT_EQ(sqlite3Tool(path, "PRAGMA integrity_check;"), "ok\n");
  const std::string stored = sqlite3Tool(path, "SELECT count(*), min(id), max(id) FROM t;");
  const std::int64_t storedRows = std::stoll(stored);
  EXPECT_GE(storedRows, reported) << stored;
  EXPECT_EQ(stored, std::to_string(storedRows) + "|1|" + std::to_string(storedRows) + "\n");
}

TEST(LogCheckpoints, ALogHeldBackByAReaderIsCutBackOnceTheReaderEnds) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "held.sqlite";
  Database writer(path.string());
  writer.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL);");
  writer.execute("INSERT INTO t (v) VALUES (?);", {kRowText});

  // A reader in the middle of a read keeps the log from being copied past what it sees.
  Database reader(path.string());
  reader.execute("BEGIN;");
  ASSERT_EQ(reader.query("SELECT count(*) AS n FROM t;").at(0).values.at("n"), SQLiteValue(1));
  std::int64_t rows = 1;
  while (logBytes(path) <= LogCheckpointer::kTruncateBytes) {
    writer.execute("INSERT INTO t (v) VALUES (?);", {kRowText});
    ++rows;
  }
  EXPECT_EQ(reader.query("SELECT count(*) AS n FROM t;").at(0).values.at("n"), SQLiteValue(1));
  reader.execute("COMMIT;");

  // Once it has ended, the next commits get the whole log copied and the file cut back. The
  // wait is a bound for a failure, not a timing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (logBytes(path) > LogCheckpointer::kTruncateBytes && std::chrono::steady_clock::now() < deadline) {
    writer.execute("INSERT INTO t (v) VALUES (?);", {kRowText});
    ++rows;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(logBytes(path), LogCheckpointer::kTruncateBytes);
  EXPECT_EQ(sqlite3Tool(path, "SELECT count(*) FROM t;"), std::to_string(rows) + "\n");
}

}  // namespace
}  // namespace lanternmoss
