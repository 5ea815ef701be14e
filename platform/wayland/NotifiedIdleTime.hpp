#pragma once

#include <functional>
#include <optional>

#include "platform/IdleTimeSource.hpp"
#include "platform/ObserverList.hpp"

namespace lanternmoss {

// The idle time of a desktop that tells when the user has been idle for a while and when
// the user is back, but gives no running count (ext_idle_notification_v1, org_kde_kwin_idle,
// Mutter's idle and user-active watches): a notification asked for after a short timeout,
// counted from there. The idle time is the timeout plus the time since it went idle, and 0
// from the user's return on, which the observers of the return hear of at once. The desktop's
// events go in; nothing is asked of it for a sample. Main thread only.
class NotifiedIdleTime final : public IdleTimeSource {
 public:
  // Seconds on a clock that only moves forward, whatever the wall clock does.
  using MonotonicSeconds = std::function<double()>;

  // The timeout the notification is asked for: the idle time is exact from there on.
  static constexpr double kTimeoutSeconds = 1.0;

  static double steadySeconds();

  explicit NotifiedIdleTime(MonotonicSeconds now = &NotifiedIdleTime::steadySeconds);

  // The user has touched nothing for the timeout. Repeated without a return in between, it
  // changes nothing: the user has been idle since the first.
  void idled();
  // The user has touched nothing for this long (a desktop that tells the duration); less than
  // the timeout is a user who is active.
  void idleFor(double seconds);
  // The user is back: the observers of the return hear of it when the user was idle.
  void resumed();
  // Whether the compositor offers the notification now; without it the idle time is unknown
  // until it is offered again.
  void setAvailable(bool available);
  bool available() const { return available_; }

  // 0 while the user is active; none while the compositor offers no notification.
  std::optional<double> idleSeconds() override;
  Subscription observeReturn(ReturnHandler handler) override;

 private:
  MonotonicSeconds now_;
  bool available_ = false;
  std::optional<double> idledAt_;
  ObserverList<> returns_;
};

}  // namespace lanternmoss
