#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ActiveWindowSource.hpp"
#include "platform/IdleTimeSource.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/SystemEventSource.hpp"

namespace lanternmoss {

// The real sources of the activity watchers on this Linux desktop, made once by the
// application on the main thread (after the QCoreApplication) and kept for the life of
// the process: the X display's active window, idle time and blanking, the login manager
// on the system bus and the screen savers on the session bus. Without an X display (a
// pure Wayland session) the window and idle sources answer that they cannot tell.
class DesktopActivitySources {
 public:
  struct Options {
    std::optional<std::string> display;            // none: $DISPLAY
    std::optional<std::string> systemBusAddress;   // none: the system bus
    std::optional<std::string> sessionBusAddress;  // none: the session bus
  };

  // The loop must outlive the sources.
  explicit DesktopActivitySources(MainLoop& loop, Options options = {},
                                  Logger logger = Logger(kLogSubsystem, "ActivityWatchers"));
  DesktopActivitySources(const DesktopActivitySources&) = delete;
  DesktopActivitySources& operator=(const DesktopActivitySources&) = delete;
  ~DesktopActivitySources();

  // For FrontmostAppWatcher, and the cheap trust query of the one-second tick.
  ActiveWindowSource& activeWindow();
  // For IdleWatcher.
  IdleTimeSource& idleTime();
  // For SleepWatcher.
  std::vector<SystemEventSource*> systemEvents();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lanternmoss
