#pragma once

#include <functional>
#include <optional>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// How long the user has not touched keyboard or pointer.
class IdleTimeSource {
 public:
  using ReturnHandler = std::function<void()>;

  virtual ~IdleTimeSource() = default;

  // Seconds since the last input event of any kind; none when the desktop cannot tell (no
  // display, a compositor without an idle notification, a monitor that does not answer).
  virtual std::optional<double> idleSeconds() = 0;

  // Calls the handler, on the main loop, as soon as the desktop says that input came after a
  // spell of idleness (the user is back), idleSeconds() already telling so. A source whose
  // desktop only answers when asked gives an inactive subscription: its return is seen by
  // asking. Main thread only.
  virtual Subscription observeReturn(ReturnHandler /*handler*/) { return {}; }
};

}  // namespace lanternmoss
