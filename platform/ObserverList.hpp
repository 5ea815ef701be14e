#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// The observers of one kind of event, each registered for as long as its subscription
// lives. An owner that needs a resource only while it is observed (a bus match, an event
// mask, an inhibitor) takes it when the list stops being empty and gives it back in
// `whenEmptied`. Main thread only.
template <class... Args>
class ObserverList {
 public:
  using Observer = std::function<void(Args...)>;

  // Called each time the last subscription ends, while the list still exists.
  explicit ObserverList(std::function<void()> whenEmptied = {})
      : state_(std::make_shared<State>(State{1, {}, std::move(whenEmptied)})) {}
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  bool empty() const { return state_->entries.empty(); }
  std::size_t size() const { return state_->entries.size(); }

  Subscription add(Observer observer) {
    const std::uint64_t id = state_->nextID++;
    state_->entries.emplace(id, std::make_shared<Observer>(std::move(observer)));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      const auto state = weak.lock();
      if (!state || state->entries.erase(id) == 0 || !state->entries.empty()) return;
      if (state->whenEmptied) state->whenEmptied();
    });
  }

  // Calls the observers in the order they subscribed. One removed by an earlier one
  // during the same call is not called; one added during it is called from the next
  // call on. Stops as soon as an observer destroys the list.
  void notify(Args... args) const {
    const std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> snapshot(state_->entries.begin(),
                                                                                    state_->entries.end());
    const std::weak_ptr<State> alive = state_;
    for (const auto& [id, observer] : snapshot) {
      const auto state = alive.lock();
      if (!state) return;
      if (state->entries.contains(id)) (*observer)(args...);
    }
  }

 private:
  struct State {
    std::uint64_t nextID;
    std::map<std::uint64_t, std::shared_ptr<Observer>> entries;
    std::function<void()> whenEmptied;
  };

  std::shared_ptr<State> state_;
};

}  // namespace lanternmoss
