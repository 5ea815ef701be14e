#include "safari-extension/SafariWebExtensionHandler.hpp"

#include "Watchers/bridge/SafariBridge.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"

namespace lanternmoss {

SafariWebExtensionHandler::SafariWebExtensionHandler(Pasteboard& pasteboard,
                                                     DistributedNotificationCenter& notificationCenter,
                                                     SecretSource secret, const Clock& clock, Logger logger)
    : pasteboard_(pasteboard),
      notificationCenter_(notificationCenter),
      secret_(std::move(secret)),
      clock_(clock),
      logger_(std::move(logger)) {}

Json SafariWebExtensionHandler::handleRequest(const Json& message) {
  const Json rejected{{"accepted", false}};
  const auto event = SafariBridge::parseNativeMessage(message, clock_);
  if (!event) {
    logger_.error("Rejected Safari native message because it could not be parsed.");
    return rejected;
  }
  // Said only when it is so: without a secret nothing is stored, and the message is rejected below.
  if (SafariSharedBridge::writeEventToPasteboard(pasteboard_, *event, secret_()))
    logger_.notice("Stored Safari domain event for browser bridge seq " + std::to_string(event->sequence));
  const auto userInfo = SafariBridge::signedUserInfo(*event, secret_());
  if (!userInfo) {
    logger_.error("Rejected Safari native message because bridge authentication state was unavailable.");
    return rejected;
  }
  try {
    notificationCenter_.post(SafariBridge::domainDidChangeNotificationName, *userInfo);
  } catch (const DistributedNotificationError& error) {
    // The extension must not be told that the application heard of an event it did not.
    logger_.error(std::string("Rejected Safari native message because the notification could not be posted: ") +
                  error.what());
    return rejected;
  }
  return Json{{"accepted", true}, {"sequence", event->sequence}};
}

}  // namespace lanternmoss
