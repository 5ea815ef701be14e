#include "platform/qt/DBusSignalCenter.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "platform/Logger.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"
#include "platform/qt/DBusSignalCheck.hpp"

namespace lanternmoss {
namespace {

constexpr std::string_view kMember = "Posted";

bool isValidElement(std::string_view element) {
  if (element.empty() || (element.front() >= '0' && element.front() <= '9')) return false;
  for (const char c : element) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return false;
  }
  return true;
}

QVariant toVariant(const std::string& key, const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return static_cast<qlonglong>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<qlonglong>(number);
      return static_cast<qulonglong>(number);
    }
    case Json::value_t::number_float:
      return value.get<double>();
    default:
      throw DistributedNotificationError("The notification's user info entry " + key +
                                         " is not a string, Boolean or number");
  }
}

// The entry as JSON; none for a type this center does not carry.
std::optional<Json> toJson(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return Json(value.toString().toStdString());
    case QMetaType::Bool:
      return Json(value.toBool());
    case QMetaType::Double:
      return Json(value.toDouble());
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return Json(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::ULongLong:
      return Json(static_cast<std::uint64_t>(value.toULongLong()));
    default:
      return std::nullopt;
  }
}

}  // namespace

// Receives one observed signal; QtDBus delivers to a slot, so this needs the meta-object.
class DBusSignalReceiver : public QObject {
  Q_OBJECT

 public:
  DBusSignalReceiver(DBusSignalAddress address, DistributedNotificationCenter::Handler handler, Logger logger)
      : address_(std::move(address)), handler_(std::move(handler)), logger_(std::move(logger)) {}

  const DBusSignalAddress& address() const { return address_; }
  // A signal already queued for this receiver is not handed on after this.
  void deactivate() { active_ = false; }
  bool active() const { return active_; }

 public Q_SLOTS:
  // Any signature reaches this slot, so that one of another kind is logged, not lost unseen.
  void receive(const QDBusMessage& message) {
    if (!active_ || !hasSignature(message, "a{sv}", logger_)) return;
    deliver(qdbus_cast<QVariantMap>(message.arguments().at(0)));
  }

 private:
  void deliver(const QVariantMap& entries) {
    if (static_cast<std::size_t>(entries.size()) > DBusSignalCenter::maximumEntries) {
      logger_.error("Dropped a notification whose user info has too many entries");
      return;
    }
    Json userInfo = Json::object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it.value().metaType().id() == QMetaType::QString &&
          static_cast<std::size_t>(it.value().toString().size()) > DBusSignalCenter::maximumTextLength) {
        logger_.error("Dropped a notification whose user info holds an oversized text");
        return;
      }
      if (auto value = toJson(it.value())) userInfo[it.key().toStdString()] = std::move(*value);
    }
    handler_(userInfo);
  }

  DBusSignalAddress address_;
  bool active_ = true;
  DistributedNotificationCenter::Handler handler_;
  Logger logger_;
};

class DBusSignalCenter::Impl : public DBusClient {
 public:
  Impl(BusConnection bus, Logger log) : DBusClient(std::move(bus)), logger(std::move(log)) {}
  ~Impl() override {
    for (auto& [id, receiver] : receivers) stopDelivering(*receiver);
    receivers.clear();
  }

  QDBusConnection& bus() { return connection(); }

  Logger logger;
  std::uint64_t nextObserver = 1;
  std::map<std::uint64_t, std::unique_ptr<DBusSignalReceiver>> receivers;

  // The receiver itself lives as long as the center: it may be the one whose slot is
  // running, and a QObject must not be deleted from inside its own slot.
  void stopDelivering(DBusSignalReceiver& receiver) {
    if (!receiver.active()) return;
    receiver.deactivate();
    const DBusSignalAddress& address = receiver.address();
    connection().disconnect(QString(), QString::fromStdString(address.path), QString::fromStdString(address.interface),
                            QString::fromStdString(address.member), &receiver, SLOT(receive(QDBusMessage)));
  }

  void requireConnection() const {
    if (!connection().isConnected())
      throw DistributedNotificationError("The session bus is not available (" +
                                         connection().lastError().message().toStdString() + ")");
  }

  // The bus handles one connection's messages in order: once a call sent after them is
  // answered, everything sent before has reached the bus.
  void roundTrip(int timeoutMilliseconds) {
    callAndWait(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
        timeoutMilliseconds);
  }
};

DBusSignalAddress DBusSignalCenter::signalAddress(std::string_view notificationName) {
  const auto invalid = [&] {
    return DistributedNotificationError("Not a reverse-DNS notification name: " + std::string(notificationName));
  };
  if (notificationName.size() > 255) throw invalid();
  DBusSignalAddress address{"", std::string(notificationName), std::string(kMember)};
  std::size_t elements = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = notificationName.find('.', start);
    const std::string_view element = notificationName.substr(start, dot - start);
    if (!isValidElement(element)) throw invalid();
    address.path += '/';
    address.path += element;
    ++elements;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (elements < 2) throw invalid();
  return address;
}

DBusSignalCenter::DBusSignalCenter(std::optional<std::string> busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::session(busAddress, "notifications"), std::move(logger))) {}

DBusSignalCenter::~DBusSignalCenter() = default;

void DBusSignalCenter::post(std::string_view name, const Json& userInfo) {
  const DBusSignalAddress address = signalAddress(name);
  if (!userInfo.is_object()) throw DistributedNotificationError("A notification's user info must be an object");
  QVariantMap entries;
  for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
    entries.insert(QString::fromStdString(it.key()), toVariant(it.key(), it.value()));
  impl_->requireConnection();
  QDBusMessage message =
      QDBusMessage::createSignal(QString::fromStdString(address.path), QString::fromStdString(address.interface),
                                 QString::fromStdString(address.member));
  message.setArguments({QVariant::fromValue(entries)});
  if (!impl_->bus().send(message))
    throw DistributedNotificationError("The notification could not be sent (" +
                                       impl_->bus().lastError().message().toStdString() + ")");
}

Subscription DBusSignalCenter::observe(std::string_view name, Handler handler) {
  const DBusSignalAddress address = signalAddress(name);
  impl_->requireConnection();
  auto receiver = std::make_unique<DBusSignalReceiver>(address, std::move(handler), impl_->logger);
  if (!impl_->bus().connect(QString(), QString::fromStdString(address.path), QString::fromStdString(address.interface),
                            QString::fromStdString(address.member), receiver.get(), SLOT(receive(QDBusMessage))))
    throw DistributedNotificationError("Could not observe " + std::string(name) + " (" +
                                       impl_->bus().lastError().message().toStdString() + ")");
  // The match rule travels to the bus on this connection without an answer being awaited, so a
  // signal sent at once by another peer could overtake it: once a later call is answered, the
  // rule is in place. Without an answer the subscription stands anyway; it only takes effect a
  // little later.
  impl_->roundTrip(2000);
  const std::uint64_t id = impl_->nextObserver++;
  impl_->receivers.emplace(id, std::move(receiver));
  return Subscription([weak = std::weak_ptr<Impl>(impl_), id] {
    if (const auto impl = weak.lock()) impl->stopDelivering(*impl->receivers.at(id));
  });
}

void DBusSignalCenter::waitUntilSent() { impl_->roundTrip(-1); }

}  // namespace lanternmoss

#include "DBusSignalCenter.moc"
