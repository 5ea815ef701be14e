#pragma once

// The desktop's open and save panels as Qt's own file dialogs (so they work on any desktop),
// over the window in front.

#include "platform/FileDialogs.hpp"

namespace lanternmoss {

class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> chooseFileToOpen(const std::string& title) override;
  std::optional<std::filesystem::path> chooseFileToSave(const std::string& title,
                                                        const std::string& suggestedName) override;
};

}  // namespace lanternmoss
