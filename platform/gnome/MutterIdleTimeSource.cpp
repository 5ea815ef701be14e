#include "platform/gnome/MutterIdleTimeSource.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"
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

class MutterIdleTimeSource::Impl : public DBusClient {
  Q_OBJECT

 public:
  Impl(BusConnection bus, Logger logger) : DBusClient(std::move(bus)), logger_(std::move(logger)) {
    if (!connected()) {
      logger_.error("The session bus is not available; the idle time is unknown");
      return;
    }
    connection().connect(kMonitor, kMonitorPath, kMonitor, QStringLiteral("WatchFired"), this,
                         SLOT(watchFired(QDBusMessage)));
    // A new monitor knows none of the old one's watches; what the old one still answers is
    // dropped. The monitor is asked at once, by its name, so that one missing is said.
    followOwner(kMonitor, [this](const BusNameOwner::Change& change) {
      if (change.first) return;
      reset();
      if (!change.owner.isEmpty()) begin();
    });
    begin();
  }

  ~Impl() override {
    // What listens on the connection goes before the connection does, not after it as the
    // base's children and hooks would: the connection's own thread may still be handing them
    // its last events.
    if (connected())
      connection().disconnect(kMonitor, kMonitorPath, kMonitor, QStringLiteral("WatchFired"), this,
                              SLOT(watchFired(QDBusMessage)));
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
    askMonitor<uint>("AddIdleWatch", {QVariant::fromValue(qulonglong{kIdleWatchMilliseconds})}, [this](uint watch) {
      idleWatch_ = watch;
      idle_.setAvailable(true);
    });
    askMonitor<qulonglong>("GetIdletime", {}, [this](qulonglong milliseconds) {
      if (milliseconds < kIdleWatchMilliseconds || idle_.idleSeconds().value_or(0) > 0) return;
      idle_.idleFor(secondsOf(milliseconds));
      watchForReturn();
    });
  }

  void reset() {
    idleWatch_.reset();
    activeWatch_.reset();
    idle_.setAvailable(false);
    askingForReturn_ = false;
  }

  void watchForReturn() {
    if (activeWatch_ || askingForReturn_) return;
    askingForReturn_ = true;
    askMonitor<uint>("AddUserActiveWatch", {}, [this](uint watch) {
      askingForReturn_ = false;
      activeWatch_ = watch;
    });
    // Input between the pause's start and the watch's arrival fires no watch: asked after the
    // watch is in place (the monitor answers in order), the idle time tells of it.
    askMonitor<qulonglong>("GetIdletime", {}, [this](qulonglong milliseconds) {
      // Without the watch, or once it has fired, this answer is old news. Below the idle watch's
      // interval it tells of the return.
      if (!activeWatch_) return;
      idle_.idleFor(secondsOf(milliseconds));
    });
  }

  // Asks the monitor; `answered` hears a reply of the type, unless the monitor changed
  // meanwhile. A failure is said once until the monitor answers again.
  template <class Argument, class Answered>
  void askMonitor(const char* method, const QList<QVariant>& arguments, Answered answered) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kMonitor, kMonitorPath, kMonitor, QString::fromLatin1(method));
    message.setArguments(arguments);
    ask<Argument>(
        message,
        [this, answered = std::move(answered)](const Argument& value) {
          saidUnavailable_ = false;
          answered(value);
        },
        [this](const DBusAnswer& answer) {
          askingForReturn_ = false;
          if (!saidUnavailable_)
            logger_.notice("Mutter's idle monitor did not answer (" + answer.described() +
                           "); the idle time is unknown");
          saidUnavailable_ = true;
        },
        Until::startOver);
  }

  Logger logger_;
  std::optional<std::uint32_t> idleWatch_;
  std::optional<std::uint32_t> activeWatch_;
  bool askingForReturn_ = false;
  bool saidUnavailable_ = false;
  // The time since input stopped, counted here from the watches.
  NotifiedIdleTime idle_;
};

MutterIdleTimeSource::MutterIdleTimeSource(std::optional<std::string> busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::session(busAddress, "mutter-idle"), std::move(logger))) {}

MutterIdleTimeSource::~MutterIdleTimeSource() = default;

std::optional<double> MutterIdleTimeSource::idleSeconds() { return impl_->idleSeconds(); }

Subscription MutterIdleTimeSource::observeReturn(ReturnHandler handler) {
  return impl_->observeReturn(std::move(handler));
}

}  // namespace lanternmoss

#include "MutterIdleTimeSource.moc"
