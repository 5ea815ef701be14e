#include "tests/support/Sqlite3Tool.hpp"

#include <gtest/gtest.h>

#include "tests/support/Process.hpp"

namespace lanternmoss::test {

std::string sqlite3Tool(const std::filesystem::path& database, const std::string& sql) {
  ProcessResult result = runProcess({"sqlite3", "-init", "/dev/null", "-batch", database.string(), sql});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  return result.output;
}

Json sqlite3ToolRows(const std::filesystem::path& database, const std::string& sql) {
  ProcessResult result = runProcess({"sqlite3", "-init", "/dev/null", "-batch", "-json", database.string(), sql});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  // The tool prints nothing at all for an empty result.
  return result.output.empty() ? Json::array() : parseJson(result.output);
}

}  // namespace lanternmoss::test
