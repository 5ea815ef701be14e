// The tray icon as a StatusNotifierItem, on a private bus with a tray host's watcher of the
// test's own: the item registers with it (again when a watcher comes back), shows its icon and
// tooltip as the protocol carries them, and hands on where the host says a click was.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/StatusNotifierItem.hpp"
#include "platform/qt/BusConnection.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

// org.kde.StatusNotifierWatcher as a tray host keeps it: the items that register.
class Watcher final : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "RegisterStatusNotifierItem") return false;
    registered.push_back(message.arguments().value(0).toString());
    connection.send(message.createReply());
    return true;
  }
  QString introspect(const QString&) const override {
    return "<interface name=\"org.kde.StatusNotifierWatcher\"><method name=\"RegisterStatusNotifierItem\">"
           "<arg type=\"s\" direction=\"in\"/></method></interface>";
  }

  std::vector<QString> registered;
};

class StatusNotifierItemOnAPrivateBus : public ::testing::Test {
 protected:
  ~StatusNotifierItemOnAPrivateBus() override {
    item.reset();
    QDBusConnection::disconnectFromBus("sni-host");
  }

  void startWatcher() {
    host.registerVirtualObject("/StatusNotifierWatcher", &watcher);
    ASSERT_TRUE(host.registerService(StatusNotifierItem::kWatcherService));
  }

  // A call from the host to the item, its reply awaited.
  QDBusMessage call(const QString& interface, const QString& member, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(item->serviceName(), StatusNotifierItem::kItemPath, interface, member);
    message.setArguments(arguments);
    // The item answers on this thread: the wait runs its events.
    return host.call(message, QDBus::BlockWithGui);
  }

  QVariant property(const QString& name) {
    const QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {"org.kde.StatusNotifierItem", name});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }

  test::PrivateDBus bus;
  BusConnection itemBus = BusConnection::at(bus.address(), "sni-item");
  QDBusConnection itemConnection = itemBus.get();
  QDBusConnection host = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "sni-host");
  Watcher watcher;
  std::unique_ptr<StatusNotifierItem> item =
      std::make_unique<StatusNotifierItem>(itemBus, "lanternmoss", "Lanternmoss");
};

TEST_F(StatusNotifierItemOnAPrivateBus, RegistersWithTheWatcherAndAgainWhenAWatcherComesBack) {
  EXPECT_FALSE(StatusNotifierItem::watcherPresent(itemConnection));
  startWatcher();
  EXPECT_TRUE(StatusNotifierItem::watcherPresent(itemConnection));
  item->show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return item->isRegistered(); }));
  EXPECT_EQ(watcher.registered, std::vector<QString>{item->serviceName()});
  EXPECT_TRUE(itemConnection.interface()->isServiceRegistered(item->serviceName()).value());

  // The host restarts: its watcher goes and comes back, and takes the item again.
  ASSERT_TRUE(host.unregisterService(StatusNotifierItem::kWatcherService));
  ASSERT_TRUE(host.registerService(StatusNotifierItem::kWatcherService));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return watcher.registered.size() == 2; }));
  EXPECT_EQ(watcher.registered.back(), item->serviceName());
}

TEST_F(StatusNotifierItemOnAPrivateBus, ShowsItsIconAndToolTipAsTheProtocolCarriesThem) {
  startWatcher();
  QPixmap red(64, 64);
  red.fill(QColor(255, 0, 0, 128));
  item->setIcon(QIcon(red));
  item->setToolTip("Focused · 12:00");
  item->show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return item->isRegistered(); }));

  EXPECT_EQ(property("Id").toString(), "lanternmoss");
  EXPECT_EQ(property("Title").toString(), "Lanternmoss");
  EXPECT_EQ(property("Status").toString(), "Active");
  EXPECT_EQ(property("ItemIsMenu").toBool(), false);

  // a(iiay): each size with ARGB32 pixels in network byte order.
  const QDBusArgument pixmaps = property("IconPixmap").value<QDBusArgument>();
  std::vector<int> sizes;
  QByteArray firstPixels;
  pixmaps.beginArray();
  while (!pixmaps.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    pixmaps.beginStructure();
    pixmaps >> width >> height >> pixels;
    pixmaps.endStructure();
    EXPECT_EQ(width, height);
    EXPECT_EQ(pixels.size(), width * height * 4);
    if (firstPixels.isEmpty()) firstPixels = pixels;
    sizes.push_back(width);
  }
  pixmaps.endArray();
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 32, 44, 48}));
  ASSERT_GE(firstPixels.size(), 4);
  // Half-transparent red: alpha first, then red, green, blue (premultiplication rounds red).
  EXPECT_EQ(static_cast<unsigned char>(firstPixels[0]), 128);
  EXPECT_GE(static_cast<unsigned char>(firstPixels[1]), 254);
  EXPECT_EQ(static_cast<unsigned char>(firstPixels[2]), 0);
  EXPECT_EQ(static_cast<unsigned char>(firstPixels[3]), 0);

  // (sa(iiay)ss): icon name, pixmaps, title, text.
  const QDBusArgument toolTip = property("ToolTip").value<QDBusArgument>();
  QString iconName;
  QString title;
  QString text;
  toolTip.beginStructure();
  toolTip >> iconName;
  toolTip.beginArray();
  toolTip.endArray();
  toolTip >> title >> text;
  toolTip.endStructure();
  EXPECT_EQ(title, "Lanternmoss");
  EXPECT_EQ(text, "Focused · 12:00");
}

TEST_F(StatusNotifierItemOnAPrivateBus, HandsOnClicksAndTellsOfANewIconAndOfANewToolTipOnceOneWasRead) {
  startWatcher();
  item->show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return item->isRegistered(); }));
  std::vector<QPoint> clicks;
  QObject::connect(item.get(), &StatusNotifierItem::activated, [&](QPoint at) { clicks.push_back(at); });

  const auto monitor = bus.startMonitor("type='signal',interface='org.kde.StatusNotifierItem'");
  EXPECT_EQ(call("org.kde.StatusNotifierItem", "Activate", {1200, 11}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(call("org.kde.StatusNotifierItem", "ContextMenu", {30, 790}).type(), QDBusMessage::ReplyMessage);
  // The middle button and the wheel have nothing to do here.
  EXPECT_EQ(call("org.kde.StatusNotifierItem", "SecondaryActivate", {5, 5}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(call("org.kde.StatusNotifierItem", "Scroll", {120, "vertical"}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(test::processQtEventsUntil([&] { return clicks.size() >= 2; }));
  EXPECT_EQ(clicks, (std::vector<QPoint>{QPoint(1200, 11), QPoint(30, 790)}));

  // A new symbol (the session's state changed) tells the host to read the icon again. A new
  // tooltip (each second of a session) is told only to a bus where a host has read one: the
  // first told is the icon, set after it.
  QPixmap green(22, 22);
  green.fill(Qt::green);
  item->setToolTip("Paused");
  item->setIcon(QIcon(green));
  const auto told = [](std::string_view line) {
    return line.find("member=NewIcon") != std::string_view::npos ||
           line.find("member=NewToolTip") != std::string_view::npos;
  };
  const std::optional<std::string> first = monitor->waitForLine(told);
  ASSERT_TRUE(first);
  EXPECT_NE(first->find("member=NewIcon"), std::string::npos) << *first;

  property("ToolTip");
  item->setToolTip("Focused · 00:01");
  EXPECT_TRUE(monitor->waitForLineContaining("member=NewToolTip"));
}

}  // namespace
}  // namespace lanternmoss
