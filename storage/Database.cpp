#include "storage/Database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include "model/Json.hpp"
#include "model/Utf8.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/FileSync.hpp"
#include "storage/LogCheckpointer.hpp"

namespace lanternmoss {

namespace {

// A connection is used by one thread at a time (the store's by the main loop alone), so SQLite
// need not lock it around every call: a month's read makes tens of thousands of them.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

// SQLite counts every allocation of every connection under one process-wide lock unless told
// not to; connections read on several threads at once would take turns at that lock. Set before
// SQLite's first use, which every connection goes through; a refusal (SQLite started already)
// leaves the counting on, which costs only time.
void stopCountingMemory() {
  static const bool stopped = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  static_cast<void>(stopped);
}

std::string errorText(sqlite3* connection) {
  const char* message = sqlite3_errmsg(connection);
  return message ? message : "";
}

}  // namespace

std::string placeholderList(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
  return text;
}

const SQLiteValue* SQLiteRow::find(std::string_view name) const {
  auto it = values.find(std::string(name));
  return it == values.end() ? nullptr : &it->second;
}

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void Database::Closer::operator()(sqlite3* connection) const { sqlite3_close(connection); }

Database::Database(const std::string& path, std::chrono::milliseconds busyTimeout,
                   const std::function<void(Database&)>& beforeWriting) {
  stopCountingMemory();
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &handle, kOpenFlags, nullptr);
  if (result != SQLITE_OK) {
    std::string message = errorText(handle);
    const int code = handle != nullptr ? sqlite3_extended_errcode(handle) : result;
    sqlite3_close(handle);
    throw DatabaseError(DatabaseError::Kind::openFailed, message, code);
  }
  if (!handle) throw DatabaseError(DatabaseError::Kind::openFailed, "Failed to open database.", SQLITE_NOMEM);
  connection_.reset(handle);
  // Before the first statement: even opening may meet another process's lock.
  sqlite3_busy_timeout(handle, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                   busyTimeout.count(), 0, std::numeric_limits<int>::max())));
  // The mode in force is not checked: a database that cannot use write-ahead logging
  // (an in-memory one) keeps the mode SQLite gives it. A failure here (a file that is
  // not a database shows only now) fails the construction, and the connection closes.
  //
  // While another process switches the same new file, the switch can meet a busy lock without
  // SQLite asking its busy handler, so this one statement waits here instead, as long.
  const auto deadline = std::chrono::steady_clock::now() + busyTimeout;
  for (;;) {
    try {
      if (beforeWriting) beforeWriting(*this);
      const std::vector<SQLiteRow> mode = query("PRAGMA journal_mode = WAL;");
      // With the write-ahead log a commit need not wait for the disk: a crash of the program
      // still loses nothing, and a power cut can lose the last commits but never corrupts the
      // file. Without it (a file that cannot take the log) the full sync stays, since there
      // that setting could corrupt the file.
      const SQLiteValue* journal = mode.empty() ? nullptr : mode.front().find("journal_mode");
      if (journal && journal->text() && *journal->text() == "wal") {
        execute("PRAGMA synchronous = NORMAL;");
        // Replaces SQLite's automatic checkpoint, which ran inside the commit that took the log
        // past its threshold and made that one input wait for two flushes of the disk.
        checkpointer_ = std::make_unique<LogCheckpointer>(path);
        sqlite3_wal_hook(handle, &Database::logCommitted, this);
      }
      return;
    } catch (const DatabaseError&) {
      if (sqlite3_errcode(handle) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Database::~Database() {
  if (connection_) sqlite3_wal_hook(connection_.get(), nullptr, nullptr);
}

int Database::logCommitted(void* database, sqlite3* connection, const char* schema, int pages) {
  auto* self = static_cast<Database*>(database);
  // Copied here, as SQLite's automatic checkpoint does, only where the checkpoints of their
  // own cannot keep the log bounded.
  if (self->checkpointer_->logGrew(pages)) sqlite3_wal_checkpoint(connection, schema);
  return SQLITE_OK;
}

void Database::setEveryCommitWaitsForDisk(bool waits) {
  if (checkpointer_) execute(waits ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = NORMAL;");
}

void Database::copyLogIntoFile() {
  sqlite3* connection = connection_.get();
  // A full copy syncs the log before and the file after; without a log every commit already
  // synced the file.
  const int result = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (result != SQLITE_OK && result != SQLITE_BUSY && result != SQLITE_LOCKED) fail(DatabaseError::Kind::stepFailed);
  const char* file = sqlite3_db_filename(connection, "main");
  if (file == nullptr || *file == '\0') return;  // in memory
  // A folder that cannot be opened for reading, or a file system that cannot flush a folder
  // (EINVAL), leaves the file's own flushes to stand; a flush that fails is a failing disk.
  const FileDescriptor folder(
      ::open(std::filesystem::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid() && syncToDisk(folder.get()) != 0 && errno != EINVAL)
    throw DatabaseError(
        DatabaseError::Kind::stepFailed,
        "The database's folder could not be flushed to disk (" + std::generic_category().message(errno) + ").",
        SQLITE_IOERR_DIR_FSYNC);
}

void Database::fail(DatabaseError::Kind kind) const {
  throw DatabaseError(kind, errorText(connection_.get()), sqlite3_extended_errcode(connection_.get()));
}

void Database::failKeptStep(const std::string& sql) const {
  sqlite3* connection = connection_.get();
  const std::string stepMessage = errorText(connection);
  const int stepCode = sqlite3_extended_errcode(connection);
  // Only a plain error can stem from a failed re-preparation; a constraint, a lock or an I/O
  // failure is the step's own, and a fresh prepare would not meet it.
  const int code = sqlite3_errcode(connection);
  if (code == SQLITE_ERROR || code == SQLITE_SCHEMA) {
    sqlite3_stmt* fresh = nullptr;
    const int result = sqlite3_prepare_v2(connection, sql.c_str(), -1, &fresh, nullptr);
    const std::string prepareMessage = errorText(connection);
    const int prepareCode = sqlite3_extended_errcode(connection);
    sqlite3_finalize(fresh);
    if (result != SQLITE_OK || !fresh)
      throw DatabaseError(DatabaseError::Kind::statementFailed, prepareMessage, prepareCode);
  }
  throw DatabaseError(DatabaseError::Kind::stepFailed, stepMessage, stepCode);
}

Statement Database::prepare(const std::string& sql) {
  sqlite3_stmt* handle = nullptr;
  const int result = sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &handle, nullptr);
  Statement statement(handle);
  if (result != SQLITE_OK || !handle) fail(DatabaseError::Kind::statementFailed);
  return statement;
}

void Database::bind(const Statement& statement, const std::vector<SQLiteValue>& bindings) {
  sqlite3_stmt* handle = statement.handle();
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const int position = static_cast<int>(i + 1);
    const SQLiteValue& value = bindings[i];
    switch (value.kind()) {
      case SQLiteValue::Kind::integer:
        sqlite3_bind_int64(handle, position, *value.integer());
        break;
      case SQLiteValue::Kind::real:
        sqlite3_bind_double(handle, position, *value.real());
        break;
      case SQLiteValue::Kind::text:
        // With its length, so that a NUL inside the text neither ends it nor drops what follows.
        sqlite3_bind_text64(handle, position, value.text()->data(), value.text()->size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        break;
      case SQLiteValue::Kind::null:
        sqlite3_bind_null(handle, position);
        break;
    }
  }
}

int RowView::columnCount() const { return sqlite3_column_count(statement_); }

SQLiteValue::Kind RowView::kind(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      return SQLiteValue::Kind::integer;
    case SQLITE_FLOAT:
      return SQLiteValue::Kind::real;
    case SQLITE_TEXT:
      return SQLiteValue::Kind::text;
    default:
      return SQLiteValue::Kind::null;  // NULL, and BLOB, which the system never stores
  }
}

std::optional<std::int64_t> RowView::integer(int column) const {
  if (kind(column) != SQLiteValue::Kind::integer) return std::nullopt;
  return sqlite3_column_int64(statement_, column);
}

std::optional<double> RowView::real(int column) const {
  if (kind(column) != SQLiteValue::Kind::real) return std::nullopt;
  return sqlite3_column_double(statement_, column);
}

std::optional<std::string_view> RowView::text(int column) const {
  // The type is asked before the text, which would convert the stored value.
  if (kind(column) != SQLiteValue::Kind::text) return std::nullopt;
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // The length is taken after the text, as SQLite asks; it counts any NUL inside.
  const std::string_view text =
      data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
           : std::string_view();
  // Nearly every stored text is valid already; only the rest is copied piece by piece.
  if (isValidUtf8(text)) return text;
  return repaired_.emplace_back(repairUtf8(text));
}

SQLiteValue RowView::value(int column) const {
  switch (kind(column)) {
    case SQLiteValue::Kind::integer:
      return *integer(column);
    case SQLiteValue::Kind::real:
      return *real(column);
    case SQLiteValue::Kind::text:
      return std::string(*text(column));
    case SQLiteValue::Kind::null:
      break;
  }
  return {};
}

SQLiteRow Database::readRow(const Statement& statement) {
  const RowView view(statement.handle());
  SQLiteRow row;
  const int count = view.columnCount();
  for (int column = 0; column < count; ++column) {
    const char* name = sqlite3_column_name(statement.handle(), column);
    row.values.insert_or_assign(name ? name : "", view.value(column));
  }
  return row;
}

class Database::Lease {
 public:
  explicit Lease(const Statement& statement) : statement_(statement) {}
  ~Lease() {
    // The error of a failed step has been taken already; resetting only ends the statement's run.
    sqlite3_reset(statement_.handle());
    sqlite3_clear_bindings(statement_.handle());
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  const Statement& statement() const { return statement_; }

 private:
  const Statement& statement_;
};

Database::Lease Database::lease(const std::string& sql) {
  auto cached = statements_.find(sql);
  if (cached == statements_.end()) {
    // Texts that vary (one placeholder per id of an IN list) must not grow the cache for ever.
    constexpr std::size_t kCachedStatementLimit = 64;
    if (statements_.size() >= kCachedStatementLimit) statements_.clear();
    cached = statements_.emplace(sql, prepare(sql)).first;
  }
  return Lease(cached->second);
}

void Database::execute(const std::string& sql, const std::vector<SQLiteValue>& bindings) {
  const Lease lease = this->lease(sql);
  bind(lease.statement(), bindings);
  if (sqlite3_step(lease.statement().handle()) != SQLITE_DONE) failKeptStep(sql);
}

template <class OnRow>
bool Database::stepRows(const Statement& statement, OnRow&& onRow) {
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement.handle())) == SQLITE_ROW) onRow();
  return result == SQLITE_DONE;
}

std::vector<SQLiteRow> Database::query(const std::string& sql, const std::vector<SQLiteValue>& bindings) {
  const Lease lease = this->lease(sql);
  bind(lease.statement(), bindings);
  std::vector<SQLiteRow> rows;
  if (!stepRows(lease.statement(), [&] { rows.push_back(readRow(lease.statement())); })) failKeptStep(sql);
  return rows;
}

void Database::queryEach(const std::string& sql, const std::vector<SQLiteValue>& bindings,
                         const std::function<void(const SQLiteRow&)>& onRow) {
  // Not from the cache: onRow may run statements that would reset or evict a kept one.
  const Statement statement = prepare(sql);
  bind(statement, bindings);
  if (!stepRows(statement, [&] { onRow(readRow(statement)); })) fail(DatabaseError::Kind::stepFailed);
}

void Database::queryEachRow(const std::string& sql, const std::vector<SQLiteValue>& bindings,
                            const std::function<void(const RowView&)>& onRow) {
  // Not from the cache, as queryEach.
  const Statement statement = prepare(sql);
  bind(statement, bindings);
  // One view for all the rows: a view costs allocations, a read has tens of thousands of rows.
  const RowView row(statement.handle());
  if (!stepRows(statement, [&] {
        row.nextRow();
        onRow(row);
      }))
    fail(DatabaseError::Kind::stepFailed);
}

RowCursor Database::rowCursor(const std::string& sql, const std::vector<SQLiteValue>& bindings) {
  Statement statement = prepare(sql);
  bind(statement, bindings);
  return RowCursor(std::move(statement));
}

RowCursor::RowCursor(Statement statement) : statement_(std::move(statement)), row_(statement_.handle()) { next(); }

void RowCursor::next() {
  if (atEnd_) return;
  row_.nextRow();
  const int result = sqlite3_step(statement_.handle());
  if (result == SQLITE_ROW) return;
  atEnd_ = true;
  if (result != SQLITE_DONE) {
    sqlite3* connection = sqlite3_db_handle(statement_.handle());
    throw DatabaseError(DatabaseError::Kind::stepFailed, errorText(connection), sqlite3_extended_errcode(connection));
  }
}

std::int64_t Database::lastInsertRowID() const { return sqlite3_last_insert_rowid(connection_.get()); }

std::int64_t Database::changes() const { return sqlite3_changes64(connection_.get()); }

bool Database::inTransaction() const { return sqlite3_get_autocommit(connection_.get()) == 0; }

std::string Database::filePath() const {
  const char* path = sqlite3_db_filename(connection_.get(), "main");
  return path ? std::string(path) : std::string();
}

}  // namespace lanternmoss
