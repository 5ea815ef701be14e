#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/IdleTimeSource.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

// The idle time of a GNOME session from Mutter's idle monitor
// (org.gnome.Mutter.IdleMonitor, /org/gnome/Mutter/IdleMonitor/Core on the session bus),
// without polling: an idle watch fires after a second without input, a user-active watch
// (one-shot, added at each idle start) at the next input, and GetIdletime tells once where
// the user stands when the source starts (and when the Shell restarts). The idle time is
// then the time since input stopped, counted here, so a sample costs no round trip; the
// user-active watch's firing is the user's return, told to the observers at once.
//
// The watches end with the bus connection. Only WatchFired signals of the owner of the monitor's name and of this
// source's own watches count; a signal of another signature is dropped with one log line. Main thread only.
class MutterIdleTimeSource final : public IdleTimeSource {
 public:
  static constexpr unsigned kIdleWatchMilliseconds = 1000;

  // The session bus, or the bus at a D-Bus address.
  explicit MutterIdleTimeSource(std::optional<std::string> busAddress = std::nullopt, Logger logger = defaultLogger());
  MutterIdleTimeSource(const MutterIdleTimeSource&) = delete;
  MutterIdleTimeSource& operator=(const MutterIdleTimeSource&) = delete;
  ~MutterIdleTimeSource() override;

  // 0 while the user is active; none while the monitor has not taken the idle watch.
  std::optional<double> idleSeconds() override;
  Subscription observeReturn(ReturnHandler handler) override;

 private:
  static Logger defaultLogger() { return Logger(kLogSubsystem, "ActivityWatchers"); }

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
