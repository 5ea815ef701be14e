#pragma once

// The suite draws animations as jumps; a test that checks an animation's way lets it move for
// as long as this lives.

#include "ui/kit/SpringAnimation.hpp"

namespace lanternmoss::test {

class MotionAllowed {
 public:
  MotionAllowed() { SpringAnimation::setMotionReduced(false); }
  ~MotionAllowed() { SpringAnimation::setMotionReduced(true); }
  MotionAllowed(const MotionAllowed&) = delete;
  MotionAllowed& operator=(const MotionAllowed&) = delete;
};

}  // namespace lanternmoss::test
