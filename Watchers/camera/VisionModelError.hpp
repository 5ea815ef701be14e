#pragma once

#include <stdexcept>

namespace lanternmoss {

// A face or body model file that cannot be read. The analysis of every frame fails with it
// until the file is there.
class VisionModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lanternmoss
