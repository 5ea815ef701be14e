#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Logger.hpp"
#include "platform/UserNotificationCenter.hpp"

namespace lanternmoss {

// The desktop's notification service (org.freedesktop.Notifications on the session bus):
// - a notification is a Notify call. The subtitle becomes the first line of the body, since
//   the service has no field of its own for it; a service without the "body" capability gets
//   it after the title instead. Text is escaped when the service reads body markup. The
//   category's actions are sent only to a service with the "actions" capability, and the
//   default sound is asked for only from one with "sound";
// - ActionInvoked is the response and NotificationClosed forgets the notification. Both
//   count only from the service's current owner and for ids it gave to this process, so
//   another application's notifications, a stranger's signals and a restarted service's
//   reused ids are ignored. The user info never leaves this process;
// - there is no permission dialog: the status is `authorized` while the service's name is
//   owned or activatable on the bus, and `unavailable` otherwise; a request only reads it.
// Every call is asynchronous; answers and signals are handled on Qt's event loop of the
// thread that created the center (the main thread).
class FreedesktopNotificationCenter final : public UserNotificationCenter {
 public:
  static constexpr const char* kServiceName = "org.freedesktop.Notifications";
  static constexpr const char* kApplicationName = "Lanternmoss";

  // The user's session bus, or the bus at a D-Bus address (a private bus, for example).
  explicit FreedesktopNotificationCenter(std::optional<std::string> busAddress = std::nullopt,
                                         Logger logger = defaultLogger());
  FreedesktopNotificationCenter(const FreedesktopNotificationCenter&) = delete;
  FreedesktopNotificationCenter& operator=(const FreedesktopNotificationCenter&) = delete;
  ~FreedesktopNotificationCenter() override;

  void setCategories(std::vector<UserNotificationCategory> categories) override;
  void authorizationStatus(StatusHandler handler) override;
  void requestAuthorization(CompletionHandler completion) override;
  void capabilities(CapabilitiesHandler handler) override;
  void add(const UserNotificationRequest& request, CompletionHandler completion) override;
  void remove(const std::string& identifier) override;
  Subscription observeResponses(ResponseHandler handler) override;
  Subscription observeClosed(ClosedHandler handler) override;

 private:
  static Logger defaultLogger() { return Logger(kLogSubsystem, "Notifications"); }

  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lanternmoss
