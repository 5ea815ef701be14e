// The connection keeps the statements of execute and query prepared between calls. Reuse must
// never show: each call starts from fresh bindings, sees the current schema, holds no lock
// once it returns, and the connection still closes cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/Database.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/storage/CaughtDatabaseError.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

using test::databaseError;
using test::TemporaryFolder;
using Kind = DatabaseError::Kind;

class StatementReuse : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return folder.path() / "reuse.sqlite"; }

  TemporaryFolder folder;
  std::optional<Database> database{std::in_place, path().string()};
};

TEST_F(StatementReuse, EachCallStartsFromItsOwnBindings) {
  const std::string sql = "SELECT ?1 AS a, ?2 AS b;";
  ASSERT_EQ(database->query(sql, {1, 2}).front().values.at("b"), SQLiteValue(2));
  EXPECT_EQ(database->query(sql, {3}).front().values.at("b"), SQLiteValue());
}

TEST_F(StatementReuse, AStatementRunsAgainAfterItFailed) {
  database->execute("CREATE TABLE u (x INTEGER UNIQUE);");
  const std::string insert = "INSERT INTO u (x) VALUES (?);";
  database->execute(insert, {1});
  EXPECT_THROW(database->execute(insert, {1}), DatabaseError);
  database->execute(insert, {2});
  EXPECT_THROW(database->execute("SELECT x FROM u;"), DatabaseError);  // yields a row
  EXPECT_EQ(database->query("SELECT group_concat(x) AS xs FROM u;").front().values.at("xs"), SQLiteValue("1,2"));
}

TEST_F(StatementReuse, AKeptStatementSeesColumnsAddedLater) {
  database->execute("CREATE TABLE t (x);");
  database->execute("INSERT INTO t VALUES (1);");
  ASSERT_EQ(database->query("SELECT * FROM t;").front().values.size(), 1u);
  database->execute("ALTER TABLE t\nADD COLUMN y INTEGER NOT NULL DEFAULT 5;");
  const auto rows = database->query("SELECT * FROM t;");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().values.at("y"), SQLiteValue(5));
}

TEST_F(StatementReuse, AKeptStatementFailsAsTheSameTextPreparedAfreshWould) {
  struct Case {
    const char* name;
    std::string statement;
    std::vector<SQLiteValue> bindings;
    std::string change;  // run after the statement was kept, on this or on another connection
    bool changedElsewhere;
    Kind kind;
    std::string message;
  };
  const std::vector<Case> cases{
      {"table dropped", "SELECT x FROM t;", {}, "DROP TABLE t;", false, Kind::statementFailed, "no such table: t"},
      {"column dropped",
       "SELECT y FROM t;",
       {},
       "ALTER TABLE t DROP COLUMN y;",
       false,
       Kind::statementFailed,
       "no such column: y"},
      {"table dropped by another connection",
       "INSERT INTO t (x) VALUES (?);",
       {7},
       "DROP TABLE t;",
       true,
       Kind::statementFailed,
       "no such table: t"},
      {"a constraint still fails at the step",
       "INSERT INTO t (x) VALUES (?);",
       {1},
       "CREATE UNIQUE INDEX tx ON t (x);",
       false,
       Kind::stepFailed,
       "UNIQUE constraint failed: t.x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    database->execute("DROP TABLE IF EXISTS t;");
    database->execute("CREATE TABLE t (x, y);");
    database->execute("INSERT INTO t (x, y) VALUES (1, 2);");
    // Keep the statement prepared: a run that succeeds, undone where it wrote.
    database->execute("SAVEPOINT keep;");
    database->query(c.statement, c.bindings);
    database->execute("ROLLBACK TO keep;");
    database->execute("RELEASE keep;");
    if (c.changedElsewhere)
      Database(path().string()).execute(c.change);
    else
      database->execute(c.change);

    const auto kept = databaseError([&] { database->query(c.statement, c.bindings); });
    const auto fresh = databaseError([&] { Database(path().string()).query(c.statement, c.bindings); });
    ASSERT_TRUE(kept && fresh);
    EXPECT_EQ(kept->kind, c.kind);
    EXPECT_EQ(kept->description, c.message);
    EXPECT_EQ(*kept, *fresh);
    if (c.kind == Kind::statementFailed) {
      const auto executed = databaseError([&] { database->execute(c.statement, c.bindings); });
      EXPECT_EQ(executed, kept);
    }
  }
}

TEST_F(StatementReuse, NoCallLeavesAReadOpenForOtherConnections) {
  database->execute("CREATE TABLE t (x);");
  for (int i = 0; i < 3; ++i) database->execute("INSERT INTO t VALUES (?);", {i});
  database->query("SELECT x FROM t;");
  EXPECT_THROW(database->execute("SELECT x FROM t;"), DatabaseError);
  // A full checkpoint waits for no reader when none is left.
  Database other(path().string());
  EXPECT_EQ(other.query("PRAGMA wal_checkpoint(TRUNCATE);").front().values.at("busy"), SQLiteValue(0));
}

TEST_F(StatementReuse, ClosingFinalizesEveryKeptStatement) {
  database->execute("CREATE TABLE t (x);");
  // More distinct texts than are kept at once.
  for (int i = 0; i < 150; ++i) database->execute("INSERT INTO t VALUES (" + std::to_string(i) + ");");
  EXPECT_EQ(database->query("SELECT count(*) AS n FROM t;").front().values.at("n"), SQLiteValue(150));
  database.reset();
  // Only a connection that really closed folds its log back and removes it.
  EXPECT_FALSE(std::filesystem::exists(path().string() + "-wal"));
  EXPECT_EQ(test::sqlite3Tool(path(), "SELECT count(*) FROM t;"), "150\n");
}

}  // namespace
}  // namespace lanternmoss
