#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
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

}  // namespace lanternmoss
