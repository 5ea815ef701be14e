#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DescriptorWatch.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/ObserverList.hpp"
#include "platform/Subscription.hpp"

struct wl_display;
struct wl_registry;
struct wl_interface;

namespace lanternmoss {

// One global object the compositor announces: a protocol it offers.
struct WaylandGlobal {
  std::uint32_t name = 0;
  std::string interface;
  std::uint32_t version = 0;

  bool operator==(const WaylandGlobal&) const = default;
};

// One connection to the Wayland compositor, shared by the desktop sources of this process:
// the globals it announces, and its socket served on the main loop through the descriptor
// watch: events are read and dispatched as they arrive, never polled for.
//
// A compositor that cannot be reached, or that goes away, leaves the connection closed, with
// one log line; the sources on it then answer that they cannot tell. Main thread only.
class WaylandConnection {
 public:
  // Connects to the compositor named, a socket name in $XDG_RUNTIME_DIR or a path (none:
  // $WAYLAND_DISPLAY, else "wayland-0"), and waits for the globals it announces. Throws
  // nothing.
  WaylandConnection(DescriptorWatch& watch, MainLoop& loop, Logger logger,
                    const std::optional<std::string>& displayName = std::nullopt);
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;
  ~WaylandConnection();

  // Whether the compositor still answers, as far as has been seen; asks it nothing.
  bool connected() const;

  wl_display* display() const { return display_; }
  MainLoop& loop() const { return loop_; }

  // The globals announced and not withdrawn, in the order of their announcement.
  const std::vector<WaylandGlobal>& globals() const { return globals_; }
  // The first global of that interface; none when it is not offered.
  std::optional<WaylandGlobal> global(std::string_view interface) const;

  // Binds a global at the highest version both sides speak, up to `version`; null without a
  // connection. The caller sets the object's listener and destroys it.
  void* bind(const WaylandGlobal& global, const wl_interface& interface, std::uint32_t version);

  // Called with each global announced from now on (added true) and each one withdrawn
  // (added false), on the main loop.
  Subscription observeGlobals(std::function<void(const WaylandGlobal&, bool added)> handler);
  // Called once when the compositor goes away.
  Subscription observeLoss(std::function<void()> handler);

  // Sends what was asked outside of an event handler (a new object, a request).
  void flush();
  // Sends everything and waits until the compositor has answered it all, dispatching the
  // events that came meanwhile; false once the connection is lost.
  bool roundtrip();

 private:
  static void handleGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                           std::uint32_t version);
  static void handleGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

  void readEvents();
  void checkError();
  void noticeLoss();

  MainLoop& loop_;
  Logger logger_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  std::vector<WaylandGlobal> globals_;
  bool lost_ = false;
  ObserverList<const WaylandGlobal&, bool> globalObservers_;
  ObserverList<> lossObservers_;
  Subscription socketWatch_;
};

}  // namespace lanternmoss
