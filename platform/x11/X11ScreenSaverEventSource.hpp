#pragma once

#include "platform/ObserverList.hpp"
#include "platform/SystemEventSource.hpp"
#include "platform/x11/XcbConnection.hpp"

namespace lanternmoss {

// The X server blanking and unblanking the screens (MIT-SCREEN-SAVER notify events):
// screensDidSleep when its screen saver turns on, screensDidWake when it turns off.
// Events are selected only while someone observes.
class X11ScreenSaverEventSource final : public SystemEventSource {
 public:
  explicit X11ScreenSaverEventSource(XcbConnection& connection);
  X11ScreenSaverEventSource(const X11ScreenSaverEventSource&) = delete;
  X11ScreenSaverEventSource& operator=(const X11ScreenSaverEventSource&) = delete;
  ~X11ScreenSaverEventSource() override;

  Subscription observe(Handler handler) override;

 private:
  void select(bool on);
  void handleEvent(const xcb_generic_event_t& event);

  XcbConnection& connection_;
  ObserverList<SystemEvent> handlers_;
  Subscription events_;
};

}  // namespace lanternmoss
