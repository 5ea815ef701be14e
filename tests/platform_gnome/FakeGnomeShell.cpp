#include "tests/platform_gnome/FakeGnomeShell.hpp"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>
#include <string_view>

#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {
namespace {

const QString kReporterPath = QStringLiteral("/com/velmora/Lanternmoss/ActiveWindow");
const QString kReporterInterface = QStringLiteral("com.velmora.Lanternmoss.ActiveWindow");
const QString kMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensions = QStringLiteral("org.gnome.Shell.Extensions");

// The extension's interface as its XML file describes it, and as GLib introspects it: the
// interface elements, without the node around them.
QString reporterIntrospection(bool older) {
  if (older)
    return QStringLiteral(
        "<interface name=\"com.velmora.Lanternmoss.ActiveWindow\"><method name=\"GetActiveWindow\"><arg "
        "type=\"a{sv}\" direction=\"out\" name=\"window\"/></method><signal name=\"ActiveWindowChanged\"><arg "
        "type=\"a{sv}\" name=\"window\"/></signal></interface>");
  const QString xml =
      QString::fromStdString(fileBytes(std::string(LM_SOURCE_DIR) + "/platform/gnome/shell-extension/"
                                                                    "com.velmora.Lanternmoss.ActiveWindow.xml"));
  const qsizetype begin = xml.indexOf(QStringLiteral("<interface"));
  const qsizetype end = xml.indexOf(QStringLiteral("</interface>"));
  return xml.mid(begin, end + static_cast<qsizetype>(std::string_view("</interface>").size()) - begin);
}

}  // namespace

class FakeGnomeShell::Reporter final : public QDBusVirtualObject {
 public:
  explicit Reporter(FakeGnomeShell& shell) : shell_(shell) {}
  QString introspect(const QString&) const override { return reporterIntrospection(shell_.olderInterface_); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    {
      const std::lock_guard lock(shell_.heldLock_);
      const bool introspection = message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable");
      if (shell_.holdingIntrospection_ && introspection) {
        message.setDelayedReply(true);
        shell_.heldIntrospection_.push_back(message);
        return true;
      }
      if (shell_.holdingCalls_ && message.interface() == kReporterInterface) {
        message.setDelayedReply(true);
        shell_.heldCalls_.push_back(message);
        return true;
      }
    }
    return answer(message, connection);
  }

  bool answer(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != kReporterInterface) return false;
    const QString member = message.member();
    const QString sender = message.service();
    if (shell_.noSuchMethod_)
      return connection.send(
          message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method '%1'").arg(member)));
    if (member == QLatin1String("Subscribe") && !shell_.olderInterface_) {
      shell_.subscribers_.insert(sender);
      ++shell_.subscriptions_;
      return connection.send(message.createReply(QVariant(shell_.window_)));
    }
    if (member == QLatin1String("Unsubscribe") && !shell_.olderInterface_) {
      shell_.subscribers_.erase(sender);
      return connection.send(message.createReply());
    }
    if (member == QLatin1String("GetActiveWindow")) {
      if (!shell_.olderInterface_ && !shell_.subscribers_.contains(sender))
        return connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not subscribed")));
      return connection.send(message.createReply(QVariant(shell_.window_)));
    }
    return false;
  }

 private:
  FakeGnomeShell& shell_;
};

void FakeGnomeShell::holdIntrospection() {
  const std::lock_guard lock(heldLock_);
  holdingIntrospection_ = true;
}

void FakeGnomeShell::releaseIntrospection() {
  std::vector<QDBusMessage> questions;
  {
    const std::lock_guard lock(heldLock_);
    holdingIntrospection_ = false;
    questions.swap(heldIntrospection_);
  }
  for (const QDBusMessage& question : questions)
    bus_.send(question.createReply(QStringLiteral("<node>") + reporterIntrospection(olderInterface_) +
                                   QStringLiteral("</node>")));
}

void FakeGnomeShell::holdCalls() {
  const std::lock_guard lock(heldLock_);
  holdingCalls_ = true;
}

void FakeGnomeShell::releaseCalls() {
  std::vector<QDBusMessage> calls;
  {
    const std::lock_guard lock(heldLock_);
    holdingCalls_ = false;
    calls.swap(heldCalls_);
  }
  for (const QDBusMessage& call : calls) {
    if (extensionEnabled_ && reporter_->answer(call, bus_)) continue;
    bus_.send(call.createErrorReply(
        QDBusError::UnknownMethod,
        QStringLiteral("No such interface '%1' on object at path %2").arg(call.interface(), call.path())));
  }
}

std::size_t FakeGnomeShell::held() const {
  const std::lock_guard lock(heldLock_);
  return heldIntrospection_.size() + heldCalls_.size();
}

// The Shell's own extension service, for Lanternmoss's extension only.
class FakeGnomeShell::Extensions final : public QDBusVirtualObject {
 public:
  explicit Extensions(FakeGnomeShell& shell) : shell_(shell) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == kExtensions && message.member() == QLatin1String("GetExtensionInfo")) {
      const bool ours = message.arguments().value(0).toString() == QLatin1String("lanternmoss@velmora.com");
      return connection.send(message.createReply(QVariant(ours ? shell_.extensionInfo_ : QVariantMap())));
    }
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
        message.member() == QLatin1String("Get") && message.arguments().value(1) == QLatin1String("ShellVersion"))
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QStringLiteral("43.9")))));
    return false;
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
      extensions_(std::make_unique<Extensions>(*this)),
      monitor_(std::make_unique<IdleMonitor>(*this)) {
  EXPECT_TRUE(bus_.isConnected());
  EXPECT_TRUE(bus_.registerVirtualObject(kMonitorPath, monitor_.get()));
  EXPECT_TRUE(bus_.registerVirtualObject(kShellPath, extensions_.get()));
}

FakeGnomeShell::~FakeGnomeShell() {
  bus_.unregisterObject(kReporterPath);
  bus_.unregisterObject(kMonitorPath);
  bus_.unregisterObject(kShellPath);
  QDBusConnection::disconnectFromBus(name_);
}

void FakeGnomeShell::own(bool owned) {
  for (const QString& name : {QStringLiteral("org.gnome.Shell"), kMonitor}) {
    // As GNOME Shell does, it lets another connection replace it, and takes its names back.
    if (owned)
      EXPECT_TRUE(bus_.interface()
                      ->registerService(name, QDBusConnectionInterface::ReplaceExistingService,
                                        QDBusConnectionInterface::AllowReplacement)
                      .isValid());
    else
      EXPECT_TRUE(bus_.unregisterService(name));
  }
  // A Shell that starts again starts with no watches and no subscribers.
  if (!owned) {
    watches_.clear();
    subscribers_.clear();
  }
}

void FakeGnomeShell::exportReporter(bool exported) {
  if (exported == extensionEnabled_) return;
  extensionEnabled_ = exported;
  if (exported) {
    EXPECT_TRUE(bus_.registerVirtualObject(kReporterPath, reporter_.get()));
  } else {
    bus_.unregisterObject(kReporterPath);
    // A new reporter knows no one.
    subscribers_.clear();
  }
}

void FakeGnomeShell::enableExtension(bool enabled) {
  if (enabled == extensionEnabled_) return;
  exportReporter(enabled);
  const double state = enabled ? 1 : 2;
  extensionInfo_ = {{"uuid", "lanternmoss@velmora.com"}, {"state", state}};
  extensionStateChanged(QStringLiteral("lanternmoss@velmora.com"), state);
}

void FakeGnomeShell::activeWindowChanged(const QVariant& argument) {
  for (const QString& subscriber : subscribers_) {
    QDBusMessage message =
        QDBusMessage::createTargetedSignal(subscriber, kReporterPath, kReporterInterface, "ActiveWindowChanged");
    message.setArguments({argument});
    ASSERT_TRUE(bus_.send(message));
  }
}

void FakeGnomeShell::extensionStateChanged(const QString& uuid, double state, std::optional<bool> enabled) {
  QDBusMessage message = QDBusMessage::createSignal(kShellPath, kExtensions, "ExtensionStateChanged");
  QVariantMap info{{"uuid", uuid}, {"state", state}};
  if (enabled) info.insert(QStringLiteral("enabled"), *enabled);
  message.setArguments({uuid, info});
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
