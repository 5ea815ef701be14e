#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <string>
#include <vector>

#include "Watchers/BrowserDomainWatcher.hpp"
#include "platform/qt/DBusSignalCenter.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/RecordingNotificationCenter.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kName = SafariBridge::domainDidChangeNotificationName;

Json signedWith(const SafariBridge::DomainEvent& event, const std::string& secret) {
  return *SafariBridge::signedUserInfo(event, secret);
}

class BrowserDomainWatcherOnRecordingCenter : public ::testing::Test {
 protected:
  test::ScopedEnvironment secret{"BROWSER_BRIDGE_SHARED_SECRET", test::kTestSecret};
  test::FakeClock clock;
  BundleInfo bundle{{}};
  test::RecordingNotificationCenter center;
  std::vector<SafariBridge::DomainEvent> received;
  BrowserDomainWatcher watcher{center, bundle, clock,
                               [this](const SafariBridge::DomainEvent& e) { received.push_back(e); }};
};

TEST_F(BrowserDomainWatcherOnRecordingCenter, EverySignedNotificationIsHandedOnOnceRepeatsIncluded) {
  center.deliver(kName, signedWith(test::sampleEvent(), test::kTestSecret));
  EXPECT_TRUE(received.empty());  // not observing before start

  watcher.start();
  watcher.start();
  EXPECT_EQ(center.observerCount(), 1u);
  const Json signedInfo = signedWith(test::sampleEvent(), test::kTestSecret);
  center.deliver(kName, signedInfo);
  center.deliver(kName, signedInfo);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], test::sampleEvent());
  EXPECT_EQ(received[1], test::sampleEvent());
}

TEST_F(BrowserDomainWatcherOnRecordingCenter, NotificationsThatDoNotVerifyVanishWithoutATrace) {
  Json unsigned_ = SafariBridge::userInfo(test::sampleEvent());
  Json tampered = signedWith(test::sampleEvent(), test::kTestSecret);
  tampered["domain"] = "evil.example.com";
  Json noDomain = signedWith(test::sampleEvent(), test::kTestSecret);
  noDomain.erase("domain");
  Json signatureNotText = signedWith(test::sampleEvent(), test::kTestSecret);
  signatureNotText["bridgeSignature"] = 42;
  const std::vector<std::pair<std::string, Json>> cases = {
      {"empty user info", Json::object()},
      {"no signature", unsigned_},
      {"signed with another secret", signedWith(test::sampleEvent(), test::kOtherSecret)},
      {"a field changed after signing", tampered},
      {"no domain", noDomain},
      {"signature of another type", signatureNotText},
  };
  watcher.start();
  for (const auto& [name, userInfo] : cases) {
    SCOPED_TRACE(name);
    center.deliver(kName, userInfo);
  }
  EXPECT_TRUE(received.empty());
}

TEST_F(BrowserDomainWatcherOnRecordingCenter, TheSecretIsReadAnewForEveryNotification) {
  watcher.start();
  {
    test::ScopedEnvironment missing("BROWSER_BRIDGE_SHARED_SECRET", std::nullopt);
    center.deliver(kName, signedWith(test::sampleEvent(), test::kTestSecret));
    EXPECT_TRUE(received.empty());  // no secret anywhere: nothing verifies
  }
  {
    test::ScopedEnvironment other("BROWSER_BRIDGE_SHARED_SECRET", test::kOtherSecret);
    center.deliver(kName, signedWith(test::sampleEvent(), test::kOtherSecret));
    EXPECT_EQ(received.size(), 1u);
  }
  center.deliver(kName, signedWith(test::sampleEvent(), test::kOtherSecret));
  EXPECT_EQ(received.size(), 1u);  // the secret is back to the first one
}

TEST(BrowserDomainWatcherOnPrivateBus, ASignedEventReachesTheOwnerOnceAndAForgedOneNever) {
  test::ScopedEnvironment secret("BROWSER_BRIDGE_SHARED_SECRET", test::kTestSecret);
  test::PrivateDBus bus;
  test::FakeClock clock;
  const BundleInfo bundle({});
  DBusSignalCenter applicationSide(bus.address());
  DBusSignalCenter extensionSide(bus.address());
  std::vector<SafariBridge::DomainEvent> received;
  BrowserDomainWatcher watcher(applicationSide, bundle, clock,
                               [&](const SafariBridge::DomainEvent& e) { received.push_back(e); });
  watcher.start();

  SafariBridge::DomainEvent forged = test::sampleEvent();
  forged.domain = "forged.example.com";
  extensionSide.post(kName, signedWith(forged, test::kOtherSecret));
  extensionSide.post(kName, signedWith(test::sampleEvent(), test::kTestSecret));
  // Signals of one sender arrive in order: once the genuine one is in, the forged one has
  // been dealt with.
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !received.empty(); }));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], test::sampleEvent());
}

TEST(BrowserDomainWatcherOnPrivateBus, ASignalOfAnotherSignatureIsDroppedWithOneLogLine) {
  test::ScopedEnvironment secret("BROWSER_BRIDGE_SHARED_SECRET", test::kTestSecret);
  test::PrivateDBus bus;
  test::FakeClock clock;
  const BundleInfo bundle({});
  test::CapturedLog log;
  DBusSignalCenter applicationSide(bus.address(), log.logger("DistributedNotifications"));
  DBusSignalCenter extensionSide(bus.address());
  std::vector<SafariBridge::DomainEvent> received;
  BrowserDomainWatcher watcher(applicationSide, bundle, clock,
                               [&](const SafariBridge::DomainEvent& e) { received.push_back(e); });
  watcher.start();

  // The same signal, but carrying the event's fields as one string.
  QDBusConnection sender = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "odd-sender");
  QDBusMessage odd = QDBusMessage::createSignal("/com/velmora/Lanternmoss/browserDomainDidChange",
                                                QString::fromStdString(std::string(kName)), "Posted");
  odd.setArguments({QString::fromStdString(writeJson(signedWith(test::sampleEvent(), test::kTestSecret)))});
  ASSERT_TRUE(sender.send(odd));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !log.lines().empty(); }));
  extensionSide.post(kName, signedWith(test::sampleEvent(), test::kTestSecret));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received.size(), 1u);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("signature 's'"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("docs.example.com"), std::string::npos) << lines[0];
  QDBusConnection::disconnectFromBus("odd-sender");
}

TEST(BrowserDomainWatcherWithoutBus, AStartWithoutASessionBusLogsAndLeavesItNotObserving) {
  test::CapturedLog log;
  test::FakeClock clock;
  const BundleInfo bundle({});
  DBusSignalCenter center("unix:path=/nonexistent/lanternmoss-test-bus");
  BrowserDomainWatcher watcher(
      center, bundle, clock, [](const SafariBridge::DomainEvent&) {}, log.logger("BrowserBridgeApp"));
  watcher.start();
  EXPECT_FALSE(watcher.isObserving());
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
