#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lanternmoss {

// A file that could not be written; the description names the file and the system's reason.
class AtomicFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces `path` with `contents` so that a reader, or the next start after a crash,
// sees either the old file or the whole new one: a temporary file in the same folder
// is written, flushed to disk, given `mode` and renamed over the target, then the
// folder itself is flushed. The folder must exist. On failure the temporary file is
// removed and the target is left as it was.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t mode = 0644);

// The same replacement of the file `name` in the folder open as `folder`: no path is walked, so
// the file lands in the very folder that was opened and checked, whatever is renamed meanwhile.
void writeFileAtomicallyAt(int folder, const std::string& name, std::string_view contents, mode_t mode = 0644);

// What writers of `name` in `folder` left behind when they were killed before their commit:
// the hidden temporary files of our own naming (".<name>." and six letters or digits) that are
// regular files of this user and that no writer holds any more (a writer keeps a lock on its
// temporary file until it is renamed or removed). They are removed; anything else is left
// alone. Returns how many went; a folder that cannot be read removes none.
std::size_t removeLeftoverTemporaryFiles(const std::filesystem::path& folder, const std::string& name);

// The same replacement for contents written piece by piece, so that a file of any size passes
// through memory a piece at a time: the temporary file is created at construction, each write
// appends to it, and commit() flushes it and puts it in place. Until commit() returns, the
// target is left as it was; destroyed without a commit (a write or the caller failed), the
// temporary file is removed.
class AtomicFileWriter {
 public:
  // Fails with AtomicFileError when the temporary file cannot be created.
  explicit AtomicFileWriter(std::filesystem::path path, mode_t mode = 0644);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  // Appends the bytes; fails with AtomicFileError.
  void write(std::string_view bytes);
  // Flushes, sets the mode, renames over the target and flushes the folder; fails with
  // AtomicFileError, the target then left as it was. Once only.
  void commit();

 private:
  void fail(const char* step, int error);

  std::filesystem::path path_;
  mode_t mode_;
  std::string temporaryPath_;
  int fd_ = -1;
  // The temporary file's lock, held from its creation until it is renamed or removed.
  int lock_ = -1;
  // Renamed into place, or removed after a failure.
  bool temporaryGone_ = false;
};

}  // namespace lanternmoss
