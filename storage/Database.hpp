#pragma once

// The one thin layer between the application and SQLite: one connection, one
// statement per call, bound values, rows read into name-keyed maps (or, for reads of many
// rows, read in place by column position).

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lanternmoss {

class LogCheckpointer;

// A value bound to a statement or read from a result row. There is no BLOB case: the
// system stores none, and a BLOB read back is null.
class SQLiteValue {
 public:
  // `real` is the REAL (double) case; `double` itself cannot name a case in C++.
  enum class Kind { integer, real, text, null };

  SQLiteValue() = default;
  SQLiteValue(std::nullptr_t) {}
  // Booleans bind as INTEGER 1 or 0, the database's one form of a flag.
  template <std::integral T>
  SQLiteValue(T value) : value_(static_cast<std::int64_t>(value)) {}
  template <std::floating_point T>
  SQLiteValue(T value) : value_(static_cast<double>(value)) {}
  SQLiteValue(std::string value) : value_(std::move(value)) {}
  SQLiteValue(std::string_view value) : value_(std::string(value)) {}
  SQLiteValue(const char* value) : value_(std::string(value)) {}
  // An absent optional binds as NULL.
  template <class T>
  SQLiteValue(const std::optional<T>& value) : SQLiteValue(value ? SQLiteValue(*value) : SQLiteValue()) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::null; }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
  const double* real() const { return std::get_if<double>(&value_); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }

  bool operator==(const SQLiteValue&) const = default;

 private:
  // Alternatives in the order of Kind.
  std::variant<std::int64_t, double, std::string, std::monostate> value_{std::monostate{}};
};

// One result row; columns are looked up by name, never by position.
struct SQLiteRow {
  std::map<std::string, SQLiteValue> values;

  // The named column, or nullptr when the statement produced no such column.
  const SQLiteValue* find(std::string_view name) const;

  bool operator==(const SQLiteRow&) const = default;
};

// One row of a statement being stepped, read in place by column position: what queryEachRow
// hands over, so that a read of thousands of rows neither copies every column into a map nor
// looks each one up by name. Values read as readRow holds them (a text that is not valid
// UTF-8 comes repaired); a text's view lasts as long as the row view.
class RowView {
 public:
  explicit RowView(sqlite3_stmt* statement) : statement_(statement) {}
  RowView(const RowView&) = delete;
  RowView& operator=(const RowView&) = delete;

  int columnCount() const;
  SQLiteValue::Kind kind(int column) const;
  // The value if the column holds one of that type, else none.
  std::optional<std::int64_t> integer(int column) const;
  std::optional<double> real(int column) const;
  std::optional<std::string_view> text(int column) const;
  // The column as readRow stores it.
  SQLiteValue value(int column) const;

 private:
  friend class Database;
  friend class RowCursor;
  // Ends the views of the row before: the same view then serves the statement's next row.
  void nextRow() const { repaired_.clear(); }

  sqlite3_stmt* statement_;
  // Repaired texts, kept while the views handed out may be read.
  mutable std::deque<std::string> repaired_;
};

// Carries SQLite's own error text (or the one fixed open message) and its result code. The text
// is for the log: what a person reads of it is said in the program's words
// (FailureDescription.hpp).
class DatabaseError : public std::runtime_error {
 public:
  enum class Kind { openFailed, statementFailed, stepFailed };

  // SQLite's "SQL error or missing database" when no other code is known.
  static constexpr int kGenericResultCode = 1;

  DatabaseError(Kind kind, const std::string& message, int resultCode = kGenericResultCode)
      : std::runtime_error(message), kind_(kind), resultCode_(resultCode) {}

  Kind kind() const { return kind_; }
  std::string errorDescription() const { return what(); }
  // SQLite's extended result code of the failure.
  int resultCode() const { return resultCode_; }

 private:
  Kind kind_;
  int resultCode_;
};

// A prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
  sqlite3_stmt* handle() const { return handle_.get(); }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> handle_;
};

// The rows of one statement, each stepped when the caller asks for it, so that two reads in the
// same order can be walked side by side. The statement is prepared for this cursor alone, as
// queryEachRow's; a failed step throws DatabaseError.
class RowCursor {
 public:
  RowCursor(const RowCursor&) = delete;
  RowCursor& operator=(const RowCursor&) = delete;

  bool atEnd() const { return atEnd_; }
  // The current row (not at the end); it and its texts' views last until next().
  const RowView& row() const { return row_; }
  void next();

 private:
  friend class Database;
  // Steps to the first row.
  explicit RowCursor(Statement statement);

  Statement statement_;
  RowView row_;
  bool atEnd_ = false;
};

// "?, ?, ?": one parameter per value of an IN list, so its values are bound, never pasted.
std::string placeholderList(std::size_t count);

// Used by one thread at a time: the connection is not locked around each call.
class Database {
 public:
  // How long a statement waits for a lock another connection or process holds (a backup, the
  // sqlite3 tool, a second instance) before it fails with SQLite's busy error.
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

  // Opens or creates the file (its folder must exist) and switches it to write-ahead
  // logging. Fails with DatabaseError; a failed construction leaves nothing open.
  // `beforeWriting`, when given, runs on the open connection before it writes anything (the
  // switch writes the file's header), so a check that refuses the file leaves it as it was;
  // whatever it throws fails the construction.
  explicit Database(const std::string& path, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout,
                    const std::function<void(Database&)>& beforeWriting = {});

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Runs one statement that yields no row.
  void execute(const std::string& sql, const std::vector<SQLiteValue>& bindings = {});
  // Runs one statement and returns all its rows in SQLite's order.
  std::vector<SQLiteRow> query(const std::string& sql, const std::vector<SQLiteValue>& bindings = {});
  // Runs one statement and hands each row to onRow as it is stepped, in SQLite's order, so a
  // long result is never held at once. The statement is prepared for this call alone, so onRow
  // may run other statements on the connection; an exception from onRow ends the run.
  void queryEach(const std::string& sql, const std::vector<SQLiteValue>& bindings,
                 const std::function<void(const SQLiteRow&)>& onRow);

  // As queryEach, each row handed over as a RowView: for reads of many rows, which name their
  // columns in the statement and read them by position.
  void queryEachRow(const std::string& sql, const std::vector<SQLiteValue>& bindings,
                    const std::function<void(const RowView&)>& onRow);

  // A cursor over the statement's rows, at its first row.
  RowCursor rowCursor(const std::string& sql, const std::vector<SQLiteValue>& bindings);

  // The steps execute and query share. Only the first statement of the text is compiled.
  Statement prepare(const std::string& sql);
  // Binds values to the ? parameters in order; surplus values are ignored, missing ones stay NULL.
  // Texts are bound whole, NUL characters included, and read back whole.
  static void bind(const Statement& statement, const std::vector<SQLiteValue>& bindings);
  static SQLiteRow readRow(const Statement& statement);

  // The row id of the most recent successful insert on this connection.
  std::int64_t lastInsertRowID() const;
  // The rows the most recent insert, update or delete on this connection changed.
  std::int64_t changes() const;
  // Whether a transaction (or savepoint) is open on the connection.
  bool inTransaction() const;
  // The file the connection reads, as SQLite names it; empty for a database held in memory or
  // a temporary one, which no other connection can open.
  std::string filePath() const;
  // With the log, a commit does not wait for the disk; while this is on, each commit does, as
  // it does without the log. Nothing changes for a file without the log.
  void setEveryCommitWaitsForDisk(bool waits);
  // Copies the log into the file, flushing both, and flushes the file's folder too, so that a new
  // file's name survives with it: what was committed then stands without the log. Waits for
  // other connections as a statement does; one still in the way leaves the copy to a later
  // checkpoint, which is harmless after commits that waited for the disk. A failing disk throws.
  void copyLogIntoFile();

  // The write-ahead log's checkpoints run off the writer's commits, on a thread of their
  // own; none when the file has no log (an in-memory database).
  const LogCheckpointer* logCheckpointer() const { return checkpointer_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* connection) const;
  };

  // A statement of execute or query, taken from the cache for one call and reset (bindings
  // cleared) when the call ends, however it ends.
  class Lease;
  Lease lease(const std::string& sql);

  // SQLite's hook after every commit in the log's mode.
  static int logCommitted(void* database, sqlite3* connection, const char* schema, int pages);

  [[noreturn]] void fail(DatabaseError::Kind kind) const;
  // The failure of a kept statement's step. One whose schema changed under it (a table or
  // column gone) fails there, where the same text prepared afresh would fail at its prepare:
  // the failure reported is the one a fresh prepare gives.
  [[noreturn]] void failKeptStep(const std::string& sql) const;
  // Steps a bound statement to its end, calling onRow at every row; false when a step fails.
  template <class OnRow>
  bool stepRows(const Statement& statement, OnRow&& onRow);

  std::unique_ptr<sqlite3, Closer> connection_;
  // The statements of execute and query stay prepared, by their text: a live session runs the
  // same few statements for every input, and compiling them anew each time cost more than
  // running them. Declared after the connection, so they are finalized before it closes.
  std::unordered_map<std::string, Statement> statements_;
  // Declared after the connection, so it is stopped and its own connection closed first: the
  // writer's connection, the last to close, then copies what is left of the log and removes it.
  std::unique_ptr<LogCheckpointer> checkpointer_;
};

}  // namespace lanternmoss
