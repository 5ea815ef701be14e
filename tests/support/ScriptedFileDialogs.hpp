#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialogs.hpp"

namespace lanternmoss::test {

// Panels whose answers a test queues in advance; a panel with no queued answer is cancelled.
// Records what each panel was asked with.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  struct Shown {
    std::string title;
    std::optional<std::string> suggestedName;  // save panels only

    bool operator==(const Shown&) const = default;
  };

  void answerOpen(std::optional<std::filesystem::path> path) { openAnswers_.push_back(std::move(path)); }
  void answerSave(std::optional<std::filesystem::path> path) { saveAnswers_.push_back(std::move(path)); }

  std::optional<std::filesystem::path> chooseFileToOpen(const std::string& title) override {
    shown.push_back({title, std::nullopt});
    return next(openAnswers_);
  }
  std::optional<std::filesystem::path> chooseFileToSave(const std::string& title,
                                                        const std::string& suggestedName) override {
    shown.push_back({title, suggestedName});
    return next(saveAnswers_);
  }

  std::vector<Shown> shown;

 private:
  static std::optional<std::filesystem::path> next(std::deque<std::optional<std::filesystem::path>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::filesystem::path> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  std::deque<std::optional<std::filesystem::path>> openAnswers_;
  std::deque<std::optional<std::filesystem::path>> saveAnswers_;
};

}  // namespace lanternmoss::test
