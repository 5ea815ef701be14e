#pragma once

namespace lanternmoss {

// How long the user has not touched keyboard or pointer.
class IdleTimeSource {
 public:
  virtual ~IdleTimeSource() = default;

  // Seconds since the last input event of any kind; 0 when the desktop cannot tell.
  virtual double idleSeconds() = 0;
};

}  // namespace lanternmoss
