#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Logger.hpp"
#include "platform/SystemEventSource.hpp"

namespace lanternmoss {

// The desktop's screen saver on the session bus: screensaverDidStart and
// screensaverDidStop from ActiveChanged(true / false) of org.freedesktop.ScreenSaver
// (KDE, Xfce, LXQt, ...) and org.gnome.ScreenSaver (GNOME), at any object path. Only
// signals sent by the owner of that interface's well-known name count; desktops that
// announce one change through both interfaces or at two paths give one event, because
// only a change of the screen saver's state is passed on. A signal of another signature
// is dropped with one log line. Main thread only.
class ScreenSaverEventSource final : public SystemEventSource {
 public:
  // The session bus, or the bus at a D-Bus address.
  explicit ScreenSaverEventSource(std::optional<std::string> busAddress = std::nullopt,
                                  Logger logger = defaultLogger());
  ScreenSaverEventSource(const ScreenSaverEventSource&) = delete;
  ScreenSaverEventSource& operator=(const ScreenSaverEventSource&) = delete;
  ~ScreenSaverEventSource() override;

  Subscription observe(Handler handler) override;

 private:
  static Logger defaultLogger() { return Logger(kLogSubsystem, "SystemEvents"); }

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
