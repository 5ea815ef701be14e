#pragma once

#include <unistd.h>

#include <cstdint>

#include "platform/ActiveWindowSource.hpp"
#include "platform/ActiveWindowTracker.hpp"
#include "platform/AppIdentity.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/Logger.hpp"
#include "platform/ObserverList.hpp"
#include "platform/x11/XcbConnection.hpp"

namespace lanternmoss {

// The active window of an X display with an EWMH window manager: activations are the
// root window's _NET_ACTIVE_WINDOW changing, the title is _NET_WM_NAME (else WM_NAME),
// the process _NET_WM_PID (else what the X-Resource extension knows of the client), and
// the application is found from WM_CLASS and the desktop id through AppIdentity.
//
// Titles and other window properties come from any program on the display: they are
// read up to a bounded length (a long WM_NAME that may be Latin-1 whole, since that depends on
// all its bytes; the server bounds a property by its largest request), and the title is shaped
// by the ActiveWindowTracker, which also decides what is an activation.
class X11ActiveWindowSource final : public ActiveWindowSource {
 public:
  X11ActiveWindowSource(XcbConnection& connection, DesktopEntries applications, Logger logger,
                        std::int32_t ownProcessID = static_cast<std::int32_t>(::getpid()));
  X11ActiveWindowSource(const X11ActiveWindowSource&) = delete;
  X11ActiveWindowSource& operator=(const X11ActiveWindowSource&) = delete;
  ~X11ActiveWindowSource() override;

  // A lost display, or a window manager that goes away, is reported lost; a window manager
  // that comes (back) is reported restored.
  Subscription observe(EventHandler handler) override;
  // None while no window manager runs (or none that names the active window): what the root
  // window still says is what the last one left behind.
  std::optional<ActiveWindow> activeWindow() override;
  // Trusted while the display answers and a running window manager announces
  // _NET_ACTIVE_WINDOW in _NET_SUPPORTED. Kept current from the display's events, so
  // asking costs nothing.
  bool accessibilityTrusted() override;

 private:
  void handleEvent(const xcb_generic_event_t& event);
  void refreshTrust();
  // Tells the tracker when the source can no longer tell the active window, or can again.
  void setTrusted(bool trusted);
  std::optional<xcb_window_t> readActiveWindowID();
  std::optional<ActiveWindowTracker::Focus> readFocus();
  std::optional<WindowReport> readWindow(xcb_window_t window);

  XcbConnection& connection_;
  DesktopEntries applications_;
  Logger logger_;
  std::int32_t ownProcessID_;
  xcb_window_t checkWindow_ = XCB_WINDOW_NONE;
  ObserverList<const ActiveWindowEvent&> observers_;
  ActiveWindowTracker tracker_;
  Subscription events_;
  Subscription loss_;
};

}  // namespace lanternmoss
