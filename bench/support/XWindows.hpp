#pragma once

// Windows of a benchmark's own on an X display (Xvfb, or a Wayland compositor's Xwayland), and
// what a user or a pager does to windows there: retitle one, minimise one, bring one to the
// front. One connection per object, used from one thread. Header only.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace lanternmoss::bench {

class XWindows {
 public:
  explicit XWindows(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
      xcb_disconnect(connection_);
      throw std::runtime_error("cannot open the display " + display);
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  }
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;
  ~XWindows() { xcb_disconnect(connection_); }

  // A mapped top-level window of an application, named as its process (as _NET_WM_PID) when
  // `processID` is given; it goes with this object's connection.
  xcb_window_t open(const std::string& instance, const std::string& className, const std::string& title,
                    std::uint32_t processID = 0, std::uint16_t width = 640, std::uint16_t height = 480) {
    const xcb_window_t window = xcb_generate_id(connection_);
    // Filled by the server: a compositor shows (and Xwayland hands it) only a window with content.
    const std::uint32_t background = screen_->white_pixel;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, &background);
    const std::string wmClass = instance + '\0' + className + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    if (processID != 0)
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                          &processID);
    retitle(window, title);
    xcb_map_window(connection_, window);
    sync();
    return window;
  }

  void close(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    sync();
  }

  // A new title in both of the places a window manager reads one.
  void retitle(xcb_window_t window, const std::string& title) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_flush(connection_);
  }

  // The managed windows (the window manager's _NET_CLIENT_LIST) that name the process as theirs.
  std::vector<xcb_window_t> windowsOf(std::uint32_t processID) {
    std::vector<xcb_window_t> found;
    for (const xcb_window_t window : cardinals(screen_->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
      const std::vector<std::uint32_t> pid = cardinals(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
      if (!pid.empty() && pid.front() == processID) found.push_back(window);
    }
    return found;
  }

  // As a window's minimise button asks it of the window manager (ICCCM's WM_CHANGE_STATE).
  void minimise(xcb_window_t window) {
    clientMessage(window, atom("WM_CHANGE_STATE"), {3 /* IconicState */, 0, 0, 0, 0});
  }

  // As a pager or a task bar asks the window manager to show a window and give it the focus.
  void activate(xcb_window_t window) {
    clientMessage(window, atom("_NET_ACTIVE_WINDOW"), {2 /* from a pager */, XCB_CURRENT_TIME, 0, 0, 0});
  }

  // Waits until the server has handled every request sent so far.
  void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }

  std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
      const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
  }

  void clientMessage(xcb_window_t window, xcb_atom_t type, const std::vector<std::uint32_t>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) message.data.data32[i] = data[i];
    xcb_send_event(connection_, 0, screen_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    sync();
  }

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_ = nullptr;
};

}  // namespace lanternmoss::bench
