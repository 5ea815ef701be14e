#pragma once

// A burst of window activations, as a window that flaps or a script makes them: requests to
// the window manager to activate one window after another (_NET_ACTIVE_WINDOW client messages
// to the root window, sent as a pager sends them), from a display connection and a thread of
// its own, so the program under test sees them arrive while its loop runs. Header only: the
// benchmarks use it too.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lanternmoss::test {

class ActivationBurst {
 public:
  // `count` activations, `perSecond` of them a second, going round `windows`; the last one
  // activated is windows[(count - 1) % windows.size()].
  ActivationBurst(const std::string& display, std::vector<xcb_window_t> windows, std::int64_t count, double perSecond)
      : windows_(std::move(windows)), count_(count), perSecond_(perSecond) {
    if (windows_.empty() || count_ <= 0 || !(perSecond_ > 0)) throw std::invalid_argument("an empty burst");
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
      xcb_disconnect(connection_);
      throw std::runtime_error("cannot open the display " + display);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    activeWindowAtom_ = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    thread_ = std::thread([this] { run(); });
  }
  ActivationBurst(const ActivationBurst&) = delete;
  ActivationBurst& operator=(const ActivationBurst&) = delete;
  ~ActivationBurst() {
    stopping_ = true;
    thread_.join();
    xcb_disconnect(connection_);
  }

  // Whether every request has been sent and the server has taken them all.
  bool finished() const { return finished_; }
  // The window the window manager has made active (the root window's _NET_ACTIVE_WINDOW) at
  // the time of asking: what a program watching it can know at best. Once finished.
  xcb_window_t activeWindow() const {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, activeWindowAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (reply != nullptr && xcb_get_property_value_length(reply) >= static_cast<int>(sizeof window))
      std::memcpy(&window, xcb_get_property_value(reply), sizeof window);
    std::free(reply);
    return window;
  }
  xcb_window_t lastWindow() const { return windows_[static_cast<std::size_t>((count_ - 1)) % windows_.size()]; }

 private:
  void run() {
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> period(1.0 / perSecond_);
    xcb_window_t previous = XCB_WINDOW_NONE;
    for (std::int64_t i = 0; i < count_ && !stopping_; ++i) {
      std::this_thread::sleep_until(start +
                                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * i));
      const xcb_window_t window = windows_[static_cast<std::size_t>(i) % windows_.size()];
      xcb_client_message_event_t message{};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = window;
      message.type = activeWindowAtom_;
      message.data.data32[0] = 2;  // from a pager: the window manager does as it is told
      message.data.data32[1] = XCB_CURRENT_TIME;
      message.data.data32[2] = previous;
      xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&message));
      xcb_flush(connection_);
      previous = window;
    }
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    finished_ = true;
  }

  std::vector<xcb_window_t> windows_;
  std::int64_t count_;
  double perSecond_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace lanternmoss::test
