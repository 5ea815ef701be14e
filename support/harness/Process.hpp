#pragma once

// Child processes run to completion, with their output collected.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lanternmoss::test {

struct ProcessResult {
  int exitStatus = -1;  // the exit code, or -1 when the process did not exit normally
  std::string output;   // standard output and standard error together
};

// Runs a program (searched on PATH) with arguments and no shell, and waits for it.
ProcessResult runProcess(const std::vector<std::string>& arguments);
// The same with variables set (a value) or removed (none) on top of the test's own environment.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& environment);

// Runs `body` in a forked copy of this process, with standard output and error going to the
// result, and waits for it. The child exits with 0 when `body` returns, 1 when it throws.
ProcessResult runForked(const std::function<void()>& body);

// The test's own environment with variables set (a value) or removed (none), as "NAME=value"
// entries. Made before a fork: the child, which has only the forking thread, must not allocate,
// since another thread may hold the allocator's lock at that moment.
std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes);
// Pointers to the texts, ending in a null one, as exec takes arguments and environments.
std::vector<char*> execList(std::vector<std::string>& texts);

// A program built beside the running test executable (helper tools of the test suites).
std::filesystem::path siblingProgram(const std::string& name);

// Whether PATH has the program, as a shell would find it.
bool programOnPath(const std::string& program);

// The tests' tray host: a strip 120 x 24 px at the top right of the screen that takes the tray
// icons. trayer where the release has it; Debian after 13 has stalonetray instead.
struct TrayHost {
  std::vector<std::string> command;
  std::string windowClass;  // what `xdotool search --class` finds its window by
};
TrayHost trayHost();

}  // namespace lanternmoss::test
