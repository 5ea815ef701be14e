#include "Watchers/camera/PhoneObjectDetection.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace lanternmoss {

PhoneObjectDetection PhoneObjectDetection::aged(double age) const {
  PhoneObjectDetection copy = *this;
  copy.labels.push_back(fmt::format("age={:.1f}", age));
  copy.confidence = std::max(0.0, confidence * std::max(0.92 - 0.06 * age, 0.72));
  return copy;
}

}  // namespace lanternmoss
