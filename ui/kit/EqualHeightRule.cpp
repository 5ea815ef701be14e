#include "ui/kit/EqualHeightRule.hpp"

#include <cmath>

namespace lanternmoss {

bool EqualHeightRule::report(double tallest, double width) {
  const double before = height_;
  if (width != width_) {
    width_ = width;
    height_ = tallest;
  } else if (std::abs(tallest - height_) > kThreshold) {
    height_ = tallest;
  }
  return height_ != before;
}

void EqualHeightRule::reset() {
  height_ = 0;
  width_ = -1;
}

}  // namespace lanternmoss
