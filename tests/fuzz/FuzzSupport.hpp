#pragma once

#include <cstdlib>

#include "platform/Clock.hpp"

namespace lanternmoss::fuzz {

// Time stands still, so an input always takes the same path.
class FixedClock final : public Clock {
 public:
  Date now() const override { return 1'800'000'000.0; }
};

// A broken property is a finding: abort, so libFuzzer keeps the input.
inline void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace lanternmoss::fuzz
