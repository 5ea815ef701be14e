#pragma once

#include <functional>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// Tells the main loop's owner of a descriptor when it has something to read, so that a
// connection to a display server or another process can be served without polling.
class DescriptorWatch {
 public:
  virtual ~DescriptorWatch() = default;

  // Calls `onReadable` on the main loop whenever the descriptor has data to read or has
  // reached its end, until the subscription ends. The caller keeps the descriptor open
  // for as long as the subscription lasts. Main thread only.
  virtual Subscription watchReadable(int descriptor, std::function<void()> onReadable) = 0;
};

}  // namespace lanternmoss
