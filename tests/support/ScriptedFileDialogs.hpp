#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/FileDialogs.hpp"

namespace lanternmoss::test {

// Panels that answer what the test queued, in order, and keep every request. A panel with
// nothing queued is cancelled.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  void answerNext(std::optional<std::filesystem::path> choice) { answers_.push_back(std::move(choice)); }

  std::optional<std::filesystem::path> runSavePanel(const SavePanelRequest& request) override;
  std::optional<std::filesystem::path> runOpenPanel(const OpenPanelRequest& request) override;

  std::vector<SavePanelRequest> saveRequests;
  std::vector<OpenPanelRequest> openRequests;

 private:
  std::optional<std::filesystem::path> nextAnswer();

  std::deque<std::optional<std::filesystem::path>> answers_;
};

}  // namespace lanternmoss::test
