#include "platform/LoginItemService.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/AtomicFile.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kEntryFileName = "lanternmoss.desktop";
// The line that marks an entry as ours.
constexpr std::string_view kOwnerLine = "X-Lanternmoss-LoginItem=true";
// Entries are a few hundred bytes; anything far larger under our name is not ours.
constexpr std::size_t kMaximumEntrySize = 64 * 1024;

bool needsQuoting(std::string_view argument) {
  if (argument.empty()) return true;
  return argument.find_first_of(" \t\n\"'\\><~|&;$*?#`()") != std::string_view::npos;
}

// One argument with the Exec key's own quoting; "%" doubled so it is never a field code.
std::string execArgument(std::string_view argument) {
  const bool quoted = needsQuoting(argument);
  std::string text;
  if (quoted) text += '"';
  for (const char c : argument) {
    if (c == '%') {
      text += "%%";
      continue;
    }
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) text += '\\';
    text += c;
  }
  if (quoted) text += '"';
  return text;
}

// The escapes of a desktop entry's string values, applied over the Exec quoting.
std::string desktopEntryString(std::string_view value) {
  std::string text;
  for (const char c : value) {
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\r':
        text += "\\r";
        break;
      default:
        text += c;
    }
  }
  return text;
}

[[noreturn]] void fail(const std::string& what, int error) { throw LoginItemError(what + ": " + std::strerror(error)); }

enum class EntryState { absent, ours, foreign };

// What is at the entry's path, without following a link there.
EntryState entryState(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return EntryState::absent;
    fail("Could not check the login item " + path.string(), errno);
  }
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return EntryState::foreign;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) fail("Could not read the login item " + path.string(), errno);
  const BoundedRead read = readAtMost(fd.get(), kMaximumEntrySize);
  if (read.error != 0) fail("Could not read the login item " + path.string(), read.error);
  if (read.tooLarge) return EntryState::foreign;
  std::string_view rest = read.bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (rest.substr(0, end) == kOwnerLine) return EntryState::ours;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return EntryState::foreign;
}

}  // namespace

bool isLoginItemLaunch(const Environment& environment) {
  const auto found = environment.find(kLoginItemLaunchVariable);
  return found != environment.end() && found->second == "1";
}

std::string desktopEntryExecValue(const std::vector<std::string>& arguments) {
  std::string exec;
  for (const std::string& argument : arguments) {
    if (!exec.empty()) exec += ' ';
    exec += execArgument(argument);
  }
  return desktopEntryString(exec);
}

std::filesystem::path XdgAutostartLoginItem::standardFolder() { return xdgConfigHome() / "autostart"; }

std::filesystem::path XdgAutostartLoginItem::runningProgram() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw LoginItemError("Could not find the running program: " + error.message());
  // The application is started through the program beside it, which the entry starts too.
  const std::filesystem::path starter = program.parent_path() / "lanternmoss";
  if (program.filename() == "lanternmoss-app" && ::access(starter.c_str(), X_OK) == 0) return starter;
  return program;
}

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path program, std::filesystem::path folder)
    : program_(std::move(program)), folder_(std::move(folder)), entryPath_(folder_ / kEntryFileName) {
  if (!program_.is_absolute()) throw std::invalid_argument("The login item's program must be an absolute path");
}

std::string XdgAutostartLoginItem::entryText() const {
  // Some launchers ignore the entry's working folder and start it in their own, so env is given
  // the program's folder as an absolute path and starts the program there, with the marker set.
  // The folder goes to env as an option: an argument with "=" in it, a folder that holds one,
  // would otherwise be taken for a variable to set. A folder the Exec line would have to escape
  // with backslashes, or double a "%" in, is named in Path instead: in Exec, dex takes escapes
  // as they stand and systemd's generator unescapes some twice, while the session launchers
  // that start an autostart entry (GLib's, dex, systemd's generator) all honour Path.
  std::string folder = program_.parent_path().string();
  if (!folder.ends_with('/')) folder += '/';
  const std::string marker = std::string(kLoginItemLaunchVariable) + "=1";
  const std::string program = "./" + program_.filename().string();
  const bool execNamesFolder = folder.find_first_of("\"`$\\%") == std::string::npos;
  const std::string launch =
      execNamesFolder
          ? "Exec=" + desktopEntryExecValue({"/usr/bin/env", "--chdir=" + folder, marker, program})
          : "Path=" + desktopEntryString(folder) + "\nExec=" + desktopEntryExecValue({"/usr/bin/env", marker, program});
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Lanternmoss\n"
         "Comment=Starts Lanternmoss when you log in\n" +
         launch +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n" +
         std::string(kOwnerLine) + "\n";
}

void XdgAutostartLoginItem::setRegistered(bool registered) {
  if (registered) {
    if (program_.filename().string().find('=') != std::string::npos)
      throw LoginItemError("Lanternmoss cannot start at login from a program file whose name holds \"=\" (" +
                           program_.filename().string() + "); name the file lanternmoss.");
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) throw LoginItemError("Could not create " + folder_.string() + ": " + error.message());
    try {
      writeFileAtomically(entryPath_, entryText(), 0644);
    } catch (const AtomicFileError& writeError) {
      throw LoginItemError(writeError.what());
    }
    return;
  }
  switch (entryState(entryPath_)) {
    case EntryState::absent:
      return;
    case EntryState::foreign:
      throw LoginItemError("The login item " + entryPath_.string() +
                           " was not created by Lanternmoss and was left in place.");
    case EntryState::ours:
      if (::unlink(entryPath_.c_str()) != 0 && errno != ENOENT)
        fail("Could not remove the login item " + entryPath_.string(), errno);
      return;
  }
}

bool XdgAutostartLoginItem::isRegistered() const { return entryState(entryPath_) == EntryState::ours; }

}  // namespace lanternmoss
