#include "platform/x11/XcbConnection.hpp"

#include <xcb/res.h>
#include <xcb/screensaver.h>

#include <cstring>
#include <string_view>

namespace lanternmoss {
namespace {

xcb_atom_t internAtomReply(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  const XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_intern_atom_cookie_t internAtom(xcb_connection_t* connection, std::string_view name) {
  return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

}  // namespace

XcbConnection::XcbConnection(DescriptorWatch& watch, MainLoop& loop, Logger logger,
                             const std::optional<std::string>& displayName)
    : loop_(loop), logger_(std::move(logger)), self_(std::make_shared<XcbConnection*>(this)) {
  int screenNumber = 0;
  connection_ = xcb_connect(displayName ? displayName->c_str() : nullptr, &screenNumber);
  if (const int error = xcb_connection_has_error(connection_); error != 0) {
    lost_ = true;
    logger_.notice("No X display to connect to (xcb error " + std::to_string(error) +
                   "); the active window and idle time are unknown");
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0 || screens.data == nullptr) {
    lost_ = true;
    logger_.error("The X display has no screen " + std::to_string(screenNumber));
    return;
  }
  root_ = screens.data->root;

  // Every round trip of the setup is sent before the first reply is awaited.
  xcb_prefetch_extension_data(connection_, &xcb_screensaver_id);
  xcb_prefetch_extension_data(connection_, &xcb_res_id);
  xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
  const xcb_intern_atom_cookie_t gtkCookie = internAtom(connection_, "_GTK_APPLICATION_ID");
  const xcb_intern_atom_cookie_t kdeCookie = internAtom(connection_, "_KDE_NET_WM_DESKTOP_FILE");
  ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr) != 0;
  gtkApplicationID_ = internAtomReply(connection_, gtkCookie);
  kdeDesktopFile_ = internAtomReply(connection_, kdeCookie);
  if (const xcb_query_extension_reply_t* saver = xcb_get_extension_data(connection_, &xcb_screensaver_id);
      saver != nullptr && saver->present != 0)
    screenSaverFirstEvent_ = saver->first_event;
  if (const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
      res != nullptr && res->present != 0)
    hasResourceExtension_ = true;

  if (!ewmhReady_ || xcb_connection_has_error(connection_) != 0) {
    noticeLoss();
    return;
  }
  socketWatch_ = watch.watchReadable(xcb_get_file_descriptor(connection_), [this] { readEvents(); });
}

XcbConnection::~XcbConnection() {
  *self_ = nullptr;
  socketWatch_.cancel();
  if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

bool XcbConnection::connected() const { return !lost_ && xcb_connection_has_error(connection_) == 0; }

void XcbConnection::selectRootEvents(std::uint32_t mask) {
  if (!connected() || (rootEventMask_ | mask) == rootEventMask_) return;
  rootEventMask_ |= mask;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEventMask_);
  flush();
}

void XcbConnection::flush() {
  if (!connected()) return;
  xcb_flush(connection_);
  // Writing reads too, whatever has come meanwhile.
  afterReplies();
}

Subscription XcbConnection::observeEvents(EventHandler handler) { return eventObservers_.add(std::move(handler)); }

Subscription XcbConnection::observeLoss(std::function<void()> handler) {
  return lossObservers_.add(std::move(handler));
}

void XcbConnection::afterReplies() {
  if (lost_) return;
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) pending_.emplace_back(event);
  if (xcb_connection_has_error(connection_) != 0) {
    noticeLoss();
    return;
  }
  if (!dispatching_) postDispatch();
}

void XcbConnection::postDispatch() {
  if (pending_.empty() || dispatchPosted_) return;
  dispatchPosted_ = true;
  loop_.post([self = self_] {
    if (XcbConnection* connection = *self) {
      connection->dispatchPosted_ = false;
      connection->dispatchPending();
    }
  });
}

void XcbConnection::readEvents() {
  if (lost_) return;
  // One read of the socket, then what it brought: a server that sends events as fast as they
  // are taken would otherwise keep this loop going.
  if (xcb_generic_event_t* first = xcb_poll_for_event(connection_)) {
    pending_.emplace_back(first);
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) pending_.emplace_back(event);
  }
  dispatchPending();
  if (xcb_connection_has_error(connection_) != 0) noticeLoss();
}

void XcbConnection::dispatchPending() {
  if (dispatching_) return;
  dispatching_ = true;
  // Only what was queued when the round began: a handler that waits for a reply reads the
  // events that came meanwhile, and while a window flaps those never end. They wait for a
  // round of their own, after whatever else the loop has to do.
  for (std::size_t left = pending_.size(); left > 0 && !pending_.empty() && !lost_; --left) {
    const XcbPointer<xcb_generic_event_t> event = std::move(pending_.front());
    pending_.pop_front();
    eventObservers_.notify(*event);
  }
  dispatching_ = false;
  if (!lost_) postDispatch();
}

void XcbConnection::noticeLoss() {
  if (lost_) return;
  lost_ = true;
  logger_.error("The X display closed the connection (xcb error " +
                std::to_string(xcb_connection_has_error(connection_)) +
                "); the active window and idle time are unknown from now on");
  socketWatch_.cancel();
  pending_.clear();
  lossObservers_.notify();
}

}  // namespace lanternmoss
