#pragma once

#include <cstddef>

#include "platform/IdleTimeSource.hpp"

namespace lanternmoss::test {

// An idle time a test sets.
class FakeIdleTimeSource final : public IdleTimeSource {
 public:
  explicit FakeIdleTimeSource(double seconds = 0) : seconds_(seconds) {}

  void set(double seconds) { seconds_ = seconds; }
  double idleSeconds() override {
    ++reads_;
    return seconds_;
  }
  std::size_t reads() const { return reads_; }

 private:
  double seconds_;
  std::size_t reads_ = 0;
};

}  // namespace lanternmoss::test
