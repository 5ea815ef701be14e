#include "platform/qt/DBusClient.hpp"

#include <QDBusPendingCallWatcher>

namespace lanternmoss {

DBusClient::DBusClient(BusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

DBusClient::~DBusClient() {
  // What waits on the connection goes before the connection does, not after it as the children
  // would: the connection's own thread may still be handing them its last events.
  delete owner_;
  qDeleteAll(findChildren<QDBusPendingCallWatcher*>(Qt::FindDirectChildrenOnly));
}

void DBusClient::followOwner(const QString& name, BusNameOwner::Changed changed) {
  owner_ = new BusNameOwner(
      connection(), name,
      [this, changed = std::move(changed)](const BusNameOwner::Change& change) {
        if (!change.first) startOver();
        changed(change);
      },
      this);
}

QString DBusClient::owner() const { return owner_ ? owner_->owner() : QString(); }

void DBusClient::call(const QDBusMessage& message, std::function<void(const DBusAnswer&)> answered, Until until) {
  callAsync(connection(), message, this,
            [this, epoch = epoch_, until, answered = std::move(answered)](const DBusAnswer& answer) {
              if (until == Until::startOver && epoch != epoch_) return;
              answered(answer);
            });
}

DBusAnswer DBusClient::callAndWait(const QDBusMessage& message, int timeoutMilliseconds) {
  return DBusAnswer(connection().call(message, QDBus::Block, timeoutMilliseconds));
}

}  // namespace lanternmoss
