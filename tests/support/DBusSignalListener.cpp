#include "tests/support/DBusSignalListener.hpp"

#include <atomic>
#include <stdexcept>

namespace lanternmoss::test {
namespace {

QString uniqueName() {
  static std::atomic<int> counter{0};
  return QStringLiteral("signal-listener-%1").arg(++counter);
}

}  // namespace

DBusSignalListener::DBusSignalListener(const std::string& busAddress, const QString& path, const QString& interface,
                                       const QString& member)
    : name_(uniqueName()), bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_)) {
  if (!bus_.isConnected() || !bus_.connect(QString(), path, interface, member, this, SLOT(received(QDBusMessage))))
    throw std::runtime_error("the listener could not listen on the bus");
}

DBusSignalListener::~DBusSignalListener() { QDBusConnection::disconnectFromBus(name_); }

}  // namespace lanternmoss::test
