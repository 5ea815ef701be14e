#pragma once

#include "platform/Clock.hpp"

namespace lanternmoss::test {

// A clock that moves only when a test moves it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Date start = 800'000'000.0) : now_(start) {}

  Date now() const override { return now_; }
  void set(Date date) { now_ = date; }
  void advance(double seconds) { now_ += seconds; }

 private:
  Date now_;
};

}  // namespace lanternmoss::test
