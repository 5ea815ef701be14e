#include "platform/qt/ScreenSaverEventSource.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <array>
#include <optional>

#include "platform/ObserverList.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"
#include "platform/qt/DBusSignalCheck.hpp"

namespace lanternmoss {
namespace {

// The well-known name that owns each interface is also the interface's name.
const std::array kInterfaces = {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")};

}  // namespace

class ScreenSaverEventSource::Impl : public DBusClient {
  Q_OBJECT

 public:
  Impl(BusConnection bus, Logger logger)
      : DBusClient(std::move(bus)), logger_(std::move(logger)), handlers_([this] { connect(false); }) {}

  ~Impl() override {
    if (!handlers_.empty()) connect(false);
  }

  Subscription observe(Handler handler) {
    const bool first = handlers_.empty();
    Subscription subscription = handlers_.add(std::move(handler));
    if (first) connect(true);
    return subscription;
  }

 public Q_SLOTS:
  void activeChanged(const QDBusMessage& message) {
    if (!hasSignature(message, "b", logger_)) return;
    const bool active = message.arguments().at(0).toBool();
    if (active_ == active) return;
    active_ = active;
    handlers_.notify(active ? SystemEvent::screensaverDidStart : SystemEvent::screensaverDidStop);
  }

 private:
  void connect(bool on) {
    active_.reset();
    if (on && !connected()) {
      logger_.error("The session bus is not available; the screen saver goes unnoticed");
      return;
    }
    for (const QString& interface : kInterfaces) {
      if (on)
        connection().connect(interface, QString(), interface, QStringLiteral("ActiveChanged"), this,
                             SLOT(activeChanged(QDBusMessage)));
      else
        connection().disconnect(interface, QString(), interface, QStringLiteral("ActiveChanged"), this,
                                SLOT(activeChanged(QDBusMessage)));
    }
  }

  Logger logger_;
  ObserverList<SystemEvent> handlers_;
  std::optional<bool> active_;
};

ScreenSaverEventSource::ScreenSaverEventSource(std::optional<std::string> busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::session(busAddress, "screensaver"), std::move(logger))) {}

ScreenSaverEventSource::~ScreenSaverEventSource() = default;

Subscription ScreenSaverEventSource::observe(Handler handler) { return impl_->observe(std::move(handler)); }

}  // namespace lanternmoss

#include "ScreenSaverEventSource.moc"
