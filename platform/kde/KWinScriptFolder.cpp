#include "platform/kde/KWinScriptFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/AtomicFile.hpp"

namespace lanternmoss {
namespace {

[[noreturn]] void refuse(const std::filesystem::path& folder, const std::string& reason) {
  throw KWinScriptFolderError(folder.string() + " " + reason);
}

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// `opened` is `folder` (`name` in the folder `parent`) opened without following a link; fails
// unless it is a real folder of this user that no one else can write to.
FileDescriptor checked(FileDescriptor opened, int parent, const char* name, const std::filesystem::path& folder) {
  if (!opened.valid()) {
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
      struct stat link {};
      if (::fstatat(parent, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
        refuse(folder, "is a symbolic link");
      refuse(folder, "is not a real folder");
    }
    refuse(folder, std::string("cannot be opened (") + std::strerror(error) + ")");
  }
  struct stat status {};
  if (::fstat(opened.get(), &status) != 0)
    refuse(folder, std::string("cannot be inspected (") + std::strerror(errno) + ")");
  if (!S_ISDIR(status.st_mode)) refuse(folder, "is not a real folder");
  if (status.st_uid != ::geteuid()) refuse(folder, "belongs to another user");
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    refuse(folder, "is writable by other users (mode " + modeText(status.st_mode) + ")");
  return opened;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Each folder above `folder` up to "/": none may be changed by another user, or they could move
// the folder aside and put one of their own in its place, whose script KWin would read by the
// same path. A folder others may write to passes only with the sticky bit, which keeps them to
// their own entries (as /tmp has it); its owner must be this user or root.
void checkFoldersAbove(const std::filesystem::path& folder) {
  for (std::filesystem::path above = folder.parent_path();; above = above.parent_path()) {
    struct stat status {};
    if (::stat(above.c_str(), &status) != 0)
      refuse(above, std::string("cannot be inspected (") + std::strerror(errno) + ")");
    if (status.st_uid != ::geteuid() && status.st_uid != 0) refuse(above, "belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
      refuse(above, "is writable by other users (mode " + modeText(status.st_mode) + ")");
    if (above == above.root_path() || !above.has_relative_path()) return;
  }
}

// The path without a trailing "/", which would have the last link followed.
std::filesystem::path withoutTrailingSlash(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

KWinScriptFolder KWinScriptFolder::open(const std::filesystem::path& base, const std::vector<std::string>& inside) {
  std::filesystem::path path = withoutTrailingSlash(std::filesystem::absolute(base));
  FileDescriptor folder = checked(FileDescriptor(::open(path.c_str(), kFolderFlags)), AT_FDCWD, path.c_str(), path);
  // Along the path KWin is given, and along the real one it leads to when a folder on the way is
  // a link.
  checkFoldersAbove(path);
  std::error_code unresolved;
  const std::filesystem::path real =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder.get()), unresolved);
  if (!unresolved && real != path) checkFoldersAbove(real);
  for (const std::string& name : inside) {
    path /= name;
    if (::mkdirat(folder.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
      refuse(path, std::string("cannot be created (") + std::strerror(errno) + ")");
    folder =
        checked(FileDescriptor(::openat(folder.get(), name.c_str(), kFolderFlags)), folder.get(), name.c_str(), path);
  }
  return KWinScriptFolder(std::move(path), std::move(folder));
}

void KWinScriptFolder::write(const std::string& name, std::string_view contents) const {
  writeFileAtomicallyAt(folder_.get(), name, contents, 0644);
}

void KWinScriptFolder::remove(const std::string& name) const { ::unlinkat(folder_.get(), name.c_str(), 0); }

}  // namespace lanternmoss
