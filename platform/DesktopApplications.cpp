#include "platform/DesktopApplications.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/DesktopEntries.hpp"
#include "platform/DetachedProcess.hpp"
#include "platform/FileDescriptor.hpp"

namespace lanternmoss {
namespace {

// The kernel's limit on a process name (TASK_COMM_LEN less its terminator).
constexpr std::size_t kProcessNameLength = 15;

bool isExecutableFile(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isProcessFolderName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::string> processName(const std::filesystem::path& folder) {
  RegularFileRead read = readRegularFile(folder / "comm", 64);
  if (read.outcome != RegularFileRead::Outcome::read) return std::nullopt;
  if (!read.bytes.empty() && read.bytes.back() == '\n') read.bytes.pop_back();
  return std::move(read.bytes);
}

}  // namespace

DesktopApplicationRoots DesktopApplicationRoots::standard() {
  DesktopApplicationRoots roots;
  const char* path = std::getenv("PATH");
  std::string_view list = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    // A relative entry would depend on the working folder; it is not looked at.
    if (!folder.empty() && folder.front() == '/') roots.programFolders.emplace_back(folder);
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  roots.applicationFolders = DesktopEntries::standardFolders();
  return roots;
}

DesktopApplications::DesktopApplications(DesktopApplicationRoots roots) : roots_(std::move(roots)) {}

std::optional<std::filesystem::path> DesktopApplications::program(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    const std::filesystem::path path(name);
    if (path.is_absolute() && isExecutableFile(path)) return path;
    return std::nullopt;
  }
  for (const std::filesystem::path& folder : roots_.programFolders)
    if (isExecutableFile(folder / name)) return folder / name;
  return std::nullopt;
}

std::optional<InstalledApplication> DesktopApplications::find(const DesktopApplicationNames& names) const {
  for (const std::string& name : names.programs)
    if (name.find('/') == std::string::npos)
      if (std::optional<std::filesystem::path> path = program(name)) return InstalledApplication{*path, std::nullopt};
  for (const std::string& file : names.desktopFiles) {
    for (const std::filesystem::path& folder : roots_.applicationFolders) {
      const std::filesystem::path path = folder / file;
      const auto group = readDesktopEntryGroup(path);
      if (!group) continue;
      const auto value = [&](const char* key) -> std::string {
        const auto it = group->find(key);
        return it == group->end() ? std::string() : it->second;
      };
      // The first folder holding the file decides, as for any desktop file id.
      if (value("Type") != "Application" || value("Hidden") == "true" || value("Exec").empty()) break;
      if (const std::string tryExec = value("TryExec"); !tryExec.empty() && !program(tryExec)) break;
      return InstalledApplication{path, value("Exec")};
    }
  }
  return std::nullopt;
}

bool DesktopApplications::isRunning(const DesktopApplicationNames& names) const {
  const uid_t user = ::getuid();
  std::error_code error;
  std::filesystem::directory_iterator it(roots_.processFolder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::path& folder = it->path();
    if (!isProcessFolderName(folder.filename().string())) continue;
    struct stat status {};
    // Only this user's programs count, as only they share the user's desktop.
    if (::stat(folder.c_str(), &status) != 0 || status.st_uid != user) continue;
    const std::optional<std::string> comm = processName(folder);
    std::error_code linkError;
    const std::string executable = std::filesystem::read_symlink(folder / "exe", linkError).filename().string();
    for (const std::string& name : names.processNames) {
      if (comm && *comm == name.substr(0, kProcessNameLength)) return true;
      if (!linkError && executable == name) return true;
    }
  }
  return false;
}

void DesktopApplications::open(const InstalledApplication& application,
                               const std::vector<std::string>& arguments) const {
  if (!application.exec) {
    startDetachedProgram(application.location, arguments);
    return;
  }
  std::vector<std::string> command = desktopEntryCommand(*application.exec, arguments);
  if (command.empty())
    throw ProgramLaunchError("Could not start " + application.location.filename().string() +
                             ": its Exec line names no program");
  const std::optional<std::filesystem::path> path = program(command.front());
  if (!path)
    throw ProgramLaunchError("Could not start " + application.location.filename().string() + ": " +
                             std::strerror(ENOENT));
  command.erase(command.begin());
  startDetachedProgram(*path, command);
}

}  // namespace lanternmoss
