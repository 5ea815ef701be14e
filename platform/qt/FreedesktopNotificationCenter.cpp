#include "platform/qt/FreedesktopNotificationCenter.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <utility>

#include "platform/ObserverList.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusSignalCheck.hpp"

namespace lanternmoss {
namespace {

const QString kService = QString::fromLatin1(FreedesktopNotificationCenter::kServiceName);
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// The sound theme's name for a message arriving.
const QString kDefaultSoundName = QStringLiteral("message-new-instant");

QString escapedMarkup(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

UserNotificationCapabilities capabilitiesFrom(const QStringList& names) {
  UserNotificationCapabilities capabilities;
  capabilities.actions = names.contains(QStringLiteral("actions"));
  capabilities.body = names.contains(QStringLiteral("body"));
  capabilities.bodyMarkup = names.contains(QStringLiteral("body-markup"));
  capabilities.sound = names.contains(QStringLiteral("sound"));
  return capabilities;
}

std::string errorText(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ErrorMessage)
    return reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
  return "an answer of signature '" + reply.signature().toStdString() + "'";
}

}  // namespace

class FreedesktopNotificationCenter::Impl : public QObject {
  Q_OBJECT

 public:
  Impl(BusConnection bus, Logger logger)
      : bus_(std::move(bus)),
        connection_(bus_.get()),
        logger_(std::move(logger)),
        ownerWatcher_(kService, connection_, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!connection_.isConnected()) {
      logger_.error("The session bus is not available; no notification can be shown");
      return;
    }
    // A service name as sender: Qt delivers only what the name's current owner sends.
    connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(QDBusMessage)));
    connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(QDBusMessage)));
    QObject::connect(&ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString& oldOwner, const QString&) { forgetOwner(oldOwner); });
  }

  ~Impl() override {
    if (!connection_.isConnected()) return;
    connection_.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                           SLOT(actionInvoked(QDBusMessage)));
    connection_.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                           SLOT(notificationClosed(QDBusMessage)));
  }

  void setCategories(std::vector<UserNotificationCategory> categories) {
    categories_.clear();
    for (UserNotificationCategory& category : categories)
      categories_.insert_or_assign(category.identifier, std::move(category.actions));
  }

  void authorizationStatus(StatusHandler handler) {
    if (!connection_.isConnected()) {
      later([handler = std::move(handler)] { handler(UserNotificationAuthorizationStatus::unavailable); });
      return;
    }
    // Owned now, or started by the bus on the first call: either way a notification shows.
    whenAnswered(busCall("NameHasOwner", {kService}), [this, handler = std::move(handler)](const QDBusMessage& owned) {
      if (owned.type() != QDBusMessage::ErrorMessage && owned.signature() == QLatin1String("b") &&
          owned.arguments().at(0).toBool()) {
        handler(UserNotificationAuthorizationStatus::authorized);
        return;
      }
      whenAnswered(busCall("ListActivatableNames", {}), [handler](const QDBusMessage& names) {
        const bool activatable = names.type() != QDBusMessage::ErrorMessage &&
                                 names.signature() == QLatin1String("as") &&
                                 names.arguments().at(0).toStringList().contains(kService);
        handler(activatable ? UserNotificationAuthorizationStatus::authorized
                            : UserNotificationAuthorizationStatus::unavailable);
      });
    });
  }

  void capabilities(CapabilitiesHandler handler) {
    if (!connection_.isConnected()) {
      later([handler = std::move(handler)] { handler(std::nullopt); });
      return;
    }
    whenAnswered(serviceCall(kService, "GetCapabilities", {}),
                 [handler = std::move(handler)](const QDBusMessage& reply) {
                   if (reply.type() == QDBusMessage::ErrorMessage || reply.signature() != QLatin1String("as")) {
                     handler(std::nullopt);
                     return;
                   }
                   handler(capabilitiesFrom(reply.arguments().at(0).toStringList()));
                 });
  }

  void add(const UserNotificationRequest& request, CompletionHandler completion) {
    if (!connection_.isConnected()) {
      later([completion = std::move(completion)] {
        completion("The session bus is not available, so the notification was not shown");
      });
      return;
    }
    // Asked afresh for every notification: the service may have been replaced meanwhile.
    whenAnswered(serviceCall(kService, "GetCapabilities", {}), [this, request, completion = std::move(completion)](
                                                                   const QDBusMessage& reply) mutable {
      if (reply.type() == QDBusMessage::ErrorMessage || reply.signature() != QLatin1String("as")) {
        completion("The notification service did not answer (" + errorText(reply) + ")");
        return;
      }
      // The bus names the service's unique name; a reply's sender is not always given (Qt 6.8 leaves
      // it empty). Notify goes to that name, so the id is surely its, and so are the signals about it.
      whenAnswered(busCall("GetNameOwner", {kService}),
                   [this, request, capabilities = capabilitiesFrom(reply.arguments().at(0).toStringList()),
                    completion = std::move(completion)](const QDBusMessage& owner) mutable {
                     if (owner.type() == QDBusMessage::ErrorMessage || owner.signature() != QLatin1String("s")) {
                       completion("The notification service did not answer (" + errorText(owner) + ")");
                       return;
                     }
                     notify(request, capabilities, owner.arguments().at(0).toString(), std::move(completion));
                   });
    });
  }

  void remove(const std::string& identifier) {
    const auto shown = byIdentifier_.find(identifier);
    if (shown == byIdentifier_.end()) return;
    whenAnswered(serviceCall(shown_.at(shown->second).owner, "CloseNotification", {shown->second}),
                 [](const QDBusMessage&) {});
  }

  Subscription observeResponses(ResponseHandler handler) { return responses_.add(std::move(handler)); }
  Subscription observeClosed(ClosedHandler handler) { return closures_.add(std::move(handler)); }

 public Q_SLOTS:
  void actionInvoked(const QDBusMessage& message) {
    if (!hasSignature(message, "us", logger_)) return;
    const Shown* shown = find(message);
    if (shown == nullptr) return;
    UserNotificationResponse response;
    response.actionIdentifier = message.arguments().at(1).toString().toStdString();
    response.notificationIdentifier = shown->identifier;
    response.userInfo = shown->userInfo;
    responses_.notify(response);
  }

  void notificationClosed(const QDBusMessage& message) {
    if (!hasSignature(message, "uu", logger_)) return;
    const Shown* shown = find(message);
    if (shown == nullptr) return;
    const std::string identifier = shown->identifier;
    forget(message.arguments().at(0).toUInt());
    closures_.notify(identifier);
  }

 private:
  struct Shown {
    std::string identifier;
    std::map<std::string, std::string> userInfo;
    // The unique bus name of the service that gave the id; ids mean nothing to another.
    QString owner;
  };

  void notify(const UserNotificationRequest& request, const UserNotificationCapabilities& capabilities,
              const QString& owner, CompletionHandler completion) {
    const UserNotificationContent& content = request.content;
    QString summary = QString::fromStdString(content.title);
    QString body;
    if (capabilities.body) {
      QStringList lines;
      for (const std::string* line : {content.subtitle ? &*content.subtitle : nullptr, &content.body})
        if (line != nullptr && !line->empty())
          lines << (capabilities.bodyMarkup ? escapedMarkup(*line) : QString::fromStdString(*line));
      body = lines.join(QLatin1Char('\n'));
    } else if (content.subtitle && !content.subtitle->empty()) {
      summary += QStringLiteral(" — ") + QString::fromStdString(*content.subtitle);
    }
    QStringList actions;
    if (capabilities.actions && content.categoryIdentifier)
      if (const auto category = categories_.find(*content.categoryIdentifier); category != categories_.end())
        for (const UserNotificationAction& action : category->second)
          actions << QString::fromStdString(action.identifier) << QString::fromStdString(action.title);
    QVariantMap hints;
    if (content.playsDefaultSound && capabilities.sound) hints.insert(QStringLiteral("sound-name"), kDefaultSoundName);
    uint replaces = 0;
    if (const auto shown = byIdentifier_.find(request.identifier); shown != byIdentifier_.end())
      if (shown_.at(shown->second).owner == owner) replaces = shown->second;

    whenAnswered(
        serviceCall(owner, "Notify",
                    {QString::fromLatin1(kApplicationName), replaces, QString(), summary, body, actions, hints, -1}),
        [this, owner, identifier = request.identifier, userInfo = content.userInfo,
         completion = std::move(completion)](const QDBusMessage& reply) {
          if (reply.type() == QDBusMessage::ErrorMessage || reply.signature() != QLatin1String("u")) {
            completion("The notification service did not show the notification (" + errorText(reply) + ")");
            return;
          }
          if (const auto earlier = byIdentifier_.find(identifier); earlier != byIdentifier_.end())
            forget(earlier->second);
          const uint id = reply.arguments().at(0).toUInt();
          forget(id);
          shown_.insert_or_assign(id, Shown{identifier, userInfo, owner});
          byIdentifier_.insert_or_assign(identifier, id);
          completion(std::nullopt);
        });
  }

  // The notification a signal is about, when this process made it with the signal's sender.
  const Shown* find(const QDBusMessage& message) const {
    const auto shown = shown_.find(message.arguments().at(0).toUInt());
    if (shown == shown_.end() || shown->second.owner != message.service()) return nullptr;
    return &shown->second;
  }

  void forget(uint id) {
    const auto shown = shown_.find(id);
    if (shown == shown_.end()) return;
    if (const auto named = byIdentifier_.find(shown->second.identifier);
        named != byIdentifier_.end() && named->second == id)
      byIdentifier_.erase(named);
    shown_.erase(shown);
  }

  // A service that went away takes its notifications with it.
  void forgetOwner(const QString& owner) {
    if (owner.isEmpty()) return;
    for (auto it = shown_.begin(); it != shown_.end();) {
      const auto current = it++;
      if (current->second.owner == owner) forget(current->first);
    }
  }

  // destination: the service's name, or the unique name of its present owner.
  static QDBusMessage serviceCall(const QString& destination, const char* member, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(destination, kPath, kInterface, QString::fromLatin1(member));
    call.setArguments(arguments);
    return call;
  }

  static QDBusMessage busCall(const char* member, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QString::fromLatin1(member));
    call.setArguments(arguments);
    return call;
  }

  template <class Answered>
  void whenAnswered(const QDBusMessage& call, Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [watcher, answered = std::move(answered)]() mutable {
                       watcher->deleteLater();
                       answered(watcher->reply());
                     });
  }

  template <class Task>
  void later(Task task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
  }

  BusConnection bus_;
  QDBusConnection& connection_;
  Logger logger_;
  QDBusServiceWatcher ownerWatcher_;
  std::map<std::string, std::vector<UserNotificationAction>> categories_;
  std::map<uint, Shown> shown_;
  std::map<std::string, uint> byIdentifier_;
  ObserverList<const UserNotificationResponse&> responses_;
  ObserverList<const std::string&> closures_;
};

FreedesktopNotificationCenter::FreedesktopNotificationCenter(Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::sessionBus(), std::move(logger))) {}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const std::string& busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::at(busAddress, "user-notifications"), std::move(logger))) {}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

void FreedesktopNotificationCenter::setCategories(std::vector<UserNotificationCategory> categories) {
  impl_->setCategories(std::move(categories));
}

void FreedesktopNotificationCenter::authorizationStatus(StatusHandler handler) {
  impl_->authorizationStatus(std::move(handler));
}

void FreedesktopNotificationCenter::requestAuthorization(CompletionHandler completion) {
  // Nothing to ask: the desktop shows every application's notifications.
  QMetaObject::invokeMethod(
      impl_.get(), [completion = std::move(completion)] { completion(std::nullopt); }, Qt::QueuedConnection);
}

void FreedesktopNotificationCenter::capabilities(CapabilitiesHandler handler) {
  impl_->capabilities(std::move(handler));
}

void FreedesktopNotificationCenter::add(const UserNotificationRequest& request, CompletionHandler completion) {
  impl_->add(request, std::move(completion));
}

void FreedesktopNotificationCenter::remove(const std::string& identifier) { impl_->remove(identifier); }

Subscription FreedesktopNotificationCenter::observeResponses(ResponseHandler handler) {
  return impl_->observeResponses(std::move(handler));
}

Subscription FreedesktopNotificationCenter::observeClosed(ClosedHandler handler) {
  return impl_->observeClosed(std::move(handler));
}

}  // namespace lanternmoss

#include "FreedesktopNotificationCenter.moc"
