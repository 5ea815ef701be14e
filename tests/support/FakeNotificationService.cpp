#include "tests/support/FakeNotificationService.hpp"

#include <QCoreApplication>
#include <chrono>
#include <stdexcept>

#include "support/harness/Process.hpp"

namespace lanternmoss::test {

FakeNotificationService::FakeNotificationService(const std::string& busAddress, const std::string& capabilities)
    : process_(std::make_unique<ChildProcess>(
          std::vector<std::string>{siblingProgram("lm_fake_notifications").string(), busAddress, capabilities})) {
  if (!process_->waitForLineContaining("ready"))
    throw std::runtime_error("the notification service did not start:\n" + process_->output());
}

std::optional<std::string> FakeNotificationService::takeLine(const std::function<bool(std::string_view)>& matches) {
  for (auto it = unread_.begin(); it != unread_.end(); ++it)
    if (matches(*it)) {
      std::string line = std::move(*it);
      unread_.erase(it);
      return line;
    }
  // The caller's bus traffic is handled on its Qt event loop, which must keep turning while
  // the service's answer is awaited.
  const auto deadline = std::chrono::steady_clock::now() + ChildProcess::kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    std::optional<std::string> line = process_->readLine(std::chrono::milliseconds(20));
    if (!line) {
      if (process_->wait(std::chrono::milliseconds(0))) return std::nullopt;
      continue;
    }
    if (matches(*line)) return line;
    unread_.push_back(std::move(*line));
  }
  return std::nullopt;
}

std::optional<Json> FakeNotificationService::nextNotify() {
  const auto line = takeLine([](std::string_view text) { return text.starts_with("notify "); });
  if (!line) return std::nullopt;
  return parseJson(std::string_view(*line).substr(7));
}

std::optional<unsigned> FakeNotificationService::nextClose() {
  const auto line = takeLine([](std::string_view text) { return text.starts_with("close "); });
  if (!line) return std::nullopt;
  return static_cast<unsigned>(std::stoul(line->substr(6)));
}

void FakeNotificationService::tell(const std::string& command) {
  process_->writeInput(command + "\n");
  if (!takeLine([](std::string_view text) { return text == "sent"; }))
    throw std::runtime_error("the notification service did not act on: " + command);
}

}  // namespace lanternmoss::test
