#include "tests/support/FakeDesktopPortal.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace lanternmoss::test {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

class FakeDesktopPortal::Settings final : public QDBusVirtualObject {
 public:
  explicit Settings(FakeDesktopPortal& portal) : portal_(portal) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kInterface) return false;
    const QString member = message.member();
    const bool readOne = member == QLatin1String("ReadOne") && portal_.version_ >= 2;
    if (!readOne && member != QLatin1String("Read")) return false;
    ++portal_.questions_;
    const QVariantList arguments = message.arguments();
    const auto found = portal_.values_.find({arguments.value(0).toString(), arguments.value(1).toString()});
    if (found == portal_.values_.end())
      return connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                      QStringLiteral("Requested setting not found")));
    // Read answers a variant holding the variant that holds the value.
    const QVariant value = QVariant::fromValue(QDBusVariant(found->second));
    return connection.send(message.createReply(readOne ? value : QVariant::fromValue(QDBusVariant(value))));
  }

 private:
  FakeDesktopPortal& portal_;
};

FakeDesktopPortal::FakeDesktopPortal(const std::string& busAddress, int version)
    : name_(QStringLiteral("portal-") + QString::number(reinterpret_cast<quintptr>(this))),
      bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_)),
      version_(version),
      settings_(std::make_unique<Settings>(*this)) {
  EXPECT_TRUE(bus_.isConnected());
  EXPECT_TRUE(bus_.registerVirtualObject(kPath, settings_.get()));
}

FakeDesktopPortal::~FakeDesktopPortal() {
  bus_.unregisterObject(kPath);
  QDBusConnection::disconnectFromBus(name_);
}

void FakeDesktopPortal::own() { EXPECT_TRUE(bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))); }

void FakeDesktopPortal::set(const QString& space, const QString& key, const QVariant& value) {
  values_[{space, key}] = value;
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
  signal.setArguments({space, key, QVariant::fromValue(QDBusVariant(value))});
  EXPECT_TRUE(bus_.send(signal));
}

}  // namespace lanternmoss::test
