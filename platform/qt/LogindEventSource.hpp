#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Logger.hpp"
#include "platform/SystemEventSource.hpp"

namespace lanternmoss {

// The login manager (systemd-logind, org.freedesktop.login1 on the system bus):
// - willSleep and didWake from the manager's PrepareForSleep(true / false). While
//   observed, the source holds a delay inhibitor on sleep, and gives it up only after
//   every willSleep handler has returned, so what they store is stored before the machine
//   sleeps; after waking it takes a new one;
// - screenLocked and screenUnlocked from this session's Lock and Unlock signals and its
//   LockedHint property, one event per change of the lock state whichever says it first;
// - sessionDidResignActive and sessionDidBecomeActive from the session's Active property.
// Only signals sent by the owner of org.freedesktop.login1 count; a signal of another
// signature is dropped with one log line. The bus is never waited on: every call is
// asynchronous. Main thread only.
class LogindEventSource final : public SystemEventSource {
 public:
  // The system bus, or the bus at a D-Bus address (a stand-in for the system bus).
  explicit LogindEventSource(std::optional<std::string> busAddress = std::nullopt, Logger logger = defaultLogger());
  LogindEventSource(const LogindEventSource&) = delete;
  LogindEventSource& operator=(const LogindEventSource&) = delete;
  ~LogindEventSource() override;

  Subscription observe(Handler handler) override;

 private:
  static Logger defaultLogger() { return Logger(kLogSubsystem, "SystemEvents"); }

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
