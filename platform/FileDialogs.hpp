#pragma once

// The desktop's open and save panels, as the coordinator's file actions need them. Each call
// is modal: it returns once the user has chosen a file or cancelled. The windowed
// implementation comes with the application shell; tests script the answers.

#include <filesystem>
#include <optional>
#include <string>

namespace lanternmoss {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // One existing file (no folders, no type filter); none when the user cancels.
  virtual std::optional<std::filesystem::path> chooseFileToOpen(const std::string& title) = 0;
  // Where to save, starting from `suggestedName`; the user may create folders on the way. None
  // when the user cancels.
  virtual std::optional<std::filesystem::path> chooseFileToSave(const std::string& title,
                                                                const std::string& suggestedName) = 0;
};

}  // namespace lanternmoss
