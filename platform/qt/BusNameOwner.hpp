#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

class QDBusServiceWatcher;

namespace lanternmoss {

// Who owns a well-known name on a bus, and each change: the bus daemon is asked once
// (GetNameOwner), and its NameOwnerChanged signals tell the rest. A change that arrives while
// the question travels wins over the older answer. Main thread only.
class BusNameOwner : public QObject {
  Q_OBJECT

 public:
  struct Change {
    // The owner's unique name; empty when the name has no owner.
    QString owner;
    // The owner before, as the bus daemon told it; empty when there was none or none was known.
    QString former;
    // The bus daemon's answer to the first question, no change having come before it: what
    // holds from the start rather than what changed since.
    bool first = false;
  };
  // Called once the owner is known and at each change.
  using Changed = std::function<void(const Change& change)>;

  // Whether the name has an owner now: one call to the bus daemon, waited for.
  static bool ownedNow(const QDBusConnection& connection, const QString& name);

  BusNameOwner(QDBusConnection& connection, QString name, Changed changed, QObject* parent = nullptr);

  const QString& name() const { return name_; }
  // The present owner; empty while there is none or the bus daemon has not answered yet.
  const QString& owner() const { return owner_; }

 private:
  void set(const QString& owner, const QString& former, bool first);

  QDBusConnection& connection_;
  QString name_;
  Changed changed_;
  QDBusServiceWatcher* watcher_ = nullptr;
  QString owner_;
  bool known_ = false;
};

}  // namespace lanternmoss
