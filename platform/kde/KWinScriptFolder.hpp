#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileDescriptor.hpp"

namespace lanternmoss {

// A folder that cannot hold KWin's script: the description names the folder and why.
class KWinScriptFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder KWin reads the program's script from. KWin runs what the file says, and it reads
// it by its path later, so no other user may be able to change any folder on that path: the
// runtime folder must be this user's own real folder that no one else can write to, and so must
// each folder inside it on the way. Each one is opened through the one before it (never by its
// path again, never through a symbolic link) and checked as opened; the script is then written
// through the last one held open. Every folder above the runtime folder, up to "/", must belong
// to this user or root, and others may write to it only where the sticky bit keeps them to
// their own entries.
class KWinScriptFolder {
 public:
  // Opens `base`/`inside`..., creating the folders inside that are missing (private, 0700); the
  // base itself must exist. Fails with KWinScriptFolderError.
  static KWinScriptFolder open(const std::filesystem::path& base, const std::vector<std::string>& inside);

  const std::filesystem::path& path() const { return path_; }

  // Replaces the file `name` in the folder atomically; fails with AtomicFileError.
  void write(const std::string& name, std::string_view contents) const;
  // Removes the file `name` from the folder, if it is there.
  void remove(const std::string& name) const;

 private:
  KWinScriptFolder(std::filesystem::path path, FileDescriptor folder)
      : path_(std::move(path)), folder_(std::move(folder)) {}

  std::filesystem::path path_;
  FileDescriptor folder_;
};

}  // namespace lanternmoss
