#pragma once

#include "platform/IdleTimeSource.hpp"
#include "platform/x11/XcbConnection.hpp"

namespace lanternmoss {

// The X server's own count of the time since the last input event (the MIT-SCREEN-SAVER
// extension's ms_since_user_input): one round trip a sample.
class X11IdleTimeSource final : public IdleTimeSource {
 public:
  explicit X11IdleTimeSource(XcbConnection& connection) : connection_(connection) {}

  // 0 without a display or without the extension.
  std::optional<double> idleSeconds() override;

 private:
  XcbConnection& connection_;
};

}  // namespace lanternmoss
