#pragma once

#include <cstdint>

namespace lanternmoss {

// Names one scheduled timer or delayed task so that it can be cancelled. The default
// handle names nothing; cancelling it, or a timer that has already ended, does nothing.
class TimerHandle {
 public:
  constexpr TimerHandle() = default;
  constexpr explicit TimerHandle(std::uint64_t id) : id_(id) {}

  constexpr std::uint64_t id() const { return id_; }
  constexpr explicit operator bool() const { return id_ != 0; }
  bool operator==(const TimerHandle&) const = default;

 private:
  std::uint64_t id_ = 0;
};

}  // namespace lanternmoss
