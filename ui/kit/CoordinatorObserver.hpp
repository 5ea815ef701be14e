#pragma once

// One per window: subscribes to the coordinator properties its screens read and runs one
// refresh per event-loop turn however many of them were written in it.

#include <QObject>
#include <functional>
#include <vector>

#include "platform/Property.hpp"
#include "platform/Subscription.hpp"

namespace lanternmoss {

class CoordinatorObserver : public QObject {
  Q_OBJECT

 public:
  explicit CoordinatorObserver(std::function<void()> refresh, QObject* parent = nullptr);
  ~CoordinatorObserver() override;

  template <class T>
  void observe(const Property<T>& property) {
    subscriptions_.push_back(property.subscribe([this](const T&) { schedule(); }));
  }
  // Drops every subscription (the coordinator's properties are gone or no longer shown).
  void stopObserving() { subscriptions_.clear(); }

  // Asks for a refresh on the next turn of the event loop; repeated asks in one turn coalesce.
  void schedule();
  bool isPending() const { return pending_; }
  // Runs a pending refresh now.
  void flush();

 private:
  std::function<void()> refresh_;
  std::vector<Subscription> subscriptions_;
  bool pending_ = false;
};

}  // namespace lanternmoss
