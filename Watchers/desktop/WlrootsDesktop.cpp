#include <optional>

#include "Watchers/desktop/DesktopFamily.hpp"
#include "platform/DesktopEntries.hpp"
#include "platform/FallbackActiveWindowSource.hpp"
#include "platform/wayland/NotifiedIdleTime.hpp"
#include "platform/wayland/SwayIpcToplevels.hpp"
#include "platform/wayland/ToplevelActivity.hpp"
#include "platform/wayland/WaylandIdleNotification.hpp"
#include "platform/wayland/WlrForeignToplevelList.hpp"

namespace lanternmoss {
namespace {

// A wlroots compositor: its toplevel list and its idle notification; on sway, its IPC where the
// toplevel list cannot be read (sway drops every client of the list that cannot be sent a
// window's title, one longer than a Wayland message holds, for as long as that window exists).
// The idle notification has a connection of its own, which such a window does not take down.
class WlrootsDesktop final : public DesktopFamily {
 public:
  explicit WlrootsDesktop(WaylandDesktopContext& context)
      : activity_(context.loop, DesktopEntries(DesktopEntries::standardFolders()), context.logger),
        list_(context.connection, activity_),
        idleConnection_(context.watch, context.loop, context.logger, context.waylandDisplay),
        notification_(idleConnection_, idleTime_) {
    // Its first state is in before the first question, as the list's connection's is.
    idleConnection_.roundtrip();
    // A compositor that hangs is noticed while a session watches its list.
    observation_ = activity_.whileObserved([this, &connection = context.connection](bool observed) {
      liveness_ = observed ? connection.checkLiveness() : Subscription();
    });
    if (context.swaySocket) {
      ipcActivity_.emplace(context.loop, DesktopEntries(DesktopEntries::standardFolders()), context.logger);
      ipc_.emplace(*context.swaySocket, context.loop, context.watch, *ipcActivity_, context.logger);
    }
    window_.emplace(activity_, ipcActivity_ ? &*ipcActivity_ : nullptr, context.loop, context.logger,
                    FallbackActiveWindowSource::Names{"the compositor's toplevel list", "sway's IPC"});
    // The texts that point at a missing window say whether the idle time is still seen.
    window_->setIdleTimeSeen([this] { return idleTime_.idleSeconds().has_value(); });
  }

  std::string description() const override {
    return "Wayland, a wlroots compositor (active window from " + std::string(WlrForeignToplevelList::kInterface) +
           " v" + std::to_string(list_.version().value_or(0)) + (ipc_ ? ", else sway's IPC" : "") + ", " +
           notification_.description() + ")";
  }
  ActiveWindowSource& activeWindow() override { return *window_; }
  IdleTimeSource& idleTime() override { return idleTime_; }

 private:
  ToplevelActivity activity_;
  NotifiedIdleTime idleTime_;
  WlrForeignToplevelList list_;
  WaylandConnection idleConnection_;
  WaylandIdleNotification notification_;
  Subscription liveness_;
  Subscription observation_;
  std::optional<ToplevelActivity> ipcActivity_;
  std::optional<SwayIpcToplevels> ipc_;
  std::optional<FallbackActiveWindowSource> window_;
};

// A compositor without a toplevel list: its idle notification, if it has one.
class OtherWaylandDesktop final : public DesktopFamily {
 public:
  explicit OtherWaylandDesktop(WaylandDesktopContext& context)
      : connected_(context.connection.connected()),
        activeWindow_(idleTime_),
        notification_(context.connection, idleTime_) {}

  std::string description() const override {
    if (!connected_) return "Wayland, without a compositor to connect to (active window and idle time unknown)";
    return "Wayland, a compositor that lists no windows (active window unknown, " + notification_.description() + ")";
  }
  ActiveWindowSource& activeWindow() override { return activeWindow_; }
  IdleTimeSource& idleTime() override { return idleTime_; }

 private:
  bool connected_;
  NotifiedIdleTime idleTime_;
  UnknownActiveWindow activeWindow_;
  WaylandIdleNotification notification_;
};

}  // namespace

std::unique_ptr<DesktopFamily> wlrootsDesktop(WaylandDesktopContext& context) {
  if (!context.connection.global(WlrForeignToplevelList::kInterface)) return nullptr;
  return std::make_unique<WlrootsDesktop>(context);
}

std::unique_ptr<DesktopFamily> otherWaylandDesktop(WaylandDesktopContext& context) {
  return std::make_unique<OtherWaylandDesktop>(context);
}

}  // namespace lanternmoss
