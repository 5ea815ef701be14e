#include "platform/wayland/WaylandIdleNotification.hpp"

#include <wayland-client.h>

#include <cmath>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace lanternmoss {

struct WaylandIdleNotification::Events {
  static NotifiedIdleTime& idleTime(void* data) { return static_cast<WaylandIdleNotification*>(data)->idleTime_; }

  static void idled(void* data, ext_idle_notification_v1*) { idleTime(data).idled(); }
  static void resumed(void* data, ext_idle_notification_v1*) { idleTime(data).resumed(); }
  static void kdeIdle(void* data, org_kde_kwin_idle_timeout*) { idleTime(data).idled(); }
  static void kdeResumed(void* data, org_kde_kwin_idle_timeout*) { idleTime(data).resumed(); }
  static void capabilities(void*, wl_seat*, std::uint32_t) {}
  static void name(void*, wl_seat*, const char*) {}

  static constexpr ext_idle_notification_v1_listener kStandardListener = {
      .idled = &Events::idled,
      .resumed = &Events::resumed,
  };
  static constexpr org_kde_kwin_idle_timeout_listener kKdeListener = {
      .idle = &Events::kdeIdle,
      .resumed = &Events::kdeResumed,
  };
  static constexpr wl_seat_listener kSeatListener = {
      .capabilities = &Events::capabilities,
      .name = &Events::name,
  };
};

WaylandIdleNotification::WaylandIdleNotification(WaylandConnection& connection, NotifiedIdleTime& idleTime)
    : connection_(connection), idleTime_(idleTime) {
  globals_ = connection_.observeGlobals([this](const WaylandGlobal& global, bool added) {
    if (added) {
      request();
    } else if ((seat_ != nullptr && global.name == seatName_) || (notifierName_ != 0 && global.name == notifierName_)) {
      release();
      // Another seat or the other notifier may still be offered.
      request();
    }
  });
  loss_ = connection_.observeLoss([this] { release(); });
  request();
}

WaylandIdleNotification::~WaylandIdleNotification() { release(); }

std::optional<std::string> WaylandIdleNotification::protocol() const {
  if (notification_ != nullptr) return std::string(kStandardInterface);
  if (kdeTimeout_ != nullptr) return std::string(kKdeInterface);
  return std::nullopt;
}

std::string WaylandIdleNotification::description() const {
  const auto used = protocol();
  return used ? "idle time from " + *used : "no idle notification";
}

void WaylandIdleNotification::request() {
  if (!connection_.connected() || notification_ != nullptr || kdeTimeout_ != nullptr) return;
  const auto seat = connection_.global("wl_seat");
  const auto standard = connection_.global(kStandardInterface);
  const auto kde = standard ? std::nullopt : connection_.global(kKdeInterface);
  if (!seat || (!standard && !kde)) return;

  seat_ = static_cast<wl_seat*>(connection_.bind(*seat, wl_seat_interface, 1));
  if (seat_ == nullptr) return;
  wl_seat_add_listener(seat_, &Events::kSeatListener, this);
  seatName_ = seat->name;
  const auto timeout = static_cast<std::uint32_t>(std::lround(NotifiedIdleTime::kTimeoutSeconds * 1000));
  if (standard) {
    notifier_ = static_cast<ext_idle_notifier_v1*>(connection_.bind(*standard, ext_idle_notifier_v1_interface, 1));
    notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, timeout, seat_);
    ext_idle_notification_v1_add_listener(notification_, &Events::kStandardListener, this);
    notifierName_ = standard->name;
  } else {
    kdeIdle_ = static_cast<org_kde_kwin_idle*>(connection_.bind(*kde, org_kde_kwin_idle_interface, 1));
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeout);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &Events::kKdeListener, this);
    notifierName_ = kde->name;
  }
  idleTime_.setAvailable(true);
  connection_.flush();
}

void WaylandIdleNotification::release() {
  if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
  if (notifier_ != nullptr) ext_idle_notifier_v1_destroy(notifier_);
  if (kdeTimeout_ != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
  if (seat_ != nullptr) {
    // Version 1 of the seat has no release request; the object goes on this side only.
    wl_seat_destroy(seat_);
  }
  notification_ = nullptr;
  notifier_ = nullptr;
  kdeTimeout_ = nullptr;
  kdeIdle_ = nullptr;
  seat_ = nullptr;
  seatName_ = 0;
  notifierName_ = 0;
  idleTime_.setAvailable(false);
  connection_.flush();
}

}  // namespace lanternmoss
