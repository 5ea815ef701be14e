#pragma once

#include <optional>

namespace lanternmoss {

// How long the user has not touched keyboard or pointer.
class IdleTimeSource {
 public:
  virtual ~IdleTimeSource() = default;

  // Seconds since the last input event of any kind; none when the desktop cannot tell (no
  // display, a compositor without an idle notification, a monitor that does not answer).
  virtual std::optional<double> idleSeconds() = 0;
};

}  // namespace lanternmoss
