#pragma once

#include <cstddef>

#include "platform/ObserverList.hpp"
#include "platform/SystemEventSource.hpp"

namespace lanternmoss::test {

// System events a test sends; each reaches the observers at once, as on the main loop.
class FakeSystemEventSource final : public SystemEventSource {
 public:
  Subscription observe(Handler handler) override { return observers_.add(std::move(handler)); }

  void send(SystemEvent event) { observers_.notify(event); }
  std::size_t observerCount() const { return observers_.size(); }

 private:
  ObserverList<SystemEvent> observers_;
};

}  // namespace lanternmoss::test
