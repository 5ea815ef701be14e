#pragma once

// A store on a fresh database file, reopened at will, with the sqlite3 tool beside it as an
// independent reader. Shared by the rules, settings and archive tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {

class SettingsStoreFixture : public ::testing::Test {
 protected:
  std::filesystem::path databasePath() const { return folder_.path() / "Lanternmoss.sqlite"; }

  BucketStore& store() {
    if (!store_)
      store_ = std::make_unique<BucketStore>(databasePath().string(), clock_, busyTimeout_, log_.logger("Store"));
    return *store_;
  }
  // Closes the store and constructs it again on the same file, as the next launch does.
  BucketStore& reopen() {
    store_.reset();
    return store();
  }
  void close() { store_.reset(); }

  // Runs statements through the store's own connection with bound values.
  void execute(const std::string& sql, const std::vector<SQLiteValue>& bindings = {}) {
    store().database().execute(sql, bindings);
  }
  // What the sqlite3 tool prints for the statements.
  std::string tool(const std::string& sql) const { return sqlite3Tool(databasePath(), sql); }

  // The store's log lines.
  std::vector<std::string> logLines() const {
    std::vector<std::string> messages;
    for (const LogEntry& entry : log_.entries()) messages.push_back(entry.message);
    return messages;
  }

  TemporaryFolder folder_;
  CapturedLog log_;
  test::FakeClock clock_;
  // How long the store waits for another connection's lock; a test that meets one shortens it.
  std::chrono::milliseconds busyTimeout_ = Database::kDefaultBusyTimeout;
  std::unique_ptr<BucketStore> store_;
};

}  // namespace lanternmoss::test
