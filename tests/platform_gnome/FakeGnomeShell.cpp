#include "tests/platform_gnome/FakeGnomeShell.hpp"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <algorithm>

namespace lanternmoss::test {
namespace {

const QString kReporterPath = QStringLiteral("/com/velmora/Lanternmoss/ActiveWindow");
const QString kReporterInterface = QStringLiteral("com.velmora.Lanternmoss.ActiveWindow");
const QString kMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

}  // namespace

class FakeGnomeShell::Reporter final : public QDBusVirtualObject {
 public:
  explicit Reporter(FakeGnomeShell& shell) : shell_(shell) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kReporterInterface || message.member() != QLatin1String("GetActiveWindow")) return false;
    ++shell_.windowQuestions_;
    return connection.send(message.createReply(QVariant(shell_.window_)));
  }

 private:
  FakeGnomeShell& shell_;
};

class FakeGnomeShell::IdleMonitor final : public QDBusVirtualObject {
 public:
  explicit IdleMonitor(FakeGnomeShell& shell) : shell_(shell) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kMonitor) return false;
    const QString member = message.member();
    if (member == QLatin1String("GetIdletime"))
      return connection.send(message.createReply(QVariant::fromValue(qulonglong{shell_.idleMilliseconds_})));
    if (member == QLatin1String("AddIdleWatch") || member == QLatin1String("AddUserActiveWatch")) {
      const std::uint64_t interval =
          member == QLatin1String("AddIdleWatch") ? message.arguments().value(0).toULongLong() : 0;
      const std::uint32_t id = shell_.nextWatch_++;
      shell_.watches_.push_back({id, interval});
      return connection.send(message.createReply(QVariant::fromValue(uint{id})));
    }
    if (member == QLatin1String("RemoveWatch")) {
      const std::uint32_t id = message.arguments().value(0).toUInt();
      std::erase_if(shell_.watches_, [id](const Watch& watch) { return watch.id == id; });
      return connection.send(message.createReply());
    }
    return false;
  }

 private:
  FakeGnomeShell& shell_;
};

FakeGnomeShell::FakeGnomeShell(const std::string& busAddress, const QString& connectionName)
    : name_(connectionName),
      bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_)),
      reporter_(std::make_unique<Reporter>(*this)),
      monitor_(std::make_unique<IdleMonitor>(*this)) {
  EXPECT_TRUE(bus_.isConnected());
  EXPECT_TRUE(bus_.registerVirtualObject(kMonitorPath, monitor_.get()));
}

FakeGnomeShell::~FakeGnomeShell() {
  bus_.unregisterObject(kReporterPath);
  bus_.unregisterObject(kMonitorPath);
  QDBusConnection::disconnectFromBus(name_);
}

void FakeGnomeShell::own(bool owned) {
  for (const QString& name : {QStringLiteral("org.gnome.Shell"), kMonitor}) {
    if (owned)
      EXPECT_TRUE(bus_.registerService(name));
    else
      EXPECT_TRUE(bus_.unregisterService(name));
  }
  // A Shell that starts again starts with no watches.
  if (!owned) watches_.clear();
}

void FakeGnomeShell::enableExtension(bool enabled) {
  if (enabled == extensionEnabled_) return;
  extensionEnabled_ = enabled;
  if (enabled)
    EXPECT_TRUE(bus_.registerVirtualObject(kReporterPath, reporter_.get()));
  else
    bus_.unregisterObject(kReporterPath);
  extensionStateChanged(QStringLiteral("lanternmoss@velmora.com"));
}

void FakeGnomeShell::activeWindowChanged(const QVariant& argument) {
  QDBusMessage message = QDBusMessage::createSignal(kReporterPath, kReporterInterface, "ActiveWindowChanged");
  message.setArguments({argument});
  ASSERT_TRUE(bus_.send(message));
}

void FakeGnomeShell::extensionStateChanged(const QString& uuid) {
  QDBusMessage message =
      QDBusMessage::createSignal("/org/gnome/Shell", "org.gnome.Shell.Extensions", "ExtensionStateChanged");
  message.setArguments({uuid, QVariantMap{{"state", 1.0}}});
  ASSERT_TRUE(bus_.send(message));
}

void FakeGnomeShell::watchFired(std::uint32_t watch) {
  QDBusMessage message = QDBusMessage::createSignal(kMonitorPath, kMonitor, "WatchFired");
  message.setArguments({QVariant::fromValue(uint{watch})});
  ASSERT_TRUE(bus_.send(message));
  // A user-active watch fires once.
  std::erase_if(watches_, [watch](const Watch& w) { return w.id == watch && w.interval == 0; });
}

std::optional<std::uint32_t> FakeGnomeShell::idleWatch() const {
  for (const Watch& watch : watches_)
    if (watch.interval > 0) return watch.id;
  return std::nullopt;
}

std::optional<std::uint32_t> FakeGnomeShell::userActiveWatch() const {
  for (const Watch& watch : watches_)
    if (watch.interval == 0) return watch.id;
  return std::nullopt;
}

}  // namespace lanternmoss::test
