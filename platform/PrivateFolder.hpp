#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/FileDescriptor.hpp"

namespace lanternmoss {

// What keeps a folder from being this user's own, closed to the others.
enum class FolderFault {
  none,
  missing,            // nothing by that name (error: ENOENT)
  cannotCreate,       // it, or a folder above it, could not be made (error)
  symbolicLink,       // a symbolic link stands in its place
  notFolder,          // something else stands in its place
  cannotOpen,         // error
  cannotInspect,      // error
  otherOwner,         // it belongs to another user (above it: to neither this user nor root)
  openToOthers,       // others hold permissions only its owner may hold (mode)
  cannotMakePrivate,  // it was open to others and could not be closed (error)
};

// How strict the check is; each place that keeps something private says what it needs.
struct PrivateFolderRules {
  // Opened for reading and held in the result, so that what is read, written or locked there is
  // in the very folder checked; else looked at by its path, which needs no permission on the
  // folder itself. Neither follows a symbolic link put in the folder's place.
  bool holdOpen = false;
  // The permission bits only the owner may hold: by default others may do nothing there;
  // S_IWGRP | S_IWOTH lets them look but not change anything; 0 leaves the mode unchecked.
  mode_t ownerOnly = 077;
  // Made (mode 0700) when missing; with `createParents` the folders above it too.
  bool create = false;
  bool createParents = false;
  // A folder open to others is closed (0700) instead of refused.
  bool makePrivate = false;
  // Every folder above it up to "/" must belong to this user or root, and others may write to it
  // only where the sticky bit keeps them to their own entries (as /tmp has it): else they could
  // move the folder aside and put one of their own in its place. Checked along the path given
  // and, when the folder is held open, along the real one it leads to.
  bool checkFoldersAbove = false;
};

struct PrivateFolderCheck {
  FolderFault fault = FolderFault::none;
  // The folder the fault is about: the one checked, or one above it.
  std::filesystem::path where;
  int error = 0;    // errno, for the faults that have one
  mode_t mode = 0;  // of `where`, once known
  // With holdOpen, the folder as checked, when it passed.
  FileDescriptor folder;

  explicit operator bool() const { return fault == FolderFault::none; }
};

// Whether `folder` is a real folder of this user that others cannot get into or change, under the
// rules.
PrivateFolderCheck checkPrivateFolder(const std::filesystem::path& folder, const PrivateFolderRules& rules = {});
// The same for `name` in the folder open as `parent` (its path `folder`): the name is looked up in
// that very folder, whatever is renamed meanwhile. createParents does not apply.
PrivateFolderCheck checkPrivateFolderIn(int parent, const std::string& name, const std::filesystem::path& folder,
                                        const PrivateFolderRules& rules = {});

}  // namespace lanternmoss
