#include "platform/PrivateFolder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace lanternmoss {
namespace {

PrivateFolderCheck refused(PrivateFolderCheck check, FolderFault fault, int error = 0) {
  check.fault = fault;
  check.error = error;
  check.folder.reset();
  return check;
}

bool namesSymbolicLink(int parent, const char* name) {
  struct stat link {};
  return ::fstatat(parent, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
}

// The first folder above `folder`, up to "/", that another user could change; none passes
// `check` untouched.
PrivateFolderCheck checkFoldersAboveOf(const std::filesystem::path& folder, PrivateFolderCheck check) {
  for (std::filesystem::path above = folder.parent_path();; above = above.parent_path()) {
    struct stat status {};
    if (::stat(above.c_str(), &status) != 0) {
      const int error = errno;
      check.where = above;
      return refused(std::move(check), FolderFault::cannotInspect, error);
    }
    if (status.st_uid != ::geteuid() && status.st_uid != 0) {
      check.where = above;
      check.mode = status.st_mode;
      return refused(std::move(check), FolderFault::otherOwner);
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
      check.where = above;
      check.mode = status.st_mode;
      return refused(std::move(check), FolderFault::openToOthers);
    }
    if (above == above.root_path() || !above.has_relative_path()) return check;
  }
}

PrivateFolderCheck checkFolder(int parent, const char* name, const std::filesystem::path& folder,
                               const PrivateFolderRules& rules) {
  PrivateFolderCheck check;
  check.where = folder;
  if (rules.create) {
    if (rules.createParents && parent == AT_FDCWD && folder.has_parent_path()) {
      std::error_code error;
      std::filesystem::create_directories(folder.parent_path(), error);
      if (error) {
        check.where = folder.parent_path();
        return refused(std::move(check), FolderFault::cannotCreate, error.value());
      }
    }
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
      return refused(std::move(check), FolderFault::cannotCreate, errno);
  }

  struct stat status {};
  if (rules.holdOpen) {
    check.folder = FileDescriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!check.folder.valid()) {
      const int error = errno;
      if (error == ENOENT) return refused(std::move(check), FolderFault::missing, error);
      if (error == ELOOP || error == ENOTDIR)
        return refused(std::move(check),
                       namesSymbolicLink(parent, name) ? FolderFault::symbolicLink : FolderFault::notFolder, error);
      return refused(std::move(check), FolderFault::cannotOpen, error);
    }
    if (::fstat(check.folder.get(), &status) != 0) return refused(std::move(check), FolderFault::cannotInspect, errno);
  } else if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    return refused(std::move(check), error == ENOENT ? FolderFault::missing : FolderFault::cannotInspect, error);
  }
  check.mode = status.st_mode;
  if (!S_ISDIR(status.st_mode))
    return refused(std::move(check), S_ISLNK(status.st_mode) ? FolderFault::symbolicLink : FolderFault::notFolder);
  if (status.st_uid != ::geteuid()) return refused(std::move(check), FolderFault::otherOwner);
  if ((status.st_mode & rules.ownerOnly) != 0) {
    if (!rules.makePrivate) return refused(std::move(check), FolderFault::openToOthers);
    if (::fchmodat(parent, name, 0700, 0) != 0) return refused(std::move(check), FolderFault::cannotMakePrivate, errno);
  }

  if (!rules.checkFoldersAbove) return check;
  check = checkFoldersAboveOf(folder, std::move(check));
  if (!check || !check.folder.valid()) return check;
  // Through a link on the way, the folder is elsewhere: what is above it there counts too.
  std::error_code unresolved;
  const std::filesystem::path real =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(check.folder.get()), unresolved);
  if (unresolved || real == folder) return check;
  return checkFoldersAboveOf(real, std::move(check));
}

}  // namespace

PrivateFolderCheck checkPrivateFolder(const std::filesystem::path& folder, const PrivateFolderRules& rules) {
  return checkFolder(AT_FDCWD, folder.c_str(), folder, rules);
}

PrivateFolderCheck checkPrivateFolderIn(int parent, const std::string& name, const std::filesystem::path& folder,
                                        const PrivateFolderRules& rules) {
  return checkFolder(parent, name.c_str(), folder, rules);
}

}  // namespace lanternmoss
