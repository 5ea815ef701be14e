#pragma once

// The native half of the browser extension: each page message is checked into a domain
// event, signed with the shared secret, left on the shared pasteboard and announced with a
// distributed notification, which is how the application learns of it. It links nothing
// of the application.

#include <functional>
#include <optional>
#include <string>

#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "platform/DistributedNotificationCenter.hpp"
#include "platform/Logger.hpp"
#include "platform/Pasteboard.hpp"

namespace lanternmoss {

class SafariWebExtensionHandler {
 public:
  // The shared secret's base64 text, looked up anew on every call.
  using SecretSource = std::function<std::optional<std::string>()>;

  // Everything passed by reference must outlive the handler.
  SafariWebExtensionHandler(Pasteboard& pasteboard, DistributedNotificationCenter& notificationCenter,
                            SecretSource secret, const Clock& clock,
                            Logger logger = Logger(kLogSubsystem, "BrowserBridgeExtension"));

  // The reply to one message: {"accepted":true,"sequence":n} once the event is signed,
  // stored and announced, {"accepted":false} otherwise. Never throws.
  Json handleRequest(const Json& message);

 private:
  Pasteboard& pasteboard_;
  DistributedNotificationCenter& notificationCenter_;
  SecretSource secret_;
  const Clock& clock_;
  Logger logger_;
};

}  // namespace lanternmoss
