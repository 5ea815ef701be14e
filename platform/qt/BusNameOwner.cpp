#include "platform/qt/BusNameOwner.hpp"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include "platform/qt/DBusCall.hpp"

namespace lanternmoss {

bool BusNameOwner::ownedNow(const QDBusConnection& connection, const QString& name) {
  if (!connection.isConnected() || connection.interface() == nullptr) return false;
  const QDBusReply<bool> registered = connection.interface()->isServiceRegistered(name);
  return registered.isValid() && registered.value();
}

BusNameOwner::BusNameOwner(QDBusConnection& connection, QString name, Changed changed, QObject* parent)
    : QObject(parent), connection_(connection), name_(std::move(name)), changed_(std::move(changed)) {
  if (!connection_.isConnected()) return;
  // Watching before asking: no change after the answer can be missed.
  watcher_ = new QDBusServiceWatcher(name_, connection_, QDBusServiceWatcher::WatchForOwnerChange, this);
  QObject::connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                   [this](const QString&, const QString& former, const QString& owner) { set(owner, former, false); });
  QDBusMessage question =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
  question.setArguments({name_});
  callAsync(connection_, question, this, [this](const DBusAnswer& answer) {
    // A change signalled meanwhile is newer than this answer.
    if (known_) return;
    set(answer.is(QLatin1String("s")) ? answer.argument(0).toString() : QString(), QString(), true);
  });
}

void BusNameOwner::set(const QString& owner, const QString& former, bool first) {
  if (known_ && owner == owner_) return;
  known_ = true;
  owner_ = owner;
  changed_(Change{owner_, former, first});
}

}  // namespace lanternmoss
