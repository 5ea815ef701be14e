#pragma once

// A helper program of a benchmark (an X server, a window manager, a bus), its standard output
// read line by line, killed by its process id when it goes.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace lanternmoss::bench {

class HelperProcess {
 public:
  // Starts `arguments` (looked up in PATH) with `extraEnvironment` before this process's own;
  // its standard error goes nowhere. Throws std::runtime_error when it cannot start.
  explicit HelperProcess(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment = {});
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess();

  pid_t pid() const { return pid_; }

  // The next line containing the text; throws after 20 seconds without one.
  std::string lineContaining(const std::string& text);
  // Everything it writes until it exits, and whether it exited with status 0; throws after 60
  // seconds.
  std::pair<bool, std::string> outputToEnd();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

}  // namespace lanternmoss::bench
