#include "tests/support/Sqlite3Tool.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "support/harness/Process.hpp"

namespace lanternmoss::test {

namespace {

// The store's own checkpoints may hold the file for a moment when the tool writes: it waits for
// them as a connection of the program would, instead of failing at once.
constexpr const char* kWaitForLocks = ".timeout 5000";

}  // namespace

std::string sqlite3Tool(const std::filesystem::path& database, const std::string& sql) {
  ProcessResult result =
      runProcess({"sqlite3", "-init", "/dev/null", "-batch", "-cmd", kWaitForLocks, database.string(), sql});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  return result.output;
}

Json sqlite3ToolRows(const std::filesystem::path& database, const std::string& sql) {
  ProcessResult result =
      runProcess({"sqlite3", "-init", "/dev/null", "-batch", "-json", "-cmd", kWaitForLocks, database.string(), sql});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  // The tool prints nothing at all for an empty result.
  return result.output.empty() ? Json::array() : parseJson(result.output);
}

Json sqlite3ToolRowsWhen(const std::filesystem::path& database, const std::string& sql,
                         const std::function<bool(const Json&)>& ready, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Json found = sqlite3ToolRows(database, sql);
  while (!ready(found) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    found = sqlite3ToolRows(database, sql);
  }
  return found;
}

}  // namespace lanternmoss::test
