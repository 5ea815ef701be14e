#include "tests/support/ScriptedFileDialogs.hpp"

namespace lanternmoss::test {

std::optional<std::filesystem::path> ScriptedFileDialogs::runSavePanel(const SavePanelRequest& request) {
  saveRequests.push_back(request);
  return nextAnswer();
}

std::optional<std::filesystem::path> ScriptedFileDialogs::runOpenPanel(const OpenPanelRequest& request) {
  openRequests.push_back(request);
  return nextAnswer();
}

std::optional<std::filesystem::path> ScriptedFileDialogs::nextAnswer() {
  if (answers_.empty()) return std::nullopt;
  std::optional<std::filesystem::path> answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

}  // namespace lanternmoss::test
