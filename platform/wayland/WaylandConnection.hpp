#pragma once

#include <chrono>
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
#include "platform/TimerHandle.hpp"

struct wl_display;
struct wl_registry;
struct wl_interface;
struct wl_callback;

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
// A compositor that cannot be reached at the start leaves the connection closed, with one log
// line; the sources on it then answer that they cannot tell. A connection that is lost later
// (the compositor hangs up, as sway does on a client it could not send an event to, or ends, or
// stops answering the liveness check) is reported at once to the loss observers and made again
// with a growing delay: a compositor restarted on the same socket, or one that dropped this
// program, is reached again within seconds, and the globals it announces anew bind the sources
// again. A connection dropped again and again (a window whose title the compositor cannot send
// is still there) logs a line only at the 1st, 2nd, 4th, 8th ... loss in a row. Main thread only.
class WaylandConnection {
 public:
  // The delay before the first attempt to connect again; each failed or short-lived attempt
  // doubles it, up to the longest.
  static constexpr double kFirstReconnectSeconds = 0.25;
  static constexpr double kLongestReconnectSeconds = 8;
  // A connection that has lasted this long is sound again: its loss starts over.
  static constexpr double kSoundAfterSeconds = 60;
  // While the liveness check is held, a round trip is asked for this often; one unanswered by
  // the next is a compositor that stopped answering. It is also what makes a compositor that
  // has given up on this client (one whose event it could not send) close the connection: it
  // drops a client only when the client next speaks, and the sources only listen.
  static constexpr double kLivenessSeconds = 3;
  // The longest a round trip waits for the compositor's answer: the main thread waits for it,
  // so a compositor that hangs delays the program by this much and no more.
  static constexpr double kRoundtripSeconds = 2;
  // The longest the start waits for the globals: which desktop this is is told from them once,
  // so a compositor slow to answer on a busy machine is waited for longer than a round trip.
  static constexpr double kFirstAnswerSeconds = 10;

  // Connects to the compositor named, a socket name in $XDG_RUNTIME_DIR or a path (none:
  // $WAYLAND_DISPLAY, else "wayland-0"), and waits for the globals it announces, at most
  // kFirstAnswerSeconds. Throws nothing.
  WaylandConnection(DescriptorWatch& watch, MainLoop& loop, Logger logger,
                    const std::optional<std::string>& displayName = std::nullopt);
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;
  ~WaylandConnection();

  // Whether the compositor still answers, as far as has been seen; asks it nothing.
  bool connected() const;

  wl_display* display() const { return display_; }
  // The socket to the compositor; -1 without a connection.
  int descriptor() const;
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
  // Called each time the connection is lost, at once, before anything of it is freed: the
  // observers destroy the objects they made on it (no request reaches the compositor any more).
  Subscription observeLoss(std::function<void()> handler);

  // Checks that the compositor still answers, with a cheap round trip every kLivenessSeconds,
  // for as long as the subscription lives (a session that observes the desktop holds it).
  Subscription checkLiveness();

  // Sends what was asked outside of an event handler (a new object, a request).
  void flush();
  // Sends everything and waits until the compositor has answered it all, dispatching the
  // events that came meanwhile; false once the connection is lost, or when the compositor has
  // not answered within `limitSeconds`. A late answer is no loss (the liveness check judges
  // that): what it brings is dispatched as it comes, like any other event.
  bool roundtrip(double limitSeconds = kRoundtripSeconds);

 private:
  static void handleGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                           std::uint32_t version);
  static void handleGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

  // Opens the display and asks for its globals; false when the compositor cannot be reached.
  bool open();
  void readEvents();
  void checkError();
  void noticeLoss(const std::string& reason);
  // Frees what is left of a lost connection, outside of the dispatch that found the loss.
  void closeLost();
  void scheduleReconnect();
  void reconnect();
  void checkAnswered();
  void startLivenessTimer();

  DescriptorWatch& watch_;
  MainLoop& loop_;
  Logger logger_;
  std::optional<std::string> displayName_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  std::vector<WaylandGlobal> globals_;
  bool lost_ = false;
  ObserverList<const WaylandGlobal&, bool> globalObservers_;
  ObserverList<> lossObservers_;
  Subscription socketWatch_;

  // Losses in a row: of connections that did not last kSoundAfterSeconds.
  std::uint64_t lossesInARow_ = 0;
  double reconnectDelay_ = kFirstReconnectSeconds;
  std::chrono::steady_clock::time_point connectedAt_;
  TimerHandle reconnectTimer_;

  // The liveness check: its holders, its timer and the round trip not yet answered.
  ObserverList<> livenessHolders_{[this] {
    loop_.cancel(livenessTimer_);
    livenessTimer_ = {};
  }};
  TimerHandle livenessTimer_;
  wl_callback* unanswered_ = nullptr;

  // Read by posted tasks and timers, emptied at destruction.
  std::shared_ptr<WaylandConnection*> self_ = std::make_shared<WaylandConnection*>(this);
};

}  // namespace lanternmoss
