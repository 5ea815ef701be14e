#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Logger.hpp"
#include "platform/Pasteboard.hpp"

namespace lanternmoss {

// A pasteboard kept as one file per name in a folder that only this user can enter.
// The file holds the type on its first line and the data after it.
//
// The folder is created 0700 and the file written 0600 and atomically (temporary file in
// the same folder, then rename), so the writer's "clear, then set" is one replace. A
// reader follows no symbolic link, accepts only a regular file that this user owns in a
// folder this user owns, and refuses a file larger than maximumSize before reading it. A
// reader polls, so a refusal is logged once for each state of the file, not at every read.
class FilePasteboard final : public Pasteboard {
 public:
  static constexpr std::size_t maximumSize = 64 * 1024;

  // $XDG_RUNTIME_DIR/lanternmoss, or, without a runtime folder, a private folder in the
  // user's cache folder. Throws XdgDirectoryError when neither can be found.
  static std::filesystem::path standardFolder();

  // `name` becomes the file name, so it may hold only letters, digits, ".", "-" and "_"
  // and must not start with "."; throws std::invalid_argument otherwise.
  explicit FilePasteboard(std::string name, std::filesystem::path folder = standardFolder(),
                          Logger logger = Logger(kLogSubsystem, "Pasteboard"));

  const std::filesystem::path& path() const { return path_; }

  std::optional<std::string> data(std::string_view type) const override;
  bool replaceContents(std::string_view type, std::string_view bytes) override;
  // From the file's identity, size and times: every write replaces the file, so any write
  // changes it. One system call, no read.
  std::optional<std::string> changeStamp() const override;

 private:
  std::string name_;
  std::filesystem::path folder_;
  std::filesystem::path path_;
  Logger logger_;
  // The refusal logged last, with the change stamp of the file it was about.
  struct LoggedRefusal {
    std::mutex mutex;
    std::optional<std::string> last;
  };
  std::unique_ptr<LoggedRefusal> loggedRefusal_ = std::make_unique<LoggedRefusal>();
};

}  // namespace lanternmoss
