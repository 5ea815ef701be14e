#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

#include "model/Json.hpp"
#include "platform/Subscription.hpp"

namespace lanternmoss {

// A notification that could not be posted; the description says why.
class DistributedNotificationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Notifications between processes of this user's session, each with a name (reverse-DNS,
// for example "com.velmora.Lanternmoss.browserDomainDidChange") and a user info: a JSON
// object whose values are strings, Booleans and numbers. Delivery reaches every observer
// of the name, in any process, including the poster's own.
class DistributedNotificationCenter {
 public:
  using Handler = std::function<void(const Json& userInfo)>;

  virtual ~DistributedNotificationCenter() = default;

  // Sends the notification at once. Throws DistributedNotificationError for a name that
  // is not reverse-DNS, a user info that is not an object of strings, Booleans and
  // numbers, or a notification the system would not send.
  virtual void post(std::string_view name, const Json& userInfo) = 0;

  // Calls the handler on the main loop with the user info of every notification of that
  // name until the subscription ends. Entries of types the center does not carry are
  // left out of the user info. Throws DistributedNotificationError as post() does.
  virtual Subscription observe(std::string_view name, Handler handler) = 0;
};

}  // namespace lanternmoss
