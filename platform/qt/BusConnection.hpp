#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace lanternmoss {

// A D-Bus connection as the stand-ins hold it: the process's shared connection to the system or
// session bus the environment names (one for each address it has named), or a connection of its
// own to a bus at an address (a private bus in tests, a stand-in for the system bus), which
// closes with the last copy.
class BusConnection {
 public:
  static BusConnection systemBus();
  static BusConnection sessionBus();
  // `purpose` names the connection among the process's own ("lanternmoss-logind-3").
  static BusConnection at(const std::string& address, const char* purpose);
  // The bus at the address when one is given, else the shared session or system bus.
  static BusConnection session(const std::optional<std::string>& address, const char* purpose) {
    return address ? at(*address, purpose) : sessionBus();
  }
  static BusConnection system(const std::optional<std::string>& address, const char* purpose) {
    return address ? at(*address, purpose) : systemBus();
  }

  QDBusConnection& get() { return owner_->connection; }
  const QDBusConnection& get() const { return owner_->connection; }

 private:
  struct Owner {
    QDBusConnection connection;
    QString privateName;  // empty for the shared buses
    ~Owner();
  };
  explicit BusConnection(std::shared_ptr<Owner> owner) : owner_(std::move(owner)) {}
  static BusConnection shared(QDBusConnection::BusType type);

  std::shared_ptr<Owner> owner_;
};

}  // namespace lanternmoss
