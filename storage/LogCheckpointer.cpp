#include "storage/LogCheckpointer.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace lanternmoss {

LogCheckpointer::LogCheckpointer(std::string path) : path_(std::move(path)) {}

LogCheckpointer::~LogCheckpointer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool LogCheckpointer::logGrew(int pages) {
  if (pages < kCheckpointPages) return false;
  {
    std::unique_lock lock(mutex_);
    if (unavailable_) return true;
    if (pages >= kWriterCheckpointPages) {
      // SQLite runs one checkpoint at a time and fails a second at once, so the writer's own
      // copy waits for a round under way to end (a round never waits for the writer).
      idle_.wait(lock, [&] { return !running_; });
      return true;
    }
    requested_ = true;
    if (!thread_.joinable()) thread_ = std::thread(&LogCheckpointer::run, this);
  }
  wake_.notify_one();
  return false;
}

void LogCheckpointer::run() {
  sqlite3* connection = nullptr;
  // Read and write, never create: the writer's connection has made the file. Used by this
  // thread alone, so SQLite's own locking of the connection is not needed.
  if (sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(connection);
    const std::lock_guard lock(mutex_);
    unavailable_ = true;
    return;
  }
  // No busy handler: a checkpoint that meets the writer or a reader copies what it can and
  // returns at once, never waiting for a lock. Only a truncating one that finds the writer's
  // lock free takes it, while it copies the rest and flushes.
  sqlite3_busy_timeout(connection, 0);

  bool readOnce = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    running_ = true;
    lock.unlock();

    // A connection learns that the file is in the log's mode at its first read; until then a
    // checkpoint finds no log to copy.
    if (!readOnce)
      readOnce = sqlite3_exec(connection, "PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (readOnce &&
        sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) {
      std::error_code error;
      const std::uintmax_t logBytes = std::filesystem::file_size(path_ + "-wal", error);
      // A busy answer leaves the file as it is; the next request tries again.
      if (!error && logBytes > kTruncateBytes)
        sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    lock.lock();
    running_ = false;
    idle_.notify_all();
  }
  lock.unlock();
  sqlite3_close(connection);
}

}  // namespace lanternmoss
