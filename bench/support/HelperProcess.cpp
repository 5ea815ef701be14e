#include "bench/support/HelperProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace lanternmoss::bench {

HelperProcess::HelperProcess(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment(extraEnvironment);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // A status pipe closed by the exec: a byte on it says the exec failed.
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    throw std::runtime_error("pipe failed");
  }
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // A bench stopped from outside (a signal, a time limit) takes its desktop with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(ends[1], STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    ::execvpe(argv[0], argv.data(), envp.data());
    const char failed = 1;
    (void)!::write(status[1], &failed, 1);
    ::_exit(127);
  }
  ::close(ends[1]);
  ::close(status[1]);
  output_ = ends[0];
  char failed = 0;
  const bool started = pid_ > 0 && ::read(status[0], &failed, 1) == 0;
  ::close(status[0]);
  if (!started) {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ::close(output_);
    output_ = -1;
    throw std::runtime_error("cannot start " + arguments[0]);
  }
}

HelperProcess::~HelperProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(output_);
}

std::pair<bool, std::string> HelperProcess::outputToEnd() {
  std::string output = std::move(pending_);
  pending_.clear();
  for (;;) {
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, 60'000) <= 0) throw std::runtime_error("a helper program did not end");
    char buffer[4096];
    const ssize_t count = ::read(output_, buffer, sizeof buffer);
    if (count <= 0) break;
    output.append(buffer, static_cast<std::size_t>(count));
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, output};
}

std::string HelperProcess::lineContaining(const std::string& text) {
  for (;;) {
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.find(text) != std::string::npos) return line;
    }
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, 20'000) <= 0) throw std::runtime_error("no line with " + text);
    char buffer[512];
    const ssize_t count = ::read(output_, buffer, sizeof buffer);
    if (count <= 0) throw std::runtime_error("output ended before " + text);
    pending_.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace lanternmoss::bench
