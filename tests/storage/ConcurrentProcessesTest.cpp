#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "storage/BucketStore.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/storage/CaughtDatabaseError.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::sqlite3Tool;

constexpr Date kNow = 1772353800;  // 2026-03-01T08:30:00Z

// lm_store_tool (tests/tools/StoreTool.cpp), a second process on the same file.
std::unique_ptr<ChildProcess> storeTool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{test::siblingProgram("lm_store_tool").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  test::ChildProcessOptions options;
  options.errorOutput = ChildProcess::ErrorOutput::merge;
  return std::make_unique<ChildProcess>(command, options);
}

// The ids the writes of both writers returned.
struct Reported {
  std::vector<std::string> sessions;
  std::vector<std::string> events;
};

TEST(StoreAcrossProcesses, TwoWritersAtOnceWaitForEachOtherAndKeepEveryWrite) {
  test::TemporaryFolder folder;
  const std::string path = (folder.path() / "Lanternmoss.sqlite").string();
  constexpr int kWrites = 200;
  const std::string busy = std::to_string(Database::kDefaultBusyTimeout.count());
  // Both open the new file at once, and creating the schema is a write as well.
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (int i = 0; i < 2; ++i) writers.push_back(storeTool({"write", path, std::to_string(kWrites), busy}));
  for (auto& writer : writers) ASSERT_EQ(writer->readLine(), "ready") << writer->output();
  // Then every write of each meets the other's.
  for (auto& writer : writers) writer->writeInput("go\n");

  Reported reported;
  for (auto& writer : writers) {
    for (int i = 0; i < kWrites; ++i) {
      const auto line = writer->readLine(60s);
      ASSERT_TRUE(line) << writer->output();
      std::istringstream words(*line);
      std::string kind, first, second;
      words >> kind >> first >> second;
      if (kind == "session") {
        reported.sessions.push_back(first);
        reported.events.push_back(second);
      } else if (kind == "event") {
        reported.events.push_back(first);
      } else {
        ADD_FAILURE() << "a write was refused: " << *line;
      }
    }
    EXPECT_EQ(writer->readLine(), "done");
    EXPECT_EQ(writer->wait(), 0);
  }

  // Every write that returned is in the file, and nothing else is.
  const auto sortedLines = [](std::vector<std::string> values, bool numeric) {
    std::sort(values.begin(), values.end(), [numeric](const std::string& a, const std::string& b) {
      return numeric ? std::stoll(a) < std::stoll(b) : a < b;
    });
    std::string text;
    for (const std::string& value : values) text += value + "\n";
    return text;
  };
  EXPECT_EQ(reported.events.size(), 2u * kWrites);
  EXPECT_EQ(sqlite3Tool(path, "SELECT id FROM bucket_events ORDER BY id;"), sortedLines(reported.events, true));
  EXPECT_EQ(sqlite3Tool(path, "SELECT id FROM focus_sessions ORDER BY id;"), sortedLines(reported.sessions, false));
  EXPECT_EQ(sqlite3Tool(path, "PRAGMA integrity_check;"), "ok\n");
}

TEST(StoreAcrossProcesses, AWriteMeetingAHeldLockFailsOnlyAfterTheBusyTimeOutAndWritesNothing) {
  test::TemporaryFolder folder;
  const std::string path = (folder.path() / "Lanternmoss.sqlite").string();
  test::FakeClock clock(kNow);
  // Short, so that the test is quick; the application waits Database::kDefaultBusyTimeout.
  constexpr auto kBusyTimeout = 300ms;
  BucketStore store(path, clock, kBusyTimeout);
  const std::string session =
      store
          .createSession(SamplingMode::standard, "Held", false, FocusScoringMode::strict, FocusSessionMode::cameraLess,
                         false, false, SessionOrigin::manual, "manual", kNow)
          .session.id;
  const auto contents = [&] {
    return sqlite3Tool(path,
                       "SELECT id, status, updated_at FROM focus_sessions; SELECT id, ts FROM bucket_events; "
                       "SELECT COUNT(*) FROM state_segments;");
  };
  const std::string before = contents();

  const auto holder = storeTool({"hold", path});
  ASSERT_EQ(holder->readLine(), "holding") << holder->output();
  const struct {
    const char* name;
    std::function<void()> write;
  } writes[] = {
      {"event",
       [&] {
         store.appendEvent(BucketID::rawIdle, session, kNow + 1, IdleEventPayload{true, 60});
       }},
      {"pause", [&] { store.pauseSession(session, "manual", kNow + 2); }},
      {"new session",
       [&] {
         store.createSession(SamplingMode::standard, std::nullopt, false, FocusScoringMode::strict,
                             FocusSessionMode::cameraLess, false, false, SessionOrigin::manual, "manual", kNow + 3);
       }},
      {"decision", [&] { store.recordDerivedState(session, SessionState::focused, "rule", {}, kNow + 4); }},
      {"opening a second store", [&] { BucketStore second(path, clock, kBusyTimeout); }},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.name);
    const auto start = std::chrono::steady_clock::now();
    const auto error = test::databaseError(write.write);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "database is locked");
    EXPECT_GE(waited, kBusyTimeout);
  }
  holder->writeInput("release\n");
  EXPECT_EQ(holder->readLine(), "released");
  EXPECT_EQ(holder->wait(), 0);
  EXPECT_EQ(contents(), before);

  // Once the lock is gone the same store writes again.
  store.appendEvent(BucketID::rawIdle, session, kNow + 5, IdleEventPayload{true, 60});
  EXPECT_EQ(sqlite3Tool(path, "SELECT COUNT(*) FROM bucket_events;"), "2\n");
}

}  // namespace
}  // namespace lanternmoss
