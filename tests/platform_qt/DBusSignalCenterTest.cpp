#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <regex>
#include <vector>

#include "platform/qt/DBusSignalCenter.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/support/CapturedLog.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kName = "com.velmora.Lanternmoss.browserDomainDidChange";

std::string sorted(const Json& value) { return writeJson(value, {.sortKeys = true, .escapeSlashes = false}); }

// dbus-monitor's lines from the signal's header to the end of its argument, white space
// collapsed, so the test can look for entries without depending on indentation.
std::string monitoredSignal(test::ChildProcess& monitor) {
  const auto header = monitor.waitForLineContaining("member=Posted");
  if (!header) return "(no signal seen)\n" + monitor.output();
  std::string text = *header;
  while (const auto line = monitor.readLine()) {
    text += " " + *line;
    if (*line == "   ]") break;
  }
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

class DBusSignalsOnPrivateBus : public ::testing::Test {
 protected:
  test::PrivateDBus bus;
};

TEST_F(DBusSignalsOnPrivateBus, AUserInfoPostedOnThePrivateBusArrivesAsTheSameUserInfo) {
  const auto monitor = bus.startMonitor("type='signal',interface='com.velmora.Lanternmoss.browserDomainDidChange'");
  DBusSignalCenter poster(bus.address());
  DBusSignalCenter observer(bus.address());
  std::vector<Json> received;
  const Subscription subscription =
      observer.observe(kName, [&](const Json& userInfo) { received.push_back(userInfo); });

  const Json userInfo = {{"browser", "Safari"},
                         {"domain", "docs.example.com"},
                         {"urlScheme", "https"},
                         {"href", "https://docs.example.com/guide"},
                         {"pageTitle", "Ünïcode \"title\"\n"},
                         {"emittedAt", 1717171717.25},
                         {"sequence", 42},
                         {"bridgeSignature", "7Zb3M4hH0I8d1l2rY2c0p1dH6ZpG2q4vYyq3b2fQx0s="},
                         {"flag", true},
                         {"huge", std::uint64_t{18446744073709551615u}}};
  poster.post(kName, userInfo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 10'000));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(sorted(received[0]), sorted(userInfo));
  EXPECT_TRUE(received[0]["emittedAt"].is_number_float());
  EXPECT_TRUE(received[0]["sequence"].is_number_integer());

  // The independent witness: a broadcast signal at the path and interface named after the
  // notification, with the user info as a{sv}.
  const std::string seen = monitoredSignal(*monitor);
  EXPECT_NE(seen.find("destination=(null destination)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("path=/com/velmora/Lanternmoss/browserDomainDidChange; "
                      "interface=com.velmora.Lanternmoss.browserDomainDidChange; member=Posted"),
            std::string::npos)
      << seen;
  for (const std::string entry : {
           R"(dict entry( string "browser" variant string "Safari" ))",
           R"(dict entry( string "href" variant string "https://docs.example.com/guide" ))",
           R"(dict entry( string "sequence" variant int64 42 ))",
           R"(dict entry( string "emittedAt" variant double 1.71717e+09 ))",
           R"(dict entry( string "flag" variant boolean true ))",
           R"(dict entry( string "huge" variant uint64 18446744073709551615 ))",
       })
    EXPECT_NE(seen.find(entry), std::string::npos) << entry << "\nin: " << seen;
}

TEST_F(DBusSignalsOnPrivateBus, ObserversSeeOnlyTheirNameAndNothingOnceCancelled) {
  DBusSignalCenter poster(bus.address());
  DBusSignalCenter observer(bus.address());
  std::vector<std::string> received;
  Subscription cancelled = observer.observe(kName, [&](const Json&) { received.push_back("cancelled"); });
  const Subscription kept = observer.observe(kName, [&](const Json& u) { received.push_back("kept " + sorted(u)); });
  const Subscription other = observer.observe("com.velmora.Lanternmoss.other",
                                              [&](const Json& u) { received.push_back("other " + sorted(u)); });
  cancelled.cancel();
  poster.post(kName, {{"n", 1}});
  poster.post("com.velmora.Lanternmoss.other", {{"n", 2}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 10'000));
  EXPECT_EQ(received, (std::vector<std::string>{R"(kept {"n":1})", R"(other {"n":2})"}));
}

TEST_F(DBusSignalsOnPrivateBus, EntriesOfOtherTypesAreLeftOutAndOversizedUserInfoDropped) {
  test::CapturedLog log;
  DBusSignalCenter observer(bus.address(), log.logger("DistributedNotifications"));
  std::vector<Json> received;
  const Subscription subscription = observer.observe(kName, [&](const Json& u) { received.push_back(u); });

  // Sent by hand, as any other program on the bus could.
  QDBusConnection sender = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "raw-sender");
  const auto send = [&](const QVariantMap& entries) {
    QDBusMessage message = QDBusMessage::createSignal("/com/velmora/Lanternmoss/browserDomainDidChange",
                                                      QString::fromStdString(std::string(kName)), "Posted");
    message.setArguments({QVariant::fromValue(entries)});
    ASSERT_TRUE(sender.send(message));
  };
  QVariantMap crowded;
  for (int i = 0; i < 65; ++i) crowded.insert(QString("key%1").arg(i), "v");
  send(crowded);
  send({{"text", QString("long")}, {"big", QString(70'000, 'x')}});
  send({{"list", QStringList{"a", "b"}},
        {"text", QString("kept")},
        {"small", 5},
        {"byte", QVariant::fromValue(uchar{7})}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 10'000));
  ASSERT_EQ(received.size(), 1u);  // the first two were dropped, and signals keep their order
  EXPECT_EQ(sorted(received[0]), R"({"byte":7,"small":5,"text":"kept"})");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "error com.velmora.Lanternmoss [DistributedNotifications] Dropped a notification whose "
                             "user info has too many entries",
                             "error com.velmora.Lanternmoss [DistributedNotifications] Dropped a notification whose "
                             "user info holds an oversized text",
                         }));
  QDBusConnection::disconnectFromBus("raw-sender");
}

TEST_F(DBusSignalsOnPrivateBus, RefusesWhatCannotTravelAndABusThatIsNotThere) {
  DBusSignalCenter center(bus.address());
  EXPECT_THROW(center.post(kName, {{"list", Json::array({1, 2})}}), DistributedNotificationError);
  EXPECT_THROW(center.post(kName, {{"nothing", nullptr}}), DistributedNotificationError);
  EXPECT_THROW(center.post(kName, Json::array()), DistributedNotificationError);
  EXPECT_NO_THROW(center.post(kName, Json::object()));

  DBusSignalCenter nowhere("unix:path=/nonexistent/lanternmoss-bus");
  EXPECT_THROW(nowhere.post(kName, Json::object()), DistributedNotificationError);
  EXPECT_THROW((void)nowhere.observe(kName, [](const Json&) {}), DistributedNotificationError);
}

TEST(DBusSignalAddress, IsNamedAfterTheReverseDnsNotificationName) {
  EXPECT_EQ(DBusSignalCenter::signalAddress("com.velmora.Lanternmoss.browserDomainDidChange"),
            (DBusSignalAddress{"/com/velmora/Lanternmoss/browserDomainDidChange",
                               "com.velmora.Lanternmoss.browserDomainDidChange", "Posted"}));
  for (const std::string& bad :
       std::vector<std::string>{"", "single", "com..velmora", ".com.velmora", "com.velmora.", "com.9velmora",
                                "com.velmora-x", "com.velmora/x", "com.velmora x", std::string(300, 'a') + ".b"})
    EXPECT_THROW(DBusSignalCenter::signalAddress(bad), DistributedNotificationError) << bad;
}

}  // namespace
}  // namespace lanternmoss
