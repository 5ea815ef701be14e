#pragma once

// A forked copy of the test process that writes (to a database, say) and reports every write
// that has returned as one line on a pipe, until the test kills it: what a crash at any moment
// may lose is then checked against what was reported. Header only.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace lanternmoss::test {

class ReportingChild {
 public:
  // Runs `body` in the child with the pipe's writing end; the child exits with 3 should it
  // return or throw.
  explicit ReportingChild(const std::function<void(int reportFd)>& body) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
      ::close(ends[0]);
      try {
        body(ends[1]);
      } catch (...) {
      }
      ::_exit(3);
    }
    ::close(ends[1]);
    readEnd_ = ends[0];
  }
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;
  ~ReportingChild() { kill(); }

  // Writes one report line; a short write ends the child (a line is atomic on a pipe).
  static void report(int fd, const std::string& line) {
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
  }

  // Reads reports until `enough` holds for the text read so far or the child's output ends.
  void readUntil(const std::function<bool(const std::string&)>& enough) {
    char buffer[4096];
    ssize_t count = 0;
    while (!enough(received_) && (count = ::read(readEnd_, buffer, sizeof buffer)) > 0) received_.append(buffer, count);
  }

  // Kills the child at once, reads what it reported before it died and reaps it. True when
  // the kill ended it (false when it had ended by itself). Does nothing the second time.
  bool kill() {
    if (pid_ <= 0) return killed_;
    ::kill(pid_, SIGKILL);
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(readEnd_, buffer, sizeof buffer)) > 0) received_.append(buffer, count);
    ::close(readEnd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    killed_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return killed_;
  }

  // Everything read, the last line possibly cut short by the kill.
  const std::string& received() const { return received_; }
  // The exit code when the child ended by itself, else -1.
  int exitStatus() const { return exitStatus_; }

 private:
  pid_t pid_ = -1;
  int readEnd_ = -1;
  std::string received_;
  bool killed_ = false;
  int exitStatus_ = -1;
};

}  // namespace lanternmoss::test
