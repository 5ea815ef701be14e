#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ActiveWindowSource.hpp"
#include "platform/DescriptorWatch.hpp"
#include "platform/IdleTimeSource.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/SystemEventSource.hpp"
#include "platform/wayland/SwayIpcAddress.hpp"
#include "platform/wayland/WaylandConnection.hpp"

namespace lanternmoss {

// One kind of desktop's own way to tell the active window and the idle time: X11, a wlroots
// compositor, GNOME Shell, KDE Plasma. DesktopActivitySources picks one per session.
class DesktopFamily {
 public:
  virtual ~DesktopFamily() = default;

  // What the log line of the choice says: the desktop and the protocols in use.
  virtual std::string description() const = 0;
  virtual ActiveWindowSource& activeWindow() = 0;
  virtual IdleTimeSource& idleTime() = 0;
  // What the desktop reports of its screens beyond the login manager and the screen savers
  // (X11's blanking); none by default.
  virtual std::vector<SystemEventSource*> systemEvents() { return {}; }
};

// The X display's active window, idle time and blanking (none: $DISPLAY).
std::unique_ptr<DesktopFamily> x11Desktop(DescriptorWatch& watch, MainLoop& loop, const Logger& logger,
                                          const std::optional<std::string>& display);

// What a Wayland desktop's sources may use: the session's compositor with the globals it has
// announced, the main loop and its descriptor watch, and the buses.
struct WaylandDesktopContext {
  MainLoop& loop;
  DescriptorWatch& watch;
  WaylandConnection& connection;
  std::optional<std::string> systemBusAddress;   // none: the system bus
  std::optional<std::string> sessionBusAddress;  // none: the session bus
  Logger logger;
  // sway's IPC socket, where sway runs ($SWAYSOCK, else the one found beside the compositor's
  // Wayland socket); none elsewhere.
  std::optional<SwayIpcAddress> swaySocket = std::nullopt;
  // The compositor as the connection was told it (none: $WAYLAND_DISPLAY), for a source that
  // needs a connection of its own.
  std::optional<std::string> waylandDisplay = std::nullopt;
};

// A Wayland desktop's sources when the session runs on that desktop; none when it does not.
using WaylandDesktopProbe = std::function<std::unique_ptr<DesktopFamily>(WaylandDesktopContext&)>;

// The Wayland desktops in the order they are tried: first what the compositor's globals show
// (the wlroots compositors), then the desktops found through their own services on the
// session bus. Another desktop joins by adding its probe here.
std::vector<WaylandDesktopProbe> waylandDesktopProbes();

// The wlroots compositors (sway and the like): the toplevel list and the idle notification; on
// sway, its IPC where the toplevel list cannot be read.
std::unique_ptr<DesktopFamily> wlrootsDesktop(WaylandDesktopContext& context);
// GNOME Shell, found through its name on the session bus.
std::unique_ptr<DesktopFamily> gnomeShellDesktop(WaylandDesktopContext& context);
// KDE Plasma (KWin), found through its scripting service on the session bus.
std::unique_ptr<DesktopFamily> kdePlasmaDesktop(WaylandDesktopContext& context);
// Any other Wayland compositor: no active window (untrusted), and the idle time where it offers
// an idle notification.
std::unique_ptr<DesktopFamily> otherWaylandDesktop(WaylandDesktopContext& context);

// The active window of a desktop that cannot tell it: none, and untrusted. Its texts say
// whether the desktop's idle time is seen all the same.
class UnknownActiveWindow final : public ActiveWindowSource {
 public:
  // The idle time of the same desktop, which must outlive this one.
  explicit UnknownActiveWindow(IdleTimeSource& idleTime) : idleTime_(idleTime) {}

  Subscription observe(EventHandler) override { return {}; }
  std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
  bool accessibilityTrusted() override { return false; }
  TrustRemedy trustRemedy() const override { return TrustRemedy{.idleTimeSeen = idleTime_.idleSeconds().has_value()}; }

 private:
  IdleTimeSource& idleTime_;
};

}  // namespace lanternmoss
