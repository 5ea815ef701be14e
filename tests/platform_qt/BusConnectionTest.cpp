#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusReply>
#include <string>

#include "platform/qt/BusConnection.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss {
namespace {

// The bus daemon's own id, which no other bus shares.
std::string busID(const QDBusConnection& connection) {
  const QDBusReply<QString> reply = connection.call(
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
  return reply.isValid() ? reply.value().toStdString() : std::string();
}

std::string busIDAt(const test::PrivateDBus& bus) { return busID(BusConnection::at(bus.address(), "probe").get()); }

// A process that names another bus after its first connection (each test with a desktop of its
// own, in one test program) reaches the bus named now, not the first one, which may be gone.
TEST(BusConnection, TheSharedBusesAreTheOnesTheEnvironmentNamesNow) {
  struct Case {
    const char* variable;
    BusConnection (*shared)();
  };
  for (const Case& bus : {Case{"DBUS_SESSION_BUS_ADDRESS", &BusConnection::sessionBus},
                          Case{"DBUS_SYSTEM_BUS_ADDRESS", &BusConnection::systemBus}}) {
    SCOPED_TRACE(bus.variable);
    const test::PrivateDBus first;
    const test::PrivateDBus second;
    std::optional<test::ScopedEnvironment> named;
    named.emplace(bus.variable, first.address());
    const BusConnection onFirst = bus.shared();
    ASSERT_FALSE(busIDAt(first).empty());
    EXPECT_EQ(busID(onFirst.get()), busIDAt(first));

    named.reset();
    named.emplace(bus.variable, second.address());
    const BusConnection onSecond = bus.shared();
    EXPECT_EQ(busID(onSecond.get()), busIDAt(second));
    // Every holder of the bus named now shares one connection, and the first bus's stays.
    EXPECT_EQ(bus.shared().get().baseService(), onSecond.get().baseService());
    EXPECT_EQ(busID(onFirst.get()), busIDAt(first));
  }
}

}  // namespace
}  // namespace lanternmoss
