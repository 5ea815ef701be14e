#include "Watchers/BrowserDomainWatcher.hpp"

#include "Watchers/bridge/BridgeSignature.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

BrowserDomainWatcher::BrowserDomainWatcher(DistributedNotificationCenter& center, const BundleInfo& bundle,
                                           const Clock& clock, ChangeHandler onChange, Logger logger)
    : center_(center), bundle_(bundle), clock_(clock), onChange_(std::move(onChange)), logger_(std::move(logger)) {}

void BrowserDomainWatcher::start() {
  if (observer_.active()) return;
  // The subscription ends with the watcher, so the handler never outlives it.
  try {
    observer_ = center_.observe(SafariBridge::domainDidChangeNotificationName,
                                [this](const Json& userInfo) { handleNotification(userInfo); });
  } catch (const DistributedNotificationError& error) {
    logger_.error(std::string("Browser events cannot be received: ") + error.what());
  }
}

void BrowserDomainWatcher::handleNotification(const Json& userInfo) {
  const auto secret = bridgeSharedSecret(bundle_, currentEnvironment());
  const auto event = SafariBridge::verifiedEventFromUserInfo(&userInfo, secret, clock_);
  if (event) onChange_(*event);
}

}  // namespace lanternmoss
