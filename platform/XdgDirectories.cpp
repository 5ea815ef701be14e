#include "platform/XdgDirectories.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace lanternmoss {

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  throw XdgDirectoryError("Could not find the home folder: HOME is not set and the user has no home folder");
}

namespace {

std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& underHome) {
  // Relative values are invalid by the XDG rules and are ignored.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  return homeFolder() / underHome;
}

}  // namespace

std::filesystem::path xdgConfigHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path xdgDataHome() { return baseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share"); }

std::filesystem::path xdgCacheHome() { return baseFolder("XDG_CACHE_HOME", ".cache"); }

std::vector<std::filesystem::path> xdgDataFolders() {
  std::vector<std::filesystem::path> folders;
  try {
    folders.push_back(xdgDataHome());
  } catch (const XdgDirectoryError&) {
    // No home folder: only the system's.
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  return folders;
}

std::optional<std::filesystem::path> xdgRuntimeDir() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && value[0] == '/') return value;
  return std::nullopt;
}

}  // namespace lanternmoss
