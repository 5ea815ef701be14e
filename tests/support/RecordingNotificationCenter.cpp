#include "tests/support/RecordingNotificationCenter.hpp"

namespace lanternmoss::test {

void RecordingNotificationCenter::post(std::string_view name, const Json& userInfo) {
  posted_.push_back({std::string(name), userInfo});
}

Subscription RecordingNotificationCenter::observe(std::string_view name, Handler handler) {
  const std::uint64_t id = nextId_++;
  observers_->emplace(id, std::make_pair(std::string(name), std::make_shared<Handler>(std::move(handler))));
  return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
    if (const auto observers = weak.lock()) observers->erase(id);
  });
}

std::size_t RecordingNotificationCenter::deliver(std::string_view name, const Json& userInfo) {
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> matching;
  for (const auto& [id, entry] : *observers_)
    if (entry.first == name) matching.emplace_back(id, entry.second);
  std::size_t count = 0;
  for (const auto& [id, handler] : matching) {
    if (!observers_->contains(id)) continue;  // cancelled by an earlier observer
    (*handler)(userInfo);
    ++count;
  }
  return count;
}

}  // namespace lanternmoss::test
