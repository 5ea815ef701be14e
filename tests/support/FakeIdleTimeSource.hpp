#pragma once

#include <cstddef>
#include <optional>

#include "platform/Clock.hpp"
#include "platform/IdleTimeSource.hpp"
#include "platform/ObserverList.hpp"

namespace lanternmoss::test {

// An idle time a test sets.
class FakeIdleTimeSource final : public IdleTimeSource {
 public:
  explicit FakeIdleTimeSource(std::optional<double> seconds = 0.0) : seconds_(seconds) {}

  // None: the desktop cannot tell.
  void set(std::optional<double> seconds) {
    clock_ = nullptr;
    seconds_ = seconds;
  }
  // From now on the idle time counts on `clock` from the last input, at `lastInput`, as a
  // desktop's does, until set() is called.
  void followClock(const Clock& clock, Date lastInput) {
    clock_ = &clock;
    lastInput_ = lastInput;
  }
  std::optional<double> idleSeconds() override {
    ++reads_;
    if (clock_) return clock_->now() - lastInput_;
    return seconds_;
  }
  std::size_t reads() const { return reads_; }

  // Whether the desktop tells the user's return; by default it is only asked.
  void setTellsReturn(bool tells) { tellsReturn_ = tells; }
  // The user is back: the idle time is 0, and a desktop that tells the return tells it now.
  void userReturns() {
    seconds_ = 0.0;
    if (clock_) lastInput_ = clock_->now();
    if (tellsReturn_) returns_.notify();
  }
  Subscription observeReturn(ReturnHandler handler) override {
    if (!tellsReturn_) return {};
    return returns_.add(std::move(handler));
  }

 private:
  std::optional<double> seconds_;
  const Clock* clock_ = nullptr;
  Date lastInput_ = 0;
  std::size_t reads_ = 0;
  bool tellsReturn_ = false;
  ObserverList<> returns_;
};

}  // namespace lanternmoss::test
