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
  // What the display said is kept until it says that it changed (the root's _NET_ACTIVE_WINDOW,
  // a property of the window in front) or another window is in front, so asking again while
  // nothing changed costs no round trip.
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
  // What the window is: as last read while the display has said nothing of it since, else read.
  std::optional<WindowReport> describe(xcb_window_t window);
  std::optional<WindowReport> readWindow(xcb_window_t window);
  // Follows the properties of the window described, and no longer those of the last.
  void watchWindow(xcb_window_t window);
  void forgetWhatWasRead();

  XcbConnection& connection_;
  DesktopEntries applications_;
  Logger logger_;
  std::int32_t ownProcessID_;
  xcb_window_t checkWindow_ = XCB_WINDOW_NONE;
  // The root's _NET_ACTIVE_WINDOW as last read, while no change of it has come since.
  std::optional<xcb_window_t> activeRead_;
  // The window whose properties and end this client follows, and what it was last read to be.
  xcb_window_t watched_ = XCB_WINDOW_NONE;
  std::optional<WindowReport> watchedReport_;
  ObserverList<const ActiveWindowEvent&> observers_;
  ActiveWindowTracker tracker_;
  Subscription events_;
  Subscription loss_;
};

}  // namespace lanternmoss
