#pragma once

// Helpers of the storage tests: a store in a fresh folder, the sqlite3 tool as an
// independent reader, and child processes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "tests/platform/TemporaryFolder.hpp"

namespace lanternmoss::testing {

struct ProcessResult {
  int exitStatus = -1;  // the exit code, or -1 when the process did not exit normally
  std::string output;   // standard output and standard error together
};

// Runs a program (searched on PATH) with arguments and no shell, capturing its output.
inline ProcessResult runProcess(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  ProcessResult result;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, count);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

// What the sqlite3 command-line tool prints for the statements (list mode, "|" between
// columns, one line per row), failing the test when the tool fails.
inline std::string sqlite3Tool(const std::filesystem::path& database, const std::string& sql) {
  ProcessResult result = runProcess({"sqlite3", "-init", "/dev/null", "-batch", database.string(), sql});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  return result.output;
}

// The rows the sqlite3 tool returns, as a JSON array of objects keyed by column name.
inline Json sqlite3ToolRows(const std::filesystem::path& database, const std::string& sql) {
  ProcessResult result = runProcess({"sqlite3", "-init", "/dev/null", "-batch", "-json", database.string(), sql});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  // The tool prints nothing at all for an empty result.
  return result.output.empty() ? Json::array() : parseJson(result.output);
}

inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace lanternmoss::testing
