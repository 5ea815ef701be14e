// The desktop's notification service in tests: owns org.freedesktop.Notifications on the
// bus given, reports what it is asked and emits its signals when told to.
//
//   lm_fake_notifications BUS_ADDRESS [CAPABILITY,...]
//
// The capabilities default to "actions,body,body-markup,sound"; "-" means none. Prints
// "ready" once it owns the name, then one line per call:
//   notify {"id":N,"app":...,"replaces":N,"summary":...,"body":...,"actions":[...],"hints":{...},"timeout":N}
//   close N
// Ids count from 1. Commands, one a line, each answered with "sent":
//   invoke ID KEY           ActionInvoked(ID, KEY)
//   closed ID REASON        NotificationClosed(ID, REASON)
//   bad-invoke ID           ActionInvoked with a string in place of the id
// CloseNotification(N) is answered, reported and followed by NotificationClosed(N, 3).

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <string>

#include "StdinCommands.hpp"

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

class Notifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  Notifications(QDBusConnection bus, QStringList capabilities)
      : bus_(std::move(bus)), capabilities_(std::move(capabilities)) {}

  void emitSignal(const QString& member, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, member);
    message.setArguments(arguments);
    bus_.send(message);
  }

 public Q_SLOTS:
  QStringList GetCapabilities() { return capabilities_; }

  uint Notify(const QString& app, uint replaces, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout) {
    const uint id = replaces != 0 ? replaces : ++lastID_;
    QJsonObject hintObject;
    for (auto it = hints.begin(); it != hints.end(); ++it) hintObject.insert(it.key(), it.value().toString());
    const QJsonObject call{{"id", static_cast<qint64>(id)},
                           {"app", app},
                           {"replaces", static_cast<qint64>(replaces)},
                           {"summary", summary},
                           {"body", body},
                           {"actions", QJsonArray::fromStringList(actions)},
                           {"hints", hintObject},
                           {"timeout", timeout}};
    say("notify " + QJsonDocument(call).toJson(QJsonDocument::Compact).toStdString());
    return id;
  }

  void CloseNotification(uint id) {
    say("close " + std::to_string(id));
    emitSignal(QStringLiteral("NotificationClosed"), {id, 3u});
  }

 private:
  QDBusConnection bus_;
  QStringList capabilities_;
  uint lastID_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: lm_fake_notifications BUS_ADDRESS [CAPABILITY,...]\n");
    return 64;
  }
  QStringList capabilities = {"actions", "body", "body-markup", "sound"};
  if (argc == 3)
    capabilities = QString::fromLocal8Bit(argv[2]) == QLatin1String("-")
                       ? QStringList()
                       : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','), Qt::SkipEmptyParts);
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "notifications");
  Notifications service(bus, capabilities);
  if (!bus.registerObject(kPath, &service, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::fprintf(stderr, "lm_fake_notifications: cannot serve on the bus\n");
    return 1;
  }

  const auto input = readCommands([&](const std::string& line) {
    const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
    if (words.size() == 3 && words[0] == QLatin1String("invoke")) {
      service.emitSignal(QStringLiteral("ActionInvoked"), {words[1].toUInt(), words[2]});
    } else if (words.size() == 3 && words[0] == QLatin1String("closed")) {
      service.emitSignal(QStringLiteral("NotificationClosed"), {words[1].toUInt(), words[2].toUInt()});
    } else if (words.size() == 2 && words[0] == QLatin1String("bad-invoke")) {
      service.emitSignal(QStringLiteral("ActionInvoked"), {words[1], QStringLiteral("mark_neutral")});
    } else {
      say("unknown command");
      return;
    }
    say("sent");
  });
  say("ready");
  return QCoreApplication::exec();
}

#include "FakeNotifications.moc"
