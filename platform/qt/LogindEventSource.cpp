#include "platform/qt/LogindEventSource.hpp"

#include <fcntl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>
#include <cstdlib>
#include <optional>

#include "platform/FileDescriptor.hpp"
#include "platform/ObserverList.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"
#include "platform/qt/DBusSignalCheck.hpp"
#include "platform/qt/VariantFields.hpp"

namespace lanternmoss {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

class LogindEventSource::Impl : public DBusClient {
  Q_OBJECT

 public:
  Impl(BusConnection bus, Logger logger)
      : DBusClient(std::move(bus)), logger_(std::move(logger)), handlers_([this] { stop(); }) {}

  ~Impl() override { stop(); }

  Subscription observe(Handler handler) {
    const bool first = handlers_.empty();
    Subscription subscription = handlers_.add(std::move(handler));
    if (first) start();
    return subscription;
  }

 public Q_SLOTS:
  void prepareForSleep(const QDBusMessage& message) {
    if (!hasSignature(message, "b", logger_)) return;
    if (message.arguments().at(0).toBool()) {
      sleeping_ = true;
      handlers_.notify(SystemEvent::willSleep);
      // Only now may the machine sleep: what the handlers stored is on disk.
      inhibitor_.reset();
    } else {
      sleeping_ = false;
      handlers_.notify(SystemEvent::didWake);
      if (running_) takeInhibitor();
    }
  }

  void sessionLock(const QDBusMessage& message) {
    if (isOurSession(message) && hasSignature(message, "", logger_)) setLocked(true);
  }

  void sessionUnlock(const QDBusMessage& message) {
    if (isOurSession(message) && hasSignature(message, "", logger_)) setLocked(false);
  }

  void sessionPropertiesChanged(const QDBusMessage& message) {
    if (!isOurSession(message) || !hasSignature(message, "sa{sv}as", logger_)) return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.at(0).toString() != kSessionInterface) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    std::optional<bool> locked;
    std::optional<bool> active;
    try {
      const VariantFields fields(changed);
      locked = fields.boolean("LockedHint");
      active = fields.boolean("Active");
    } catch (const VariantFieldError& error) {
      logger_.error(std::string("Ignored a change of this session's properties: ") + error.what());
      return;
    }
    if (locked) setLocked(*locked);
    if (active) handlers_.notify(*active ? SystemEvent::sessionDidBecomeActive : SystemEvent::sessionDidResignActive);
  }

 private:
  // What a former run asked is not heard by this one.
  void start() {
    running_ = true;
    startOver();
    if (!connected()) {
      logger_.error("The login manager's bus is not available; sleep, lock and session switches go unnoticed");
      return;
    }
    // Every match is in place before the first call goes out, so nothing said after an
    // answer can be missed. Session signals are matched at any path until this session's
    // path is known, and only this session's are heeded.
    connectSignals(true);
    takeInhibitor();
    resolveSession();
  }

  void stop() {
    if (!running_) return;
    running_ = false;
    startOver();
    inhibitor_.reset();
    connectSignals(false);
    sessionPath_.clear();
    locked_.reset();
  }

  void connectSignals(bool on) {
    const auto apply = [&](const QString& path, const QString& interface, const char* member, const char* slot) {
      if (on)
        connection().connect(kLogindService, path, interface, QString::fromLatin1(member), this, slot);
      else
        connection().disconnect(kLogindService, path, interface, QString::fromLatin1(member), this, slot);
    };
    apply(kManagerPath, kManagerInterface, "PrepareForSleep", SLOT(prepareForSleep(QDBusMessage)));
    apply(QString(), kSessionInterface, "Lock", SLOT(sessionLock(QDBusMessage)));
    apply(QString(), kSessionInterface, "Unlock", SLOT(sessionUnlock(QDBusMessage)));
    apply(QString(), kPropertiesInterface, "PropertiesChanged", SLOT(sessionPropertiesChanged(QDBusMessage)));
  }

  bool isOurSession(const QDBusMessage& message) const {
    return !sessionPath_.isEmpty() && message.path() == sessionPath_;
  }

  // A delay lock: logind waits for it to be closed (or for its timeout) before sleeping.
  void takeInhibitor() {
    QDBusMessage question = QDBusMessage::createMethodCall(kLogindService, kManagerPath, kManagerInterface, "Inhibit");
    question.setArguments({QStringLiteral("sleep"), QStringLiteral("Lanternmoss"),
                           QStringLiteral("Pausing the running focus session"), QStringLiteral("delay")});
    ask<QDBusUnixFileDescriptor>(
        question,
        [this](const QDBusUnixFileDescriptor& descriptor) {
          // A lock granted after sleep began would not delay this sleep; the next one is
          // taken at waking.
          if (sleeping_) return;
          inhibitor_ = FileDescriptor(::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3));
        },
        [this](const DBusAnswer& reply) {
          logger_.error("The login manager did not let sleep wait (" + reply.described() +
                        "); a running session may not be paused before the machine sleeps");
        },
        Until::startOver);
  }

  void resolveSession() {
    const char* id = std::getenv("XDG_SESSION_ID");
    QDBusMessage question =
        QDBusMessage::createMethodCall(kLogindService, kManagerPath, kManagerInterface, "GetSession");
    question.setArguments({id != nullptr && *id != '\0' ? QString::fromUtf8(id) : QStringLiteral("auto")});
    ask<QDBusObjectPath>(
        question, [this](const QDBusObjectPath& path) { sessionPath_ = path.path(); },
        [this](const DBusAnswer& reply) {
          logger_.error("The login manager did not name this session (" + reply.described() +
                        "); screen locks and session switches go unnoticed");
        },
        Until::startOver);
  }

  void setLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    handlers_.notify(locked ? SystemEvent::screenLocked : SystemEvent::screenUnlocked);
  }

  Logger logger_;
  ObserverList<SystemEvent> handlers_;
  bool running_ = false;
  bool sleeping_ = false;
  FileDescriptor inhibitor_;
  QString sessionPath_;
  std::optional<bool> locked_;
};

LogindEventSource::LogindEventSource(std::optional<std::string> busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::system(busAddress, "logind"), std::move(logger))) {}

LogindEventSource::~LogindEventSource() = default;

Subscription LogindEventSource::observe(Handler handler) { return impl_->observe(std::move(handler)); }

}  // namespace lanternmoss

#include "LogindEventSource.moc"
