#include "support/harness/Process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>

namespace lanternmoss::test {
namespace {

// What a child wrote to the pipe's reading end until it ended, and how it ended.
ProcessResult collected(int readEnd, pid_t child) {
  ProcessResult result;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = ::read(readEnd, buffer, sizeof buffer)) > 0) result.output.append(buffer, count);
  ::close(readEnd);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace

ProcessResult runForked(const std::function<void()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);  // nothing buffered before the fork is written twice
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    int status = 0;
    try {
      body();
    } catch (...) {
      status = 1;
    }
    std::fflush(nullptr);
    // No exit handlers or static destructors: they belong to the parent.
    ::_exit(status);
  }
  ::close(pipeEnds[1]);
  return collected(pipeEnds[0], child);
}

ProcessResult runProcess(const std::vector<std::string>& arguments) { return runProcess(arguments, {}); }

ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& environment) {
  // Spawned, not forked: a fork copies the page tables of this (sanitized, large) process for
  // every child, which made each short tool run cost a tenth of a second.
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> entries = environmentWith(environment);
  const std::vector<char*> argv = execList(argumentTexts);
  const std::vector<char*> envp = execList(entries);
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  pid_t child = 0;
  const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  ProcessResult result;
  if (failed != 0) {
    ::close(pipeEnds[0]);
    result.exitStatus = 127;  // as a shell says of a program it cannot run
    result.output = std::string(argv[0]) + ": cannot be started";
    return result;
  }
  return collected(pipeEnds[0], child);
}

std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) variables[std::string(text.substr(0, equals))] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> execList(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

std::filesystem::path siblingProgram(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

bool programOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string candidate = std::string(folders.substr(0, colon)) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return false;
}

TrayHost trayHost() {
  if (programOnPath("trayer") || !programOnPath("stalonetray"))
    return {{"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--heighttype",
             "pixel", "--height", "24"},
            "trayer"};
  // Five slots of 24 px in a row, at the top right; no configuration file of the user's is read.
  return {{"stalonetray", "--config", "/dev/null", "--icon-size", "24", "--geometry", "5x1-0+0", "--grow-gravity", "E",
           "--icon-gravity", "NE", "--window-type", "dock"},
          "stalonetray"};
}

}  // namespace lanternmoss::test
