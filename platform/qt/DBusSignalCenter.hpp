#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/DistributedNotificationCenter.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

// Where a notification travels on the bus, named after the notification's reverse-DNS
// name: "com.velmora.Lanternmoss.browserDomainDidChange" is the signal "Posted" of the
// interface of that name at the path "/com/velmora/Lanternmoss/browserDomainDidChange",
// broadcast, with the user info as its one argument of type a{sv}.
struct DBusSignalAddress {
  std::string path;
  std::string interface;
  std::string member;
  bool operator==(const DBusSignalAddress&) const = default;
};

// Distributed notifications as D-Bus signals on the session bus. The user info's strings
// travel as s, Booleans as b, integers as x (t above the signed range) and other numbers
// as d; a received entry of any other type is left out. Observers are called from Qt's
// event loop on the thread that created the center (the main thread).
class DBusSignalCenter final : public DistributedNotificationCenter {
 public:
  // A received user info with more entries, or a text longer, than these is dropped whole.
  static constexpr std::size_t maximumEntries = 64;
  static constexpr std::size_t maximumTextLength = 64 * 1024;

  // Throws DistributedNotificationError for a name that is not reverse-DNS.
  static DBusSignalAddress signalAddress(std::string_view notificationName);

  // The user's session bus, or the bus at a D-Bus address (a private bus, for example). Dropped
  // notifications are reported to the logger.
  explicit DBusSignalCenter(std::optional<std::string> busAddress = std::nullopt, Logger logger = defaultLogger());
  DBusSignalCenter(const DBusSignalCenter&) = delete;
  DBusSignalCenter& operator=(const DBusSignalCenter&) = delete;
  ~DBusSignalCenter() override;

  void post(std::string_view name, const Json& userInfo) override;
  Subscription observe(std::string_view name, Handler handler) override;
  // Returns once every notification posted before has left for the bus (a process about to end
  // waits for it: signals leave through the connection's own thread).
  void waitUntilSent();

 private:
  static Logger defaultLogger() { return Logger(kLogSubsystem, "DistributedNotifications"); }

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
