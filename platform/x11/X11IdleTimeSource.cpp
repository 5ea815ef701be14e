#include "platform/x11/X11IdleTimeSource.hpp"

#include <xcb/screensaver.h>

namespace lanternmoss {

std::optional<double> X11IdleTimeSource::idleSeconds() {
  if (!connection_.connected() || !connection_.screenSaverFirstEvent()) return std::nullopt;
  xcb_connection_t* c = connection_.get();
  const XcbPointer<xcb_screensaver_query_info_reply_t> info(
      xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, connection_.root()), nullptr));
  connection_.afterReplies();
  if (!info) return std::nullopt;
  return info->ms_since_user_input / 1000.0;
}

}  // namespace lanternmoss
