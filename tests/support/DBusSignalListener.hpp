#pragma once

// A peer of the test's own on a bus, listening for a signal as any program may (a match rule,
// no eavesdropping), and keeping what it hears.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

namespace lanternmoss::test {

class DBusSignalListener : public QObject {
  Q_OBJECT

 public:
  // The signal of that interface and member at that path, from any sender.
  DBusSignalListener(const std::string& busAddress, const QString& path, const QString& interface,
                     const QString& member);
  ~DBusSignalListener() override;

  const std::vector<QDBusMessage>& heard() const { return heard_; }
  QDBusConnection& connection() { return bus_; }

 public Q_SLOTS:
  void received(const QDBusMessage& message) { heard_.push_back(message); }

 private:
  QString name_;
  QDBusConnection bus_;
  std::vector<QDBusMessage> heard_;
};

}  // namespace lanternmoss::test
