#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/DescriptorWatch.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/ObserverList.hpp"
#include "platform/Subscription.hpp"

namespace lanternmoss {

// A reply or event of xcb, which the caller frees.
struct XcbFree {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbPointer = std::unique_ptr<T, XcbFree>;

// One connection to the X display, shared by the desktop sources of this process. Its
// socket is served on the main loop through the descriptor watch: events are read as they
// arrive and handed to the observers, never polled for.
//
// A display that cannot be reached, or that goes away, leaves the connection closed, with
// one log line; the sources on it then answer that they cannot tell. Main thread only.
class XcbConnection {
 public:
  using EventHandler = std::function<void(const xcb_generic_event_t&)>;

  // Connects to the display named (none: $DISPLAY). Throws nothing.
  XcbConnection(DescriptorWatch& watch, MainLoop& loop, Logger logger,
                const std::optional<std::string>& displayName = std::nullopt);
  XcbConnection(const XcbConnection&) = delete;
  XcbConnection& operator=(const XcbConnection&) = delete;
  ~XcbConnection();

  // Whether the display still answers, as far as has been seen; asks it nothing.
  bool connected() const;

  xcb_connection_t* get() const { return connection_; }
  // The loop the connection is served on.
  MainLoop& loop() const { return loop_; }
  xcb_window_t root() const { return root_; }
  // The window-manager atoms; the xcb-ewmh calls take it mutable.
  xcb_ewmh_connection_t& ewmh() { return ewmh_; }
  // Atoms beyond the window-manager ones, interned at connection.
  xcb_atom_t gtkApplicationIDAtom() const { return gtkApplicationID_; }
  xcb_atom_t kdeDesktopFileAtom() const { return kdeDesktopFile_; }
  // The first event code of the MIT-SCREEN-SAVER extension; none without it.
  std::optional<std::uint8_t> screenSaverFirstEvent() const { return screenSaverFirstEvent_; }
  bool hasResourceExtension() const { return hasResourceExtension_; }

  // Adds to the events this client selects on the root window.
  void selectRootEvents(std::uint32_t mask);

  // Calls the handler with every event of the display, on the main loop.
  Subscription observeEvents(EventHandler handler);

  // Calls the handler once when the display goes away.
  Subscription observeLoss(std::function<void()> handler);

  // Sends the requests written so far. Use it rather than xcb_flush, which may read events while
  // it writes.
  void flush();

  // To be called after waiting for replies: waiting may have read events, which the
  // socket will not announce again, so they are handed out from the main loop soon.
  // Also notices a display that went away while a reply was awaited.
  void afterReplies();

 private:
  void readEvents();
  void dispatchPending();
  // Hands the queued events out from the main loop soon, once.
  void postDispatch();
  void noticeLoss();

  MainLoop& loop_;
  Logger logger_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_ewmh_connection_t ewmh_{};
  bool ewmhReady_ = false;
  xcb_atom_t gtkApplicationID_ = XCB_ATOM_NONE;
  xcb_atom_t kdeDesktopFile_ = XCB_ATOM_NONE;
  std::optional<std::uint8_t> screenSaverFirstEvent_;
  bool hasResourceExtension_ = false;
  std::uint32_t rootEventMask_ = 0;
  bool lost_ = false;
  bool dispatching_ = false;
  bool dispatchPosted_ = false;
  ObserverList<const xcb_generic_event_t&> eventObservers_;
  ObserverList<> lossObservers_;
  std::deque<XcbPointer<xcb_generic_event_t>> pending_;
  std::shared_ptr<XcbConnection*> self_;  // read by posted tasks, emptied at destruction
  Subscription socketWatch_;
};

}  // namespace lanternmoss
