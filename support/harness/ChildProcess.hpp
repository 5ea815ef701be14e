#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lanternmoss::test {

enum class ChildErrorOutput {
  inherit,  // into the test's own standard error
  merge,    // into the captured standard output
  discard,
};

struct ChildProcessOptions {
  // Variables set (a value) or removed (none) on top of the test's own environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  ChildErrorOutput errorOutput = ChildErrorOutput::inherit;
};

// A program a test keeps running beside it (a bus daemon, a monitor, a server): started
// without a shell, its standard input and output connected to the test, and ended by its
// process id when the object goes, also when the test fails. Should the test process
// itself die, the kernel kills the child too. Its output is taken as it comes, whether or not
// the test reads it: a child that writes more than a pipe holds would otherwise stop in the
// middle of a write until the test read, and answer nothing meanwhile.
class ChildProcess {
 public:
  // How long a wait may take before the test gives up; a bound for failures, not a timing, and
  // generous: a sanitized child program on a loaded machine can take that long to answer.
  static constexpr std::chrono::milliseconds kPatience{60'000};

  using ErrorOutput = ChildErrorOutput;
  using Options = ChildProcessOptions;

  // Starts the program (searched on PATH unless it holds a "/"); throws
  // std::runtime_error when it cannot be started.
  explicit ChildProcess(std::vector<std::string> arguments, Options options = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // The next line of standard output without its line break; none when the output ends
  // or nothing arrives in time.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = kPatience);
  // Reads lines until one matches; none when the output ends or the time runs out first.
  std::optional<std::string> waitForLine(const std::function<bool(std::string_view)>& matches,
                                         std::chrono::milliseconds timeout = kPatience);
  std::optional<std::string> waitForLineContaining(std::string_view text,
                                                   std::chrono::milliseconds timeout = kPatience);
  // Every line read so far, each followed by a line break.
  const std::string& output() const { return output_; }

  void writeInput(std::string_view bytes);
  void closeInput();

  // Waits for the program to end by itself: its exit code, -1 when a signal ended it, or
  // none when it is still running after the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout = kPatience);

  // Ends the program now (SIGTERM, then SIGKILL if it lingers) and reaps it. Does
  // nothing once it has ended.
  void stop();

 private:
  bool reap(std::chrono::milliseconds timeout);
  // Takes the child's output as it comes, on a thread of its own, until told to stop.
  void drainOutput();

  pid_t pid_ = -1;
  int pidFd_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  // Tells the thread that takes the output to stop.
  int stopDrain_[2] = {-1, -1};
  std::thread drain_;
  std::mutex received_;
  std::condition_variable arrived_;
  // What the child wrote and no line has been read of yet, and whether its output has ended:
  // shared with the draining thread, under `received_`.
  std::string pending_;
  bool outputEnded_ = false;
  std::string output_;
  std::optional<int> exitStatus_;
};

}  // namespace lanternmoss::test
