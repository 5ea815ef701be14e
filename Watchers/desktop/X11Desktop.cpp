#include "Watchers/desktop/DesktopFamily.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/x11/X11ActiveWindowSource.hpp"
#include "platform/x11/X11IdleTimeSource.hpp"
#include "platform/x11/X11ScreenSaverEventSource.hpp"

namespace lanternmoss {
namespace {

// The X display's active window, idle time and blanking, on one connection.
class X11Desktop final : public DesktopFamily {
 public:
  X11Desktop(DescriptorWatch& watch, MainLoop& loop, const Logger& logger, const std::optional<std::string>& display)
      : connection_(watch, loop, logger, display),
        activeWindow_(connection_, DesktopEntries(DesktopEntries::standardFolders()), logger),
        idleTime_(connection_),
        blanking_(connection_) {}

  std::string description() const override {
    return connection_.connected() ? "X11 (the window manager's active window, the X server's idle time)"
                                   : "X11, without a display";
  }
  ActiveWindowSource& activeWindow() override { return activeWindow_; }
  IdleTimeSource& idleTime() override { return idleTime_; }
  std::vector<SystemEventSource*> systemEvents() override { return {&blanking_}; }

 private:
  XcbConnection connection_;
  X11ActiveWindowSource activeWindow_;
  X11IdleTimeSource idleTime_;
  X11ScreenSaverEventSource blanking_;
};

}  // namespace

std::unique_ptr<DesktopFamily> x11Desktop(DescriptorWatch& watch, MainLoop& loop, const Logger& logger,
                                          const std::optional<std::string>& display) {
  return std::make_unique<X11Desktop>(watch, loop, logger, display);
}

}  // namespace lanternmoss
