#include "platform/qt/FreedesktopNotificationCenter.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <utility>

#include "platform/ObserverList.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"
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

}  // namespace

class FreedesktopNotificationCenter::Impl : public DBusClient {
  Q_OBJECT

 public:
  Impl(BusConnection bus, Logger logger) : DBusClient(std::move(bus)), logger_(std::move(logger)) {
    if (!connected()) {
      logger_.error("The session bus is not available; no notification can be shown");
      return;
    }
    // A service name as sender: Qt delivers only what the name's current owner sends.
    connection().connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                         SLOT(actionInvoked(QDBusMessage)));
    connection().connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                         SLOT(notificationClosed(QDBusMessage)));
    // Every answer is heard (a notification asked for is told how it went), whoever owns the
    // name by then; a service that went away takes its notifications with it.
    followOwner(kService, [this](const BusNameOwner::Change& change) { forgetOwner(change.former); });
  }

  ~Impl() override {
    if (!connected()) return;
    connection().disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                            SLOT(actionInvoked(QDBusMessage)));
    connection().disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                            SLOT(notificationClosed(QDBusMessage)));
  }

  void setCategories(std::vector<UserNotificationCategory> categories) {
    categories_.clear();
    for (UserNotificationCategory& category : categories)
      categories_.insert_or_assign(category.identifier, std::move(category.actions));
  }

  void authorizationStatus(StatusHandler handler) {
    if (!connected()) {
      later([handler = std::move(handler)] { handler(UserNotificationAuthorizationStatus::unavailable); });
      return;
    }
    // Owned now, or started by the bus on the first call: either way a notification shows.
    ask<bool>(
        busCall("NameHasOwner", {kService}),
        [this, handler](bool owned) {
          if (owned)
            handler(UserNotificationAuthorizationStatus::authorized);
          else
            askActivatable(handler);
        },
        [this, handler](const DBusAnswer&) { askActivatable(handler); });
  }

  void capabilities(CapabilitiesHandler handler) {
    if (!connected()) {
      later([handler = std::move(handler)] { handler(std::nullopt); });
      return;
    }
    ask<QStringList>(
        serviceCall(kService, "GetCapabilities", {}),
        [handler](const QStringList& names) { handler(capabilitiesFrom(names)); },
        [handler](const DBusAnswer&) { handler(std::nullopt); });
  }

  void add(const UserNotificationRequest& request, CompletionHandler completion) {
    if (!connected()) {
      later([completion = std::move(completion)] {
        completion("The session bus is not available, so the notification was not shown");
      });
      return;
    }
    const auto unanswered = [completion](const DBusAnswer& answer) {
      completion("The notification service did not answer (" + answer.described(DBusAnswer::Detail::errorMessage) +
                 ")");
    };
    // Asked afresh for every notification: the service may have been replaced meanwhile.
    ask<QStringList>(
        serviceCall(kService, "GetCapabilities", {}),
        [this, request, completion, unanswered](const QStringList& names) {
          // The bus names the service's unique name; a reply's sender is not always given (Qt 6.8
          // leaves it empty). Notify goes to that name, so the id is surely its, and so are the
          // signals about it.
          ask<QString>(
              busCall("GetNameOwner", {kService}),
              [this, request, capabilities = capabilitiesFrom(names), completion](const QString& owner) {
                notify(request, capabilities, owner, completion);
              },
              unanswered);
        },
        unanswered);
  }

  void remove(const std::string& identifier) {
    const auto shown = byIdentifier_.find(identifier);
    if (shown == byIdentifier_.end()) return;
    call(serviceCall(shown_.at(shown->second).owner, "CloseNotification", {shown->second}), [](const DBusAnswer&) {});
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

    ask<uint>(
        serviceCall(owner, "Notify",
                    {QString::fromLatin1(kApplicationName), replaces, QString(), summary, body, actions, hints, -1}),
        [this, owner, identifier = request.identifier, userInfo = content.userInfo, completion](uint id) {
          if (const auto earlier = byIdentifier_.find(identifier); earlier != byIdentifier_.end())
            forget(earlier->second);
          forget(id);
          shown_.insert_or_assign(id, Shown{identifier, userInfo, owner});
          byIdentifier_.insert_or_assign(identifier, id);
          completion(std::nullopt);
        },
        [completion](const DBusAnswer& answer) {
          completion("The notification service did not show the notification (" +
                     answer.described(DBusAnswer::Detail::errorMessage) + ")");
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

  void askActivatable(const StatusHandler& handler) {
    ask<QStringList>(
        busCall("ListActivatableNames", {}),
        [handler](const QStringList& names) {
          handler(names.contains(kService) ? UserNotificationAuthorizationStatus::authorized
                                           : UserNotificationAuthorizationStatus::unavailable);
        },
        [handler](const DBusAnswer&) { handler(UserNotificationAuthorizationStatus::unavailable); });
  }

  template <class Task>
  void later(Task task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
  }

  Logger logger_;
  std::map<std::string, std::vector<UserNotificationAction>> categories_;
  std::map<uint, Shown> shown_;
  std::map<std::string, uint> byIdentifier_;
  ObserverList<const UserNotificationResponse&> responses_;
  ObserverList<const std::string&> closures_;
};

FreedesktopNotificationCenter::FreedesktopNotificationCenter(std::optional<std::string> busAddress, Logger logger)
    : impl_(std::make_shared<Impl>(BusConnection::session(busAddress, "user-notifications"), std::move(logger))) {}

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
