#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// An observable value. Every set() notifies every observer, even when the new value
// equals the old one, because the screens redraw on each write. Main thread only.
template <class T>
class Property {
 public:
  using Observer = std::function<void(const T&)>;

  explicit Property(T initial = T{}) : value_(std::move(initial)) {}
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
  Property(Property&&) = default;
  Property& operator=(Property&&) = default;

  const T& get() const { return value_; }

  // Stores the value, then calls the observers in the order they subscribed. An observer
  // removed by an earlier one during the same notification is not called; one added
  // during it is called from the next set() on.
  void set(T value) {
    value_ = std::move(value);
    notify();
  }

  // Changes the value in place (an append to a list, say) and notifies once, as a set()
  // of the changed value would.
  template <class Change>
  void modify(Change&& change) {
    std::forward<Change>(change)(value_);
    notify();
  }

  // Calls the observer with the value of every later set() while the subscription lives.
  // Const: observing leaves the value as it is; the observers live apart from it.
  Subscription subscribe(Observer observer) const {
    const std::uint64_t id = observers_->nextId++;
    observers_->entries.emplace(id, std::make_shared<Observer>(std::move(observer)));
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
      if (const auto observers = weak.lock()) observers->entries.erase(id);
    });
  }

 private:
  struct Observers {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<Observer>> entries;
  };

  void notify() {
    if (observers_->entries.empty()) return;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> snapshot(observers_->entries.begin(),
                                                                              observers_->entries.end());
    const std::weak_ptr<Observers> alive = observers_;
    for (const auto& [id, observer] : snapshot) {
      // An observer may destroy this property; stop as soon as that happens.
      const auto observers = alive.lock();
      if (!observers) return;
      if (!observers->entries.contains(id)) continue;
      (*observer)(value_);
    }
  }

  T value_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace lanternmoss
