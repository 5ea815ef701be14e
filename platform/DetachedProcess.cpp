#include "platform/DetachedProcess.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileDescriptor.hpp"

extern char** environ;

namespace lanternmoss {
namespace {

[[noreturn]] void fail(const std::filesystem::path& program, int error) {
  throw ProgramLaunchError("Could not start " + program.filename().string() + ": " + std::strerror(error));
}

// Between fork and exec only async-signal-safe calls: the child reports its errno through
// the pipe and leaves.
[[noreturn]] void reportAndExit(int pipe, int error) {
  [[maybe_unused]] const ssize_t written = ::write(pipe, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

void startDetachedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // Everything the children need is prepared before the fork.
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const FileDescriptor devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!devNull.valid()) fail(program, errno);
  // Closed by a successful exec; carries the errno of a failed one.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) fail(program, errno);
  const FileDescriptor reader(report[0]);
  FileDescriptor writer(report[1]);

  const pid_t child = ::fork();
  if (child < 0) fail(program, errno);
  if (child == 0) {
    // The intermediate child leaves at once, so the program is adopted by init and nobody
    // has to wait for it.
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) reportAndExit(writer.get(), errno);
    if (grandchild > 0) ::_exit(0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (::dup2(devNull.get(), STDIN_FILENO) < 0 || ::dup2(devNull.get(), STDOUT_FILENO) < 0 ||
        ::dup2(devNull.get(), STDERR_FILENO) < 0)
      reportAndExit(writer.get(), errno);
    // The database, sockets and anything else open here stay ours.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(argv[0], argv.data(), environ);
    reportAndExit(writer.get(), errno);
  }
  writer = FileDescriptor();

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(reader.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof error)) fail(program, error);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(program, ECHILD);
}

}  // namespace lanternmoss
