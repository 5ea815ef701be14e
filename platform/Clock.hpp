#pragma once

#include "model/Date.hpp"

namespace lanternmoss {

// The one source of wall-clock time. Everything that compares or stamps times reads it
// through this seam, so tests can drive time by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date now() const = 0;
};

// The system's real-time clock.
class SystemClock final : public Clock {
 public:
  Date now() const override;
};

}  // namespace lanternmoss
