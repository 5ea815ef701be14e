#include "tests/browser_bridge/BridgeNotificationWitness.hpp"

#include <QTest>

#include "platform/Clock.hpp"

namespace lanternmoss::test {
namespace {

constexpr std::string_view kMarkerKey = "witnessMarker";

}  // namespace

BridgeNotificationWitness::BridgeNotificationWitness(const std::string& busAddress)
    : center_(busAddress),
      subscription_(center_.observe(SafariBridge::domainDidChangeNotificationName, [this](const Json& userInfo) {
        if (userInfo.contains(kMarkerKey))
          ++markersReceived_;
        else
          received_.push_back(userInfo);
      })) {}

bool BridgeNotificationWitness::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
  return QTest::qWaitFor(condition, static_cast<int>(patience.count()));
}

bool BridgeNotificationWitness::catchUp() {
  center_.post(SafariBridge::domainDidChangeNotificationName, Json{{std::string(kMarkerKey), ++markersSent_}});
  return waitUntil([this] { return markersReceived_ == markersSent_; });
}

std::vector<Json> BridgeNotificationWitness::userInfos() const { return received_; }

std::vector<SafariBridge::DomainEvent> BridgeNotificationWitness::verifiedEvents(const std::string& secret) const {
  const SystemClock clock;
  std::vector<SafariBridge::DomainEvent> events;
  for (const Json& userInfo : received_)
    if (auto event = SafariBridge::verifiedEventFromUserInfo(&userInfo, secret, clock)) events.push_back(*event);
  return events;
}

}  // namespace lanternmoss::test
