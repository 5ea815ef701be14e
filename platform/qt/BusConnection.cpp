#include "platform/qt/BusConnection.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace lanternmoss {

BusConnection::Owner::~Owner() {
  if (!privateName.isEmpty()) QDBusConnection::disconnectFromBus(privateName);
}

namespace {

std::optional<std::string> environmentValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

const char* addressVariable(QDBusConnection::BusType type) {
  return type == QDBusConnection::SessionBus ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS";
}

// Read as the process starts, before anything in it can have connected to a bus.
const std::optional<std::string> startSessionAddress = environmentValue(addressVariable(QDBusConnection::SessionBus));
const std::optional<std::string> startSystemAddress = environmentValue(addressVariable(QDBusConnection::SystemBus));

}  // namespace

BusConnection BusConnection::shared(QDBusConnection::BusType type) {
  // Qt's shared connection to a bus, and the bus library under it, read the bus's address from
  // the environment once and keep it for the life of the process: it is the bus the process
  // started with, and serves while the environment still names that bus (always, in the
  // program). A bus named later (a test's desktop of its own) gets one connection of ours,
  // shared by its holders and closed with the last, so it never outlives the bus's test.
  const bool session = type == QDBusConnection::SessionBus;
  const std::optional<std::string> address = environmentValue(addressVariable(type));
  if (!address || address->empty() || address == (session ? startSessionAddress : startSystemAddress))
    return BusConnection(std::make_shared<Owner>(
        Owner{session ? QDBusConnection::sessionBus() : QDBusConnection::systemBus(), QString()}));
  static std::mutex mutex;
  static std::map<std::pair<bool, std::string>, std::weak_ptr<Owner>> connections;
  const std::lock_guard lock(mutex);
  std::erase_if(connections, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<Owner>& kept = connections[{session, *address}];
  if (std::shared_ptr<Owner> owner = kept.lock()) return BusConnection(std::move(owner));
  BusConnection made = at(*address, session ? "session-bus" : "system-bus");
  kept = made.owner_;
  return made;
}

BusConnection BusConnection::systemBus() { return shared(QDBusConnection::SystemBus); }

BusConnection BusConnection::sessionBus() { return shared(QDBusConnection::SessionBus); }

BusConnection BusConnection::at(const std::string& address, const char* purpose) {
  // Qt keeps named connections process-wide; every private one gets a name of its own.
  static std::atomic<std::uint64_t> counter{0};
  const QString name = QStringLiteral("lanternmoss-%1-%2").arg(QString::fromLatin1(purpose)).arg(++counter);
  return BusConnection(
      std::make_shared<Owner>(Owner{QDBusConnection::connectToBus(QString::fromStdString(address), name), name}));
}

}  // namespace lanternmoss
