#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <string>
#include <vector>

#include "platform/qt/ScreenSaverEventSource.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

// A screen saver on the private bus: a connection of its own that owns the well-known
// name (or none) and sends ActiveChanged as the desktop's would.
class ScreenSaverPeer {
 public:
  ScreenSaverPeer(const std::string& busAddress, const QString& connectionName, const QString& ownedName)
      : name_(connectionName), bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_)) {
    if (!ownedName.isEmpty()) {
      EXPECT_TRUE(bus_.registerService(ownedName));
    }
  }
  ~ScreenSaverPeer() { QDBusConnection::disconnectFromBus(name_); }

  void activeChanged(const QString& path, const QString& interface, const QVariant& argument) {
    QDBusMessage message = QDBusMessage::createSignal(path, interface, "ActiveChanged");
    message.setArguments({argument});
    ASSERT_TRUE(bus_.send(message));
  }

 private:
  QString name_;
  QDBusConnection bus_;
};

class ScreenSaversOnPrivateBus : public ::testing::Test {
 protected:
  bool receivedCount(std::size_t count) {
    return test::processQtEventsUntil([&] { return events.size() >= count; });
  }

  test::PrivateDBus bus;
  test::CapturedLog log;
  ScreenSaverEventSource source{bus.address(), log.logger("SystemEvents")};
  std::vector<SystemEvent> events;
};

TEST_F(ScreenSaversOnPrivateBus, EachChangeOfEitherScreenSaverIsOneEventWhateverThePathsAndInterfaces) {
  ScreenSaverPeer kde(bus.address(), "kde", "org.freedesktop.ScreenSaver");
  ScreenSaverPeer gnome(bus.address(), "gnome", "org.gnome.ScreenSaver");
  const Subscription observer = source.observe([&](SystemEvent e) { events.push_back(e); });

  // One desktop announces at two paths, another through its own interface as well.
  // Peers are not ordered among each other: each step waits for its event, and a repeat
  // passed on would show before the next.
  kde.activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", true);
  kde.activeChanged("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", true);
  ASSERT_TRUE(receivedCount(1));
  gnome.activeChanged("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", true);
  gnome.activeChanged("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", false);
  ASSERT_TRUE(receivedCount(2));
  kde.activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", false);
  kde.activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", true);
  ASSERT_TRUE(receivedCount(3));
  EXPECT_EQ(events, (std::vector<SystemEvent>{SystemEvent::screensaverDidStart, SystemEvent::screensaverDidStop,
                                              SystemEvent::screensaverDidStart}));
  EXPECT_EQ(log.text(), "");
}

TEST_F(ScreenSaversOnPrivateBus, OnlyTheNameOwnerIsHeardAndAWrongSignatureIsLoggedOnce) {
  ScreenSaverPeer owner(bus.address(), "owner", "org.freedesktop.ScreenSaver");
  ScreenSaverPeer stranger(bus.address(), "stranger", QString());
  const Subscription observer = source.observe([&](SystemEvent e) { events.push_back(e); });

  stranger.activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", true);
  owner.activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", QStringLiteral("yes"));
  owner.activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", false);
  ASSERT_TRUE(receivedCount(1));
  EXPECT_EQ(events, std::vector<SystemEvent>{SystemEvent::screensaverDidStop});
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("org.freedesktop.ScreenSaver.ActiveChanged with arguments of signature 's'"),
            std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace lanternmoss
