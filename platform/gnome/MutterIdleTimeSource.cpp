#include "platform/gnome/MutterIdleTimeSource.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QObject>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusSignalCheck.hpp"
#include "platform/wayland/NotifiedIdleTime.hpp"

namespace lanternmoss {
namespace {

const QString kMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

// The monitor's idle watch fires after the notifier's timeout without input.
static_assert(MutterIdleTimeSource::kIdleWatchMilliseconds == NotifiedIdleTime::kTimeoutSeconds * 1000);

double secondsOf(std::uint64_t milliseconds) { return static_cast<double>(milliseconds) / 1000.0; }

}  // namespace

class MutterIdleTimeSource::Impl : public QObject {
  Q_OBJECT

 public:
  Impl(BusConnection bus, Logger logger)
      : bus_(std::move(bus)),
        connection_(bus_.get()),
        logger_(std::move(logger)),
        monitorWatcher_(kMonitor, connection_, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!connection_.isConnected()) {
      logger_.error("The session bus is not available; the idle time is unknown");
      return;
    }
    connection_.connect(kMonitor, kMonitorPath, kMonitor, QStringLiteral("WatchFired"), this,
                        SLOT(watchFired(QDBusMessage)));
    QObject::connect(&monitorWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                       // A new monitor knows none of the old one's watches.
                       reset();
                       if (!newOwner.isEmpty()) begin();
                     });
    begin();
  }

  ~Impl() override {
    // What listens on the connection goes before the connection does, not after it as the
    // base's children and hooks would: the connection's own thread may still be handing them
    // its last events.
    if (connection_.isConnected())
      connection_.disconnect(kMonitor, kMonitorPath, kMonitor, QStringLiteral("WatchFired"), this,
                             SLOT(watchFired(QDBusMessage)));
    qDeleteAll(findChildren<QDBusPendingCallWatcher*>(Qt::FindDirectChildrenOnly));
  }

  // Known once the monitor has taken the idle watch that marks a pause's start.
  std::optional<double> idleSeconds() { return idle_.idleSeconds(); }
  Subscription observeReturn(ReturnHandler handler) { return idle_.observeReturn(std::move(handler)); }

 public Q_SLOTS:
  void watchFired(const QDBusMessage& message) {
    if (!hasSignature(message, "u", logger_)) return;
    const std::uint32_t id = message.arguments().at(0).toUInt();
    if (idleWatch_ && id == *idleWatch_) {
      idle_.idled();
      watchForReturn();
    } else if (activeWatch_ && id == *activeWatch_) {
      // A user-active watch fires once and is gone.
      activeWatch_.reset();
      idle_.resumed();
    }
  }

 private:
  void begin() {
    const std::uint64_t generation = generation_;
    whenAnswered(call("AddIdleWatch", {QVariant::fromValue(qulonglong{kIdleWatchMilliseconds})}), "u", generation,
                 [this](const QDBusMessage& reply) {
                   idleWatch_ = reply.arguments().at(0).toUInt();
                   idle_.setAvailable(true);
                 });
    whenAnswered(call("GetIdletime", {}), "t", generation, [this](const QDBusMessage& reply) {
      const std::uint64_t milliseconds = reply.arguments().at(0).toULongLong();
      if (milliseconds < kIdleWatchMilliseconds || idle_.idleSeconds().value_or(0) > 0) return;
      idle_.idleFor(secondsOf(milliseconds));
      watchForReturn();
    });
  }

  void reset() {
    ++generation_;
    idleWatch_.reset();
    activeWatch_.reset();
    idle_.setAvailable(false);
    askingForReturn_ = false;
  }

  void watchForReturn() {
    if (activeWatch_ || askingForReturn_) return;
    askingForReturn_ = true;
    whenAnswered(call("AddUserActiveWatch", {}), "u", generation_, [this](const QDBusMessage& reply) {
      askingForReturn_ = false;
      activeWatch_ = reply.arguments().at(0).toUInt();
    });
    // Input between the pause's start and the watch's arrival fires no watch: asked after the
    // watch is in place (the monitor answers in order), the idle time tells of it.
    whenAnswered(call("GetIdletime", {}), "t", generation_, [this](const QDBusMessage& reply) {
      // Without the watch, or once it has fired, this answer is old news. Below the idle watch's
      // interval it tells of the return.
      if (!activeWatch_) return;
      idle_.idleFor(secondsOf(reply.arguments().at(0).toULongLong()));
    });
  }

  QDBusPendingCall call(const char* method, const QList<QVariant>& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kMonitor, kMonitorPath, kMonitor, QString::fromLatin1(method));
    message.setArguments(arguments);
    return connection_.asyncCall(message);
  }

  // Calls `answered` with a reply of the signature, unless the monitor changed meanwhile; a
  // failure is said once until the monitor answers again.
  template <class Answered>
  void whenAnswered(const QDBusPendingCall& pending, const char* signature, std::uint64_t generation,
                    Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, watcher, signature, generation, answered = std::move(answered)] {
          watcher->deleteLater();
          if (generation != generation_) return;
          const QDBusMessage reply = watcher->reply();
          if (reply.type() == QDBusMessage::ErrorMessage || reply.signature() != QLatin1String(signature)) {
            askingForReturn_ = false;
            if (!saidUnavailable_)
              logger_.notice("Mutter's idle monitor did not answer (" +
                             (reply.type() == QDBusMessage::ErrorMessage
                                  ? reply.errorName().toStdString()
                                  : "arguments of signature '" + reply.signature().toStdString() + "'") +
                             "); the idle time is unknown");
            saidUnavailable_ = true;
            return;
          }
          saidUnavailable_ = false;
          answered(reply);
        });
  }

  BusConnection bus_;
  QDBusConnection& connection_;
  Logger logger_;
  QDBusServiceWatcher monitorWatcher_;
  std::uint64_t generation_ = 0;
  std::optional<std::uint32_t> idleWatch_;
  std::optional<std::uint32_t> activeWatch_;
  bool askingForReturn_ = false;
  bool saidUnavailable_ = false;
  // The time since input stopped, counted here from the watches.
  NotifiedIdleTime idle_;
};

MutterIdleTimeSource::MutterIdleTimeSource(Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::sessionBus(), std::move(logger))) {}

MutterIdleTimeSource::MutterIdleTimeSource(const std::string& busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::at(busAddress, "mutter-idle"), std::move(logger))) {}

MutterIdleTimeSource::~MutterIdleTimeSource() = default;

std::optional<double> MutterIdleTimeSource::idleSeconds() { return impl_->idleSeconds(); }

Subscription MutterIdleTimeSource::observeReturn(ReturnHandler handler) {
  return impl_->observeReturn(std::move(handler));
}

}  // namespace lanternmoss

#include "MutterIdleTimeSource.moc"
