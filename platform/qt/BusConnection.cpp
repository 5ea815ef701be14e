#include "platform/qt/BusConnection.hpp"

#include <atomic>
#include <cstdint>

namespace lanternmoss {

BusConnection::Owner::~Owner() {
  if (!privateName.isEmpty()) QDBusConnection::disconnectFromBus(privateName);
}

BusConnection BusConnection::systemBus() {
  return BusConnection(std::make_shared<Owner>(Owner{QDBusConnection::systemBus(), QString()}));
}

BusConnection BusConnection::sessionBus() {
  return BusConnection(std::make_shared<Owner>(Owner{QDBusConnection::sessionBus(), QString()}));
}

BusConnection BusConnection::at(const std::string& address, const char* purpose) {
  // Qt keeps named connections process-wide; every private one gets a name of its own.
  static std::atomic<std::uint64_t> counter{0};
  const QString name = QStringLiteral("lanternmoss-%1-%2").arg(QString::fromLatin1(purpose)).arg(++counter);
  return BusConnection(
      std::make_shared<Owner>(Owner{QDBusConnection::connectToBus(QString::fromStdString(address), name), name}));
}

}  // namespace lanternmoss
