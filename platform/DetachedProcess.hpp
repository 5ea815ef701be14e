#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace lanternmoss {

// A program that could not be started; the description says why.
class ProgramLaunchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Starts `program` with `arguments` in a session of its own, its standard input and output on
// /dev/null, with the application's environment and none of its other open files, and returns
// as soon as the program runs: it is never waited for and leaves no child behind. The
// arguments reach the program as they are; no shell sees them. Throws ProgramLaunchError when
// the program cannot be started (missing, not executable, no process left).
void startDetachedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace lanternmoss
