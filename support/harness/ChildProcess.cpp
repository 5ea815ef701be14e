#include "support/harness/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/harness/Process.hpp"

namespace lanternmoss::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string resolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  throw std::runtime_error("Program not found on PATH: " + program);
}

int remainingMilliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, Options options) {
  if (arguments.empty()) throw std::invalid_argument("ChildProcess needs a program");
  // Everything the child needs is prepared before fork: between fork and exec only
  // async-signal-safe calls are allowed, and the test process may have threads.
  const std::string program = resolveProgram(arguments.front());
  const std::vector<char*> argv = execList(arguments);
  std::vector<std::string> environment = environmentWith(options.environment);
  const std::vector<char*> envp = execList(environment);

  int inputPipe[2];
  int outputPipe[2];
  if (::pipe2(inputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
    ::close(inputPipe[0]);
    ::close(inputPipe[1]);
    throw std::runtime_error("pipe failed");
  }
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the test died before the line above
    ::dup2(inputPipe[0], STDIN_FILENO);
    ::dup2(outputPipe[1], STDOUT_FILENO);
    if (options.errorOutput == ErrorOutput::merge) ::dup2(outputPipe[1], STDERR_FILENO);
    if (options.errorOutput == ErrorOutput::discard && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = child;
  if (devNull >= 0) ::close(devNull);
  ::close(inputPipe[0]);
  ::close(outputPipe[1]);
  input_ = inputPipe[1];
  outputFd_ = outputPipe[0];
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  // A child that stops reading must not kill the test with SIGPIPE on writeInput.
  ::signal(SIGPIPE, SIG_IGN);
  if (::pipe2(stopDrain_, O_CLOEXEC) != 0) {
    stop();
    throw std::runtime_error("pipe failed");
  }
  drain_ = std::thread([this] { drainOutput(); });
}

ChildProcess::~ChildProcess() {
  stop();
  // The draining thread is told to stop rather than waited for the output's end: a program the
  // child started may still hold its end of the pipe.
  if (drain_.joinable()) {
    const char stopNow = 0;
    while (::write(stopDrain_[1], &stopNow, 1) < 0 && errno == EINTR) {
    }
    drain_.join();
  }
  closeIfOpen(stopDrain_[0]);
  closeIfOpen(stopDrain_[1]);
  closeIfOpen(input_);
  closeIfOpen(outputFd_);
  closeIfOpen(pidFd_);
}

void ChildProcess::drainOutput() {
  for (;;) {
    pollfd ready[2] = {{outputFd_, POLLIN, 0}, {stopDrain_[0], POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready[1].revents != 0) return;
    char buffer[4096];
    const ssize_t count = ::read(outputFd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    const std::lock_guard lock(received_);
    if (count <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(count));
    arrived_.notify_all();
  }
  const std::lock_guard lock(received_);
  outputEnded_ = true;
  arrived_.notify_all();
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  std::unique_lock lock(received_);
  const bool ready =
      arrived_.wait_for(lock, timeout, [&] { return outputEnded_ || pending_.find('\n') != std::string::npos; });
  if (!ready) return std::nullopt;
  std::string line;
  if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
    line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
  } else {
    if (pending_.empty()) return std::nullopt;
    line = std::move(pending_);  // a last line without a line break
    pending_.clear();
  }
  output_ += line;
  output_ += '\n';
  return line;
}

std::optional<std::string> ChildProcess::waitForLine(const std::function<bool(std::string_view)>& matches,
                                                     std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    auto line = readLine(std::chrono::milliseconds(remainingMilliseconds(deadline)));
    if (!line) return std::nullopt;
    if (matches(*line)) return line;
  }
}

std::optional<std::string> ChildProcess::waitForLineContaining(std::string_view text,
                                                               std::chrono::milliseconds timeout) {
  return waitForLine([text](std::string_view line) { return line.find(text) != std::string_view::npos; }, timeout);
}

void ChildProcess::writeInput(std::string_view bytes) {
  if (input_ < 0) throw std::logic_error("the child's input is closed");
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("could not write to the child: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ChildProcess::closeInput() { closeIfOpen(input_); }

bool ChildProcess::reap(std::chrono::milliseconds timeout) {
  if (exitStatus_) return true;
  if (pidFd_ >= 0) {
    pollfd ended{pidFd_, POLLIN, 0};
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      const int polled = ::poll(&ended, 1, remainingMilliseconds(deadline));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      break;
    }
  }
  int status = 0;
  // Without a process descriptor (an old kernel) this waits without a bound.
  if (::waitpid(pid_, &status, 0) != pid_) return false;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (!reap(timeout)) return std::nullopt;
  return exitStatus_;
}

void ChildProcess::stop() {
  if (pid_ <= 0 || exitStatus_) return;
  ::kill(pid_, SIGTERM);
  if (reap(std::chrono::milliseconds(2000))) return;
  ::kill(pid_, SIGKILL);
  reap(kPatience);
}

}  // namespace lanternmoss::test
