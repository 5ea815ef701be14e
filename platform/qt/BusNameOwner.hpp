#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QDBusServiceWatcher;

namespace lanternmoss {

// Who owns a well-known name on a bus, and each change: the bus daemon is asked once
// (GetNameOwner), and its NameOwnerChanged signals tell the rest. A change that arrives while
// the question travels wins over the older answer. Main thread only.
class BusNameOwner : public QObject {
  Q_OBJECT

 public:
  // Called with the owner's unique name once it is known and at each change; an empty name
  // when the name has no owner (then or since).
  using Changed = std::function<void(const QString& owner)>;

  BusNameOwner(QDBusConnection& connection, QString name, Changed changed, QObject* parent = nullptr);

  const QString& name() const { return name_; }
  // The present owner; empty while there is none or the bus daemon has not answered yet.
  const QString& owner() const { return owner_; }
  // How many times the owner has changed, the first answer included: a question sent to one
  // owner is stale once this has moved.
  std::uint64_t changes() const { return changes_; }

 private:
  void set(const QString& owner);

  QDBusConnection& connection_;
  QString name_;
  Changed changed_;
  QDBusServiceWatcher* watcher_ = nullptr;
  QString owner_;
  std::uint64_t changes_ = 0;
  bool known_ = false;
};

}  // namespace lanternmoss
