#include "platform/x11/X11ScreenSaverEventSource.hpp"

#include <xcb/screensaver.h>

namespace lanternmoss {

X11ScreenSaverEventSource::X11ScreenSaverEventSource(XcbConnection& connection)
    : connection_(connection), handlers_([this] {
        select(false);
        events_.cancel();
      }) {}

X11ScreenSaverEventSource::~X11ScreenSaverEventSource() {
  if (!handlers_.empty()) select(false);
}

Subscription X11ScreenSaverEventSource::observe(Handler handler) {
  if (handlers_.empty()) {
    events_ = connection_.observeEvents([this](const xcb_generic_event_t& event) { handleEvent(event); });
    select(true);
  }
  return handlers_.add(std::move(handler));
}

void X11ScreenSaverEventSource::select(bool on) {
  if (!connection_.connected() || !connection_.screenSaverFirstEvent()) return;
  xcb_screensaver_select_input(connection_.get(), connection_.root(),
                               on ? std::uint32_t{XCB_SCREENSAVER_EVENT_NOTIFY_MASK} : 0u);
  connection_.flush();
}

void X11ScreenSaverEventSource::handleEvent(const xcb_generic_event_t& event) {
  const auto first = connection_.screenSaverFirstEvent();
  if (!first || (event.response_type & 0x7f) != *first + XCB_SCREENSAVER_NOTIFY) return;
  const auto& notify = reinterpret_cast<const xcb_screensaver_notify_event_t&>(event);
  SystemEvent change;
  if (notify.state == XCB_SCREENSAVER_STATE_ON)
    change = SystemEvent::screensDidSleep;
  else if (notify.state == XCB_SCREENSAVER_STATE_OFF)
    change = SystemEvent::screensDidWake;
  else
    return;  // cycling or disabled changes nothing for the user
  handlers_.notify(change);
}

}  // namespace lanternmoss
