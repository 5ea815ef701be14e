#pragma once

#include <cstddef>
#include <optional>

#include "platform/IdleTimeSource.hpp"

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

 private:
  std::optional<double> seconds_;
  std::size_t reads_ = 0;
};

}  // namespace lanternmoss::test
