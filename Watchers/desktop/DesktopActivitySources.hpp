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
// the process: the active window and the idle time as the session's desktop tells them, the
// login manager on the system bus and the screen savers on the session bus.
//
// The one place that chooses how the desktop is seen, once, with one log line naming the
// choice: a Wayland session uses the first Wayland desktop whose sources its compositor offers
// (DesktopFamily.hpp lists them in order), and an X11 session the X display's active window,
// idle time and blanking. Under Wayland the compositor lists the Xwayland windows with the
// others, so the X display is not watched as well. Where the desktop offers nothing to tell
// them, the window and idle sources answer that they cannot tell.
class DesktopActivitySources {
 public:
  struct Options {
    // The X display; given, the session is taken as an X11 one. None: $DISPLAY, if the
    // session is X11.
    std::optional<std::string> display;
    std::optional<std::string> systemBusAddress;   // none: the system bus
    std::optional<std::string> sessionBusAddress;  // none: the session bus
    // The Wayland compositor (a socket name in $XDG_RUNTIME_DIR or a path); given, the
    // session is taken as a Wayland one. None: $WAYLAND_DISPLAY, if the session is Wayland.
    std::optional<std::string> waylandDisplay = std::nullopt;
    // sway's IPC socket. None: $SWAYSOCK, which sway gives the programs it starts, else the one
    // sway makes beside its Wayland socket; empty: none.
    std::optional<std::string> swaySocket = std::nullopt;
  };

  // The loop must outlive the sources.
  explicit DesktopActivitySources(MainLoop& loop);
  DesktopActivitySources(MainLoop& loop, Options options, Logger logger = Logger(kLogSubsystem, "ActivityWatchers"));
  DesktopActivitySources(const DesktopActivitySources&) = delete;
  DesktopActivitySources& operator=(const DesktopActivitySources&) = delete;
  ~DesktopActivitySources();

  // For FrontmostAppWatcher, and the cheap trust query of the one-second tick.
  ActiveWindowSource& activeWindow();
  // For IdleWatcher.
  IdleTimeSource& idleTime();
  // For SleepWatcher.
  std::vector<SystemEventSource*> systemEvents();
  // The desktop chosen and what its sources use, as the log line names it.
  std::string description() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lanternmoss
