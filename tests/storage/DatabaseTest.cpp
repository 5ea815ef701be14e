#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "storage/Database.hpp"
#include "storage/Transaction.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/storage/CaughtDatabaseError.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::databaseError;
using test::sqlite3Tool;
using test::TemporaryFolder;
using Kind = DatabaseError::Kind;

TEST(DatabaseOpen, CreatesANewFileInWriteAheadLogMode) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "new.sqlite";
  {
    Database database(path.string());
    database.execute("CREATE TABLE t (x INTEGER);");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path.string() + "-wal"));
    EXPECT_EQ(sqlite3Tool(path, "PRAGMA journal_mode;"), "wal\n");
    // In the log's mode a commit does not wait for the disk (NORMAL is 1).
    EXPECT_EQ(database.query("PRAGMA synchronous;").at(0).values.at("synchronous"), SQLiteValue(std::int64_t{1}));
  }
  EXPECT_EQ(sqlite3Tool(path, "PRAGMA journal_mode;"), "wal\n");
}

TEST(DatabaseOpen, InMemoryDatabaseOpensWithoutWriteAheadLog) {
  Database database(":memory:");
  EXPECT_EQ(database.query("PRAGMA journal_mode;").at(0).values.at("journal_mode"), SQLiteValue("memory"));
  // Without the log the full sync stays (FULL is 2).
  EXPECT_EQ(database.query("PRAGMA synchronous;").at(0).values.at("synchronous"), SQLiteValue(std::int64_t{2}));
}

TEST(DatabaseOpen, UnopenablePathsFailWithSQLiteText) {
  TemporaryFolder folder;
  fs::create_directory(folder.path() / "a-folder");
  const struct {
    const char* name;
    fs::path path;
  } cases[] = {
      {"missing folder", folder.path() / "missing" / "Lanternmoss.sqlite"},
      {"a folder where the file should be", folder.path() / "a-folder"},
      {"a path inside /proc", "/proc/self/Lanternmoss.sqlite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto error = databaseError([&] { Database database(c.path.string()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::openFailed);
    EXPECT_EQ(error->description, "unable to open database file");
  }
  EXPECT_TRUE(fs::is_directory(folder.path() / "a-folder"));
  EXPECT_TRUE(fs::is_empty(folder.path() / "a-folder"));
}

TEST(DatabaseOpen, AFileThatIsNotADatabaseFailsAndIsLeftAsItWas) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  std::string bytes = "This is a text file, not a database.\n";
  bytes.resize(8192, 'x');
  test::writeFileBytes(path, bytes);

  auto error = databaseError([&] { Database database(path.string()); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->kind, Kind::openFailed);
  EXPECT_EQ(error->description, "file is not a database");
  EXPECT_EQ(test::fileBytes(path), bytes);
  EXPECT_FALSE(fs::exists(path.string() + "-wal"));
}

// Runs the open inside a child process that sees `folder` through a read-only bind mount
// in a mount namespace of its own (root ignores permission bits, not a read-only mount).
// Returns "skip: ..." when the machine does not allow the namespace.
std::string openInReadOnlyFolder(const fs::path& folder, const fs::path& file) {
  return test::runForked([&] {
           if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
               ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
             std::printf("skip: no private read-only mount here");
             return;
           }
           try {
             Database database(file.string());
             std::printf("opened");
           } catch (const DatabaseError& error) {
             std::printf("%d:%s", static_cast<int>(error.kind()), error.errorDescription().c_str());
           }
         })
      .output;
}

TEST(DatabaseOpen, ReadOnlyFolderFailsAndLeavesAnExistingFileAlone) {
  TemporaryFolder folder;
  const fs::path existing = folder.path() / "existing.sqlite";
  sqlite3Tool(existing, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  const std::string before = test::fileBytes(existing);

  const std::string newFile = openInReadOnlyFolder(folder.path(), folder.path() / "new.sqlite");
  if (newFile.starts_with("skip:")) GTEST_SKIP() << newFile;
  EXPECT_EQ(newFile, std::to_string(static_cast<int>(Kind::openFailed)) + ":unable to open database file");
  EXPECT_FALSE(fs::exists(folder.path() / "new.sqlite"));

  // SQLite falls back to reading a file it cannot write; the switch to write-ahead
  // logging is the first write and fails.
  EXPECT_EQ(openInReadOnlyFolder(folder.path(), existing),
            std::to_string(static_cast<int>(Kind::stepFailed)) + ":attempt to write a readonly database");
  EXPECT_EQ(test::fileBytes(existing), before);
  EXPECT_EQ(sqlite3Tool(existing, "SELECT x FROM t;"), "1\n");
}

class DatabaseStatements : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  Database database{(folder.path() / "statements.sqlite").string()};
};

TEST_F(DatabaseStatements, RowsAreKeyedByTheNamesSQLiteReports) {
  const auto rows = database.query("SELECT 1, 2.5 AS half, 'text' AS t, NULL AS n, x'00ff' AS b, 7 AS n2, 8 AS n2;");
  ASSERT_EQ(rows.size(), 1u);
  const SQLiteRow expected{{
      {"1", SQLiteValue(1)},
      {"half", SQLiteValue(2.5)},
      {"t", SQLiteValue("text")},
      {"n", SQLiteValue()},
      {"b", SQLiteValue()},    // a BLOB reads as null
      {"n2", SQLiteValue(8)},  // the later of two equal names wins
  }};
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(rows[0].find("missing"), nullptr);
}

TEST_F(DatabaseStatements, StoredTypeDecidesTheCaseNotTheBinding) {
  database.execute("CREATE TABLE t (r REAL, i INTEGER, s TEXT);");
  database.execute("INSERT INTO t VALUES (?, ?, ?);", {SQLiteValue(3), SQLiteValue(4.0), SQLiteValue(5)});
  const auto row = database.query("SELECT r, i, s FROM t;").at(0);
  EXPECT_EQ(row.values.at("r").kind(), SQLiteValue::Kind::real);
  EXPECT_EQ(row.values.at("r"), SQLiteValue(3.0));
  EXPECT_EQ(row.values.at("i"), SQLiteValue(4));
  EXPECT_EQ(row.values.at("s"), SQLiteValue("5"));
}

TEST_F(DatabaseStatements, BindingsFillParametersInOrder) {
  database.execute("CREATE TABLE t (a, b, c);");
  // Fewer values than parameters: the rest stay NULL.
  database.execute("INSERT INTO t VALUES (?, ?, ?);", {SQLiteValue("first")});
  // More values than parameters: the surplus is ignored.
  database.execute("INSERT INTO t VALUES (?, ?, ?);", {1, 2.5, "three", "surplus"});
  const auto rows = database.query("SELECT a, b, c FROM t ORDER BY rowid;");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (SQLiteRow{{{"a", SQLiteValue("first")}, {"b", SQLiteValue()}, {"c", SQLiteValue()}}}));
  EXPECT_EQ(rows[1], (SQLiteRow{{{"a", SQLiteValue(1)}, {"b", SQLiteValue(2.5)}, {"c", SQLiteValue("three")}}}));
}

TEST_F(DatabaseStatements, TextIsStoredWholeWithItsNulsAndInvalidUtf8IsRepaired) {
  database.execute("CREATE TABLE t (s TEXT);");
  const std::string text("before\0after", 12);
  database.execute("INSERT INTO t VALUES (?);", {text});
  EXPECT_EQ(database.query("SELECT s FROM t;").at(0).values.at("s"), SQLiteValue(text));
  // A bound text finds the row only with all of its bytes.
  EXPECT_EQ(database.query("SELECT s FROM t WHERE s = ?;", {text}).size(), 1u);
  EXPECT_EQ(database.query("SELECT s FROM t WHERE s = ?;", {"before"}).size(), 0u);
  EXPECT_EQ(sqlite3Tool(folder.path() / "statements.sqlite", "SELECT hex(s) FROM t;"), "6265666F7265006166746572\n");
  // Repair goes on past a NUL.
  EXPECT_EQ(database.query("SELECT CAST(x'61ff0062ff' AS TEXT) AS s;").at(0).values.at("s"),
            SQLiteValue(std::string("a\xEF\xBF\xBD\0b\xEF\xBF\xBD", 9)));
}

TEST_F(DatabaseStatements, QueryOfNothingIsAnEmptyList) {
  database.execute("CREATE TABLE t (x);");
  EXPECT_TRUE(database.query("SELECT * FROM t WHERE x = ?;", {1}).empty());
}

// ---- queryEach ---------------------------------------------------------------------------

class RowsOneByOne : public DatabaseStatements {
 protected:
  void SetUp() override {
    database.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v);");
    for (int i = 1; i <= 5; ++i) database.execute("INSERT INTO t VALUES (?, ?);", {i, "v" + std::to_string(i)});
  }
  std::vector<SQLiteRow> collect(const std::string& sql, const std::vector<SQLiteValue>& bindings = {}) {
    std::vector<SQLiteRow> rows;
    database.queryEach(sql, bindings, [&](const SQLiteRow& row) { rows.push_back(row); });
    return rows;
  }
};

TEST_F(RowsOneByOne, HandsOverTheRowsQueryReturnsInTheSameOrder) {
  for (const auto& [sql, bindings] : std::vector<std::pair<std::string, std::vector<SQLiteValue>>>{
           {"SELECT * FROM t ORDER BY id DESC;", {}},
           {"SELECT id, v, NULL AS n FROM t WHERE id >= ? ORDER BY v;", {3}},
           {"SELECT * FROM t WHERE id > ?;", {99}},
       }) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(collect(sql, bindings), database.query(sql, bindings));
  }
  EXPECT_EQ(collect("SELECT id FROM t WHERE id > ?;", {3}).size(), 2u);
}

TEST_F(RowsOneByOne, TheCallbackMayRunOtherStatementsOnTheConnection) {
  const std::string sql = "SELECT id FROM t WHERE id >= ? ORDER BY id;";
  std::vector<std::int64_t> outer;
  std::size_t innerRows = 0;
  database.queryEach(sql, {2}, [&](const SQLiteRow& row) {
    outer.push_back(*row.values.at("id").integer());
    // The same text with other bindings, and more distinct texts than the connection keeps.
    innerRows += database.query(sql, {5}).size();
    for (int i = 0; i < 70; ++i) database.query("SELECT " + std::to_string(i) + " AS k;");
  });
  EXPECT_EQ(outer, (std::vector<std::int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(innerRows, 4u);
}

TEST_F(RowsOneByOne, AFailingStepOrCallbackEndsTheRunAndLeavesNoReadOpen) {
  int seen = 0;
  auto error = databaseError([&] {
    database.queryEach(
        "SELECT CASE WHEN id < 3 THEN id ELSE abs(-9223372036854775807 - 1) END AS x FROM t ORDER BY id;", {},
        [&](const SQLiteRow&) { ++seen; });
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Kind::stepFailed);
  EXPECT_EQ(error->description, "integer overflow");
  EXPECT_EQ(seen, 2);

  seen = 0;
  EXPECT_THROW(database.queryEach("SELECT * FROM t;", {},
                                  [&](const SQLiteRow&) {
                                    if (++seen == 2) throw std::runtime_error("stop");
                                  }),
               std::runtime_error);
  EXPECT_EQ(seen, 2);
  // A full checkpoint waits for no reader when none is left.
  Database other((folder.path() / "statements.sqlite").string());
  EXPECT_EQ(other.query("PRAGMA wal_checkpoint(TRUNCATE);").front().values.at("busy"), SQLiteValue(0));
  EXPECT_EQ(collect("SELECT * FROM t;").size(), 5u);
}

// Two cursors walked side by side, each row read in place, as a merge of two reads does.
TEST_F(RowsOneByOne, CursorsStepTheirRowsWhenAskedAndSideBySide) {
  database.execute("INSERT INTO t VALUES (6, CAST(x'61ff' AS TEXT));");
  RowCursor odd = database.rowCursor("SELECT id, v FROM t WHERE id % 2 = ? ORDER BY id;", {1});
  RowCursor even = database.rowCursor("SELECT id, v FROM t WHERE id % 2 = ? ORDER BY id;", {0});
  std::vector<std::pair<std::int64_t, std::string>> merged;
  while (!odd.atEnd() || !even.atEnd()) {
    RowCursor& next = even.atEnd() || (!odd.atEnd() && *odd.row().integer(0) < *even.row().integer(0)) ? odd : even;
    merged.emplace_back(*next.row().integer(0), std::string(*next.row().text(1)));
    next.next();
  }
  EXPECT_EQ(merged, (std::vector<std::pair<std::int64_t, std::string>>{
                        {1, "v1"}, {2, "v2"}, {3, "v3"}, {4, "v4"}, {5, "v5"}, {6, "a\xEF\xBF\xBD"}}));
  EXPECT_TRUE(odd.atEnd());
  odd.next();
  EXPECT_TRUE(odd.atEnd());
  EXPECT_TRUE(database.rowCursor("SELECT * FROM t WHERE id > ?;", {99}).atEnd());

  // A step that fails throws, at the first row or at a later one.
  const std::string overflow =
      "SELECT CASE WHEN id < ? THEN id ELSE abs(-9223372036854775807 - 1) END AS x FROM t ORDER BY id;";
  auto error = databaseError([&] { database.rowCursor(overflow, {1}); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->description, "integer overflow");
  RowCursor failing = database.rowCursor(overflow, {2});
  EXPECT_EQ(failing.row().integer(0), 1);
  error = databaseError([&] { failing.next(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Kind::stepFailed);
  EXPECT_TRUE(failing.atEnd());
}

TEST_F(DatabaseStatements, FailuresCarrySQLiteTextAndLeaveTheConnectionUsable) {
  database.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL);");
  database.execute("INSERT INTO t VALUES (1, 'one');");
  const struct {
    const char* name;
    std::function<void()> action;
    Kind kind;
    std::string description;
  } cases[] = {
      {"syntax error", [&] { database.query("SELEC 1;"); }, Kind::statementFailed, "near \"SELEC\": syntax error"},
      {"unknown table", [&] { database.query("SELECT * FROM missing;"); }, Kind::statementFailed,
       "no such table: missing"},
      {"unknown column", [&] { database.execute("UPDATE t SET nope = 1;"); }, Kind::statementFailed,
       "no such column: nope"},
      {"no statement in the text", [&] { database.execute("  -- nothing\n"); }, Kind::statementFailed, "not an error"},
      {"execute of a statement yielding a row", [&] { database.execute("SELECT 1;"); }, Kind::stepFailed,
       "another row available"},
      {"unique constraint", [&] { database.execute("INSERT INTO t VALUES (1, 'again');"); }, Kind::stepFailed,
       "UNIQUE constraint failed: t.id"},
      {"not-null constraint through a query",
       [&] { database.query("INSERT INTO t VALUES (2, ?) RETURNING id;", {nullptr}); }, Kind::stepFailed,
       "NOT NULL constraint failed: t.v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto error = databaseError(c.action);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, c.kind);
    EXPECT_EQ(error->description, c.description);
    EXPECT_EQ(database.query("SELECT v FROM t;").size(), 1u);
  }
}

TEST_F(DatabaseStatements, OnlyTheFirstStatementOfATextRuns) {
  database.execute("CREATE TABLE t (x); DROP TABLE t;");
  EXPECT_TRUE(database.query("SELECT * FROM t;").empty());
}

TEST_F(DatabaseStatements, LastInsertRowIDFollowsInserts) {
  database.execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, x);");
  database.execute("INSERT INTO t (x) VALUES (1);");
  EXPECT_EQ(database.lastInsertRowID(), 1);
  database.execute("INSERT INTO t (x) VALUES (2);");
  EXPECT_EQ(database.lastInsertRowID(), 2);
}

TEST_F(DatabaseStatements, ALockHeldByAnotherConnectionFailsOnlyAfterTheBusyTimeOut) {
  database.execute("CREATE TABLE t (x);");
  constexpr std::chrono::milliseconds kBusyTimeout{100};
  Database waiting((folder.path() / "statements.sqlite").string(), kBusyTimeout);
  Transaction holding(database);
  database.execute("INSERT INTO t VALUES (1);");
  const auto start = std::chrono::steady_clock::now();
  auto error = databaseError([&] { waiting.execute("INSERT INTO t VALUES (2);"); });
  EXPECT_GE(std::chrono::steady_clock::now() - start, kBusyTimeout);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, Kind::stepFailed);
  EXPECT_EQ(error->description, "database is locked");
}

// ---- Transaction ------------------------------------------------------------------------

class TransactionScopes : public DatabaseStatements {
 protected:
  void SetUp() override { database.execute("CREATE TABLE t (x);"); }
  std::string values() { return sqlite3Tool(folder.path() / "statements.sqlite", "SELECT group_concat(x) FROM t;"); }
};

TEST_F(TransactionScopes, CommitKeepsAndLeavingWithoutCommitUndoes) {
  {
    Transaction transaction(database);
    database.execute("INSERT INTO t VALUES (1);");
    transaction.commit();
  }
  {
    Transaction transaction(database);
    database.execute("INSERT INTO t VALUES (2);");
  }
  EXPECT_FALSE(database.inTransaction());
  EXPECT_EQ(values(), "1\n");
}

TEST_F(TransactionScopes, TheOutermostTakesTheWriteLockAtOnce) {
  Transaction transaction(database);
  Database other((folder.path() / "statements.sqlite").string(), std::chrono::milliseconds(10));
  auto error = databaseError([&] { other.execute("INSERT INTO t VALUES (9);"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->description, "database is locked");
}

TEST_F(TransactionScopes, NestedScopesUndoOnlyTheirOwnWrites) {
  {
    Transaction outer(database);
    database.execute("INSERT INTO t VALUES (1);");
    {
      Transaction inner(database);
      database.execute("INSERT INTO t VALUES (2);");
    }
    {
      Transaction inner(database);
      database.execute("INSERT INTO t VALUES (3);");
      inner.commit();
    }
    EXPECT_TRUE(database.inTransaction());
    outer.commit();
  }
  EXPECT_EQ(values(), "1,3\n");

  {
    Transaction outer(database);
    Transaction inner(database);
    database.execute("INSERT INTO t VALUES (4);");
    inner.commit();
  }
  EXPECT_EQ(values(), "1,3\n");
}

}  // namespace
}  // namespace lanternmoss
