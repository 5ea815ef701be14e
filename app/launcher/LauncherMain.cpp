// lanternmoss: what the user (the menu, the login item, a link) starts. It hands everything to
// the application program beside it, lanternmoss-app, with the same arguments and in the same
// process; `lanternmoss --hook <command> [arguments]` it answers itself, as the test hook's
// client, without loading the application's libraries (seconds for a sanitized build on a busy
// machine): it sends the command to the running instance and prints the answer.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/InstanceClient.hpp"

namespace {

void writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Exits 0 with the answer on standard output, 1 when the command failed, 3 without an instance.
int runHookClient(const std::vector<std::string>& command) {
  if (command.empty()) {
    writeAll(STDERR_FILENO, "usage: lanternmoss --hook <command> [arguments]\n");
    return 2;
  }
  const auto reply = lanternmoss::sendInstanceHook(command);
  if (!reply) {
    writeAll(STDERR_FILENO, "lanternmoss: no running instance answered\n");
    return 3;
  }
  if (!reply->ok) {
    writeAll(STDERR_FILENO, "lanternmoss: " + reply->output + "\n");
    return 1;
  }
  writeAll(STDOUT_FILENO, reply->output);
  if (!reply->output.empty() && reply->output.back() != '\n') writeAll(STDOUT_FILENO, "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Ended at once: the answer is written, and a client's exit has nothing to tidy (a sanitized
  // build would spend longer looking for leaks than the call took).
  if (argc >= 2 && std::string_view(argv[1]) == "--hook")
    std::_Exit(runHookClient(std::vector<std::string>(argv + 2, argv + argc)));
  // The real file of this program, whatever link started it (~/.local/bin/lanternmoss).
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    writeAll(STDERR_FILENO, "lanternmoss: cannot find its own program: " + error.message() + "\n");
    return 1;
  }
  const std::filesystem::path application = self.parent_path() / "lanternmoss-app";
  ::execv(application.c_str(), argv);
  writeAll(STDERR_FILENO, "lanternmoss: cannot start " + application.string() + ": " + std::strerror(errno) + "\n");
  return 1;
}
