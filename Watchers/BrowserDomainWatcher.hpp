#pragma once

#include <functional>

#include "Watchers/bridge/SafariBridge.hpp"
#include "model/Json.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Clock.hpp"
#include "platform/DistributedNotificationCenter.hpp"
#include "platform/Logger.hpp"
#include "platform/Subscription.hpp"

namespace lanternmoss {

// The application's end of the browser extension's notification: every
// "com.velmora.Lanternmoss.browserDomainDidChange" whose user info carries a valid
// signature under the shared secret (read anew for each one) is handed to the owner, once
// per notification, in arrival order, repeats included. Anything else - unsigned, signed
// with another secret, malformed, or arriving while no secret is configured - ends
// without a trace.
//
// Main thread only; onChange runs on the main loop. Once started it observes for its
// whole life; destroying it ends the observation.
class BrowserDomainWatcher {
 public:
  using ChangeHandler = std::function<void(const SafariBridge::DomainEvent&)>;

  // The center, the bundle and the clock must outlive the watcher.
  BrowserDomainWatcher(DistributedNotificationCenter& center, const BundleInfo& bundle, const Clock& clock,
                       ChangeHandler onChange, Logger logger = Logger(kLogSubsystem, "BrowserBridgeApp"));

  // Registers the observer; does nothing when already observing. A center that cannot
  // observe (no session bus) leaves it not observing, with one log line; a later start()
  // tries again.
  void start();
  bool isObserving() const { return observer_.active(); }

  // Verifies one notification's user info and hands its event on.
  void handleNotification(const Json& userInfo);

 private:
  DistributedNotificationCenter& center_;
  const BundleInfo& bundle_;
  const Clock& clock_;
  ChangeHandler onChange_;
  Logger logger_;
  Subscription observer_;
};

}  // namespace lanternmoss
