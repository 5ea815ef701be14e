#include "platform/kde/KWinScriptFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/AtomicFile.hpp"
#include "platform/PrivateFolder.hpp"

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

// The check's fault in the words of the log.
[[noreturn]] void refuse(const PrivateFolderCheck& check) {
  switch (check.fault) {
    case FolderFault::symbolicLink:
      refuse(check.where, "is a symbolic link");
    case FolderFault::notFolder:
      refuse(check.where, "is not a real folder");
    case FolderFault::cannotCreate:
      refuse(check.where, std::string("cannot be created (") + std::strerror(check.error) + ")");
    case FolderFault::cannotInspect:
      refuse(check.where, std::string("cannot be inspected (") + std::strerror(check.error) + ")");
    case FolderFault::otherOwner:
      refuse(check.where, "belongs to another user");
    case FolderFault::openToOthers:
      refuse(check.where, "is writable by other users (mode " + modeText(check.mode) + ")");
    default:
      refuse(check.where, std::string("cannot be opened (") + std::strerror(check.error) + ")");
  }
}

// A real folder of this user that no one else can write to, held open.
constexpr PrivateFolderRules kScriptFolderRules{.holdOpen = true, .ownerOnly = S_IWGRP | S_IWOTH};

// The path without a trailing "/", which would have the last link followed.
std::filesystem::path withoutTrailingSlash(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

KWinScriptFolder KWinScriptFolder::open(const std::filesystem::path& base, const std::vector<std::string>& inside) {
  std::filesystem::path path = withoutTrailingSlash(std::filesystem::absolute(base));
  PrivateFolderRules baseRules = kScriptFolderRules;
  baseRules.checkFoldersAbove = true;
  PrivateFolderCheck folder = checkPrivateFolder(path, baseRules);
  if (!folder) refuse(folder);
  PrivateFolderRules insideRules = kScriptFolderRules;
  insideRules.create = true;
  for (const std::string& name : inside) {
    path /= name;
    folder = checkPrivateFolderIn(folder.folder.get(), name, path, insideRules);
    if (!folder) refuse(folder);
  }
  return KWinScriptFolder(std::move(path), std::move(folder.folder));
}

void KWinScriptFolder::write(const std::string& name, std::string_view contents) const {
  writeFileAtomicallyAt(folder_.get(), name, contents, 0644);
}

void KWinScriptFolder::remove(const std::string& name) const { ::unlinkat(folder_.get(), name.c_str(), 0); }

}  // namespace lanternmoss
