#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/ActiveWindowSource.hpp"
#include "platform/ActiveWindowTracker.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/Logger.hpp"
#include "platform/MainLoop.hpp"
#include "platform/ObserverList.hpp"

namespace lanternmoss {

// The app id this program's own windows carry on Wayland (its desktop file's name).
inline constexpr std::string_view kOwnWaylandAppID = "lanternmoss";

// The active window of a compositor that lists every toplevel with its app id, title and
// activated state, and marks the end of each change (zwlr_foreign_toplevel_manager_v1): the
// protocol's events go in, the watchers' answers come out, with nothing to ask the compositor.
//
// A change takes effect when the compositor says it is complete (done). An activation is the
// activated state moving to another toplevel; the toplevel that last became activated is the
// active one, until it loses the state or closes. The app id is the application's desktop id
// and goes through AppIdentity like one; the compositor gives no process, so the process is
// 0 and this program knows its own windows by their app id.
//
// Titles come from any program on the desktop: the ActiveWindowTracker shapes them and decides
// which change of the toplevel in front is an activation. Main thread only.
class ToplevelActivity final : public ActiveWindowSource {
 public:
  // A toplevel as the protocol's code knows it (the address of its handle).
  using Handle = std::uintptr_t;

  // The loop must outlive the source.
  ToplevelActivity(MainLoop& loop, DesktopEntries applications, Logger logger,
                   std::string ownAppID = std::string(kOwnWaylandAppID));
  ToplevelActivity(const ToplevelActivity&) = delete;
  ToplevelActivity& operator=(const ToplevelActivity&) = delete;
  ~ToplevelActivity() override;

  // The compositor's events, in the order it sends them. Events for a toplevel that was not
  // announced, or has closed, are ignored.
  void added(Handle toplevel);
  void titleChanged(Handle toplevel, std::string_view title);
  void appIDChanged(Handle toplevel, std::string_view appID);
  void stateChanged(Handle toplevel, bool activated);
  // The toplevel's changes since its last done are complete: they take effect.
  void done(Handle toplevel);
  void closed(Handle toplevel);
  // For a compositor that tells its windows as a whole (a tree) rather than as events: the
  // toplevel is announced unless it is known already, and every toplevel but those given closes.
  void present(Handle toplevel);
  void closedAllBut(const std::set<Handle>& present);

  // Whether the compositor offers the list now (its global announced on a live connection),
  // listened to or not. Without it (a withdrawn global, a finished manager, a lost connection)
  // every toplevel is forgotten, and the answers are that nothing can be told until the list is
  // offered again. The observers hear of the loss at once (after a window that came just before
  // it) and of the return when the list is offered again.
  void setOffered(bool offered);
  // For a compositor that tells its windows as a whole: offered with the state `fill` gives
  // (presents, names, states, dones) taken in first, so that the observers, told of the return,
  // find the window in front there, with no activation for it. Already offered, `fill` is taken
  // as any change.
  void offerWith(const std::function<void()>& fill);
  // The list is no longer listened to (nobody observes): its toplevels are forgotten and
  // nothing is told. Still offered, it is no loss: it is listened to again when observed.
  void stoppedListening();

  // Called with true when the first observer comes, before it is added, and with false when
  // the last one goes: what is needed of the compositor only while someone observes (its list,
  // its liveness) follows it. A handler that comes while observed is called with true at once.
  // The window in front once the handlers have run is where the first observer starts from: no
  // activation is told for it.
  Subscription whileObserved(std::function<void(bool observed)> handler);

  Subscription observe(EventHandler handler) override;
  // From the toplevels' last complete state: no round trip to the compositor.
  std::optional<ActiveWindow> activeWindow() override;
  // Trusted while the compositor offers the list, listened to or not.
  bool accessibilityTrusted() override { return tracker_.trusted(); }

 private:
  struct Properties {
    std::optional<std::string> title;
    std::optional<std::string> appID;
    bool activated = false;
  };
  struct Toplevel {
    std::uint64_t serial = 0;  // never reused, unlike the handle's address
    Properties current;
    Properties pending;
  };

  Toplevel* find(Handle handle);
  ActiveWindowTracker::Focus focus() const;
  void setActive(std::optional<std::uint64_t> serial);
  const Toplevel* toplevelWithSerial(std::uint64_t serial) const;
  WindowReport reportOf(const Toplevel& toplevel) const;

  DesktopEntries applications_;
  std::string ownAppID_;
  // The state a whole-state compositor gives is being taken in before the list is offered.
  bool takingFirstState_ = false;
  std::map<Handle, Toplevel> toplevels_;
  std::uint64_t nextSerial_ = 1;
  // The serial of the toplevel in front.
  std::optional<std::uint64_t> active_;
  ObserverList<bool> observedHandlers_;
  ObserverList<const ActiveWindowEvent&> observers_{[this] { observedHandlers_.notify(false); }};
  ActiveWindowTracker tracker_;
};

}  // namespace lanternmoss
