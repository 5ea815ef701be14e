#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Watchers/bridge/SafariBridge.hpp"
#include "platform/qt/DBusSignalCenter.hpp"

namespace lanternmoss::test {

// Watches a bus for the browser bridge's notification, as the application's watcher
// does, and keeps every user info that arrives. Needs the main thread's Qt event loop,
// which its waits run.
class BridgeNotificationWitness {
 public:
  static constexpr std::chrono::milliseconds kPatience{10'000};

  explicit BridgeNotificationWitness(const std::string& busAddress);

  // Waits until everything posted on the bus before this call has arrived: a marker
  // posted now reaches the witness after all of it. False when the marker does not come.
  bool catchUp();

  // Runs the event loop until the condition holds; false when the patience runs out.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience);

  // The user infos received so far, markers left out.
  std::vector<Json> userInfos() const;
  // The events of those user infos whose signature holds under the secret.
  std::vector<SafariBridge::DomainEvent> verifiedEvents(const std::string& secret) const;

 private:
  DBusSignalCenter center_;
  Subscription subscription_;
  std::vector<Json> received_;
  int markersSent_ = 0;
  int markersReceived_ = 0;
};

}  // namespace lanternmoss::test
