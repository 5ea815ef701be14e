// The words a person reads of a failure of the store, by what SQLite said happened; SQLite's own
// text is what the log keeps.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "storage/Database.hpp"
#include "storage/FailureDescription.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;

const std::string kFull =
    "The disk is full, so Lanternmoss could not save its data. Free some space on the disk and try again. What was "
    "saved before is kept.";
const std::string kDisk =
    "Lanternmoss could not read or write its data: the disk reported an error. Check the disk and try again. What "
    "was saved before is kept.";
const std::string kCannotOpen =
    "Lanternmoss could not open its data file. Check that its folder exists and that you may write to it.";
const std::string kNotADatabase =
    "Lanternmoss's data file is not one of its databases. Restore it from a backup, or move it aside to start "
    "afresh.";
const std::string kOther =
    "Lanternmoss could not read or save its data. Try again; if it keeps happening, the system log says why. What was "
    "saved before is kept.";

// What the failure of the action shows, and what the log keeps of it.
std::pair<std::string, std::string> shownAndLogged(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return {failureDescription(error), failureDetail(error).value_or("")};
  }
  ADD_FAILURE() << "nothing failed";
  return {};
}

TEST(FailureDescription, RealFailuresOfAFileAreToldInTheProgramsWords) {
  TemporaryFolder folder;
  const fs::path notADatabase = folder.path() / "notes.sqlite";
  test::writeFileBytes(notADatabase, std::string(8192, 'x'));
  const fs::path full = folder.path() / "full.sqlite";

  const auto [missing, missingLogged] =
      shownAndLogged([&] { Database database((folder.path() / "missing" / "Lanternmoss.sqlite").string()); });
  EXPECT_EQ(missing, kCannotOpen);
  EXPECT_EQ(missingLogged, "SQLite: unable to open database file (result code 14)");

  const auto [text, textLogged] = shownAndLogged([&] { Database database(notADatabase.string()); });
  EXPECT_EQ(text, kNotADatabase);
  EXPECT_EQ(textLogged, "SQLite: file is not a database (result code 26)");

  const auto [filled, filledLogged] = shownAndLogged([&] {
    Database database(full.string());
    database.execute("CREATE TABLE t (v TEXT);");
    const std::int64_t pages = *database.query("PRAGMA page_count;").at(0).find("page_count")->integer();
    database.query("PRAGMA max_page_count = " + std::to_string(pages) + ";");
    for (int row = 0; row < 1000; ++row) database.execute("INSERT INTO t VALUES (?);", {std::string(1000, 'v')});
  });
  EXPECT_EQ(filled, kFull);
  EXPECT_EQ(filledLogged, "SQLite: database or disk is full (result code 13)");
}

TEST(FailureDescription, EachKindOfDatabaseFailureHasItsWordsAndOtherFailuresKeepTheirOwn) {
  const struct {
    const char* what;
    int code;
    std::string shown;
  } cases[] = {
      {"disk I/O error", SQLITE_IOERR_WRITE, kDisk},
      {"disk I/O error", SQLITE_IOERR_FSYNC, kDisk},
      {"database or disk is full", SQLITE_FULL, kFull},
      {"attempt to write a readonly database", SQLITE_READONLY,
       "Lanternmoss could not save its data: its data file is read-only. Make the file and its folder writable for "
       "you and try again. What was saved before is kept."},
      {"database is locked", SQLITE_BUSY,
       "Lanternmoss's data is in use by another program. Try again in a moment. What was saved before is kept."},
      {"database disk image is malformed", SQLITE_CORRUPT,
       "Lanternmoss's data file is damaged. Restore it from a backup, or move it aside to start afresh."},
      {"UNIQUE constraint failed: rules.id", SQLITE_CONSTRAINT_UNIQUE, kOther},
      {"no such table: rules", SQLITE_ERROR, kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DatabaseError error(DatabaseError::Kind::stepFailed, c.what, c.code);
    EXPECT_EQ(failureDescription(error), c.shown);
    EXPECT_EQ(failureDetail(error), "SQLite: " + std::string(c.what) + " (result code " + std::to_string(c.code) + ")");
  }
  const std::runtime_error ours("Unsupported rule set version 2.");
  EXPECT_EQ(failureDescription(ours), "Unsupported rule set version 2.");
  EXPECT_EQ(failureDetail(ours), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
