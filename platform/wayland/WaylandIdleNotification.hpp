#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Subscription.hpp"
#include "platform/wayland/NotifiedIdleTime.hpp"
#include "platform/wayland/WaylandConnection.hpp"

struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace lanternmoss {

// The compositor's idle notification on the first seat, fed into a NotifiedIdleTime: the
// standard ext_idle_notifier_v1 where it is offered, else the older org_kde_kwin_idle, asked
// for with NotifiedIdleTime's timeout. Given up when the compositor withdraws what it uses
// (the notifier or the seat) or goes away, and asked for again when it is offered anew.
class WaylandIdleNotification {
 public:
  static constexpr const char* kStandardInterface = "ext_idle_notifier_v1";
  static constexpr const char* kKdeInterface = "org_kde_kwin_idle";

  // Both must outlive the notification.
  WaylandIdleNotification(WaylandConnection& connection, NotifiedIdleTime& idleTime);
  WaylandIdleNotification(const WaylandIdleNotification&) = delete;
  WaylandIdleNotification& operator=(const WaylandIdleNotification&) = delete;
  ~WaylandIdleNotification();

  // The interface of the notifier in use; none while there is no notification.
  std::optional<std::string> protocol() const;
  // What the desktop's description says of it: "idle time from <protocol>", or "no idle
  // notification".
  std::string description() const;

 private:
  struct Events;
  friend struct Events;

  // Asks for a notification when the compositor offers a notifier and a seat.
  void request();
  void release();

  WaylandConnection& connection_;
  NotifiedIdleTime& idleTime_;
  wl_seat* seat_ = nullptr;
  std::uint32_t seatName_ = 0;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  std::uint32_t notifierName_ = 0;
  Subscription globals_;
  Subscription loss_;
};

}  // namespace lanternmoss
