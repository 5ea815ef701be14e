#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Subscription.hpp"

namespace lanternmoss {

// A notification the desktop could not show; the description says why.
class UserNotificationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A button on a notification: the identifier comes back in the response, the title is shown.
struct UserNotificationAction {
  std::string identifier;
  std::string title;

  bool operator==(const UserNotificationAction&) const = default;
};

// A named set of buttons; a notification names its category to get them.
struct UserNotificationCategory {
  std::string identifier;
  std::vector<UserNotificationAction> actions;

  bool operator==(const UserNotificationCategory&) const = default;
};

struct UserNotificationContent {
  std::string title;
  std::optional<std::string> subtitle;
  std::string body;
  // The desktop's usual notification sound.
  bool playsDefaultSound = false;
  // A category handed over by setCategories; its actions become the notification's buttons.
  std::optional<std::string> categoryIdentifier;
  // Kept by the center in this process and handed back with a response; never shown.
  std::map<std::string, std::string> userInfo;

  bool operator==(const UserNotificationContent&) const = default;
};

// A notification to show now. Posting an identifier that is still shown replaces that
// notification.
struct UserNotificationRequest {
  std::string identifier;
  UserNotificationContent content;

  bool operator==(const UserNotificationRequest&) const = default;
};

// The user answered a notification of this process: a button, or the notification itself.
struct UserNotificationResponse {
  // A category action's identifier, or kDefaultActionIdentifier for the notification itself.
  std::string actionIdentifier;
  std::string notificationIdentifier;
  std::map<std::string, std::string> userInfo;

  static constexpr std::string_view kDefaultActionIdentifier = "default";

  bool operator==(const UserNotificationResponse&) const = default;
};

// What the desktop lets this process do. Desktops with a permission dialog answer with the
// first four; one that shows notifications without asking answers `authorized`, and one that
// cannot show any `unavailable`.
enum class UserNotificationAuthorizationStatus {
  notDetermined,
  denied,
  authorized,
  provisional,
  ephemeral,
  unavailable
};

// What the notification service can show.
struct UserNotificationCapabilities {
  bool actions = false;
  bool body = false;
  bool bodyMarkup = false;
  bool sound = false;

  bool operator==(const UserNotificationCapabilities&) const = default;
};

// The desktop's notifications of this user session. Every callback runs on the main loop,
// never inside the call that started it. Main thread only.
class UserNotificationCenter {
 public:
  using ResponseHandler = std::function<void(const UserNotificationResponse&)>;
  using ClosedHandler = std::function<void(const std::string& notificationIdentifier)>;
  using StatusHandler = std::function<void(UserNotificationAuthorizationStatus)>;
  // None on success, else the description of the failure.
  using CompletionHandler = std::function<void(const std::optional<std::string>& error)>;
  // None when no notification service answers.
  using CapabilitiesHandler = std::function<void(const std::optional<UserNotificationCapabilities>&)>;

  virtual ~UserNotificationCenter() = default;

  // The categories later notifications may name; replaces the earlier set.
  virtual void setCategories(std::vector<UserNotificationCategory> categories) = 0;

  virtual void authorizationStatus(StatusHandler handler) = 0;
  // Asks the user where the desktop has a permission dialog; the completion carries the
  // failure of the request itself, not the user's answer.
  virtual void requestAuthorization(CompletionHandler completion) = 0;
  virtual void capabilities(CapabilitiesHandler handler) = 0;

  // Shows the notification; the completion tells whether the desktop took it.
  virtual void add(const UserNotificationRequest& request, CompletionHandler completion) = 0;
  // Takes a shown notification away; an identifier not shown is ignored.
  virtual void remove(const std::string& identifier) = 0;

  // Answers to this process's notifications, until the subscription ends.
  virtual Subscription observeResponses(ResponseHandler handler) = 0;
  // Notifications of this process that went away (dismissed, expired or removed).
  virtual Subscription observeClosed(ClosedHandler handler) = 0;
};

}  // namespace lanternmoss
