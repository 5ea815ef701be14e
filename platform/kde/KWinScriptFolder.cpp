#include "platform/kde/KWinScriptFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The path without a trailing "/", which would have the last link followed.
std::filesystem::path withoutTrailingSlash(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

KWinScriptFolder KWinScriptFolder::open(const std::filesystem::path& base, const std::vector<std::string>& inside) {
  std::filesystem::path path = withoutTrailingSlash(base);
  FileDescriptor folder = checked(FileDescriptor(::open(path.c_str(), kFolderFlags)), AT_FDCWD, path.c_str(), path);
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
