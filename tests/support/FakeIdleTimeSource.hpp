#pragma once

#include <cstddef>
#include <optional>

#include "platform/IdleTimeSource.hpp"
#include "platform/ObserverList.hpp"

namespace lanternmoss::test {

// An idle time a test sets.
class FakeIdleTimeSource final : public IdleTimeSource {
 public:
  explicit FakeIdleTimeSource(std::optional<double> seconds = 0.0) : seconds_(seconds) {}

  // None: the desktop cannot tell.
  void set(std::optional<double> seconds) { seconds_ = seconds; }
  std::optional<double> idleSeconds() override {
    ++reads_;
    return seconds_;
  }
  std::size_t reads() const { return reads_; }

  // Whether the desktop tells the user's return; by default it is only asked.
  void setTellsReturn(bool tells) { tellsReturn_ = tells; }
  // The user is back: the idle time is 0, and a desktop that tells the return tells it now.
  void userReturns() {
    seconds_ = 0.0;
    if (tellsReturn_) returns_.notify();
  }
  Subscription observeReturn(ReturnHandler handler) override {
    if (!tellsReturn_) return {};
    return returns_.add(std::move(handler));
  }

 private:
  std::optional<double> seconds_;
  std::size_t reads_ = 0;
  bool tellsReturn_ = false;
  ObserverList<> returns_;
};

}  // namespace lanternmoss::test
