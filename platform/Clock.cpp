#include "platform/Clock.hpp"

#include <chrono>

namespace lanternmoss {

Date SystemClock::now() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace lanternmoss
