// The login manager of the desktop tests: owns org.freedesktop.login1 on the bus given,
// answers Inhibit (a pipe whose far end it watches) and GetSession, and emits the
// manager's and the session's signals when told to on its standard input.
//
//   lm_fake_login1 BUS_ADDRESS
//
// Prints "ready" once it owns the name. Commands, one a line, each answered with "sent":
//   sleep true|false          PrepareForSleep(b)
//   bad-sleep                 PrepareForSleep with a string argument
//   lock | unlock             the session's Lock / Unlock
//   locked-hint true|false    PropertiesChanged of the session's LockedHint
//   active true|false         PropertiesChanged of the session's Active
//   held                      answered with "held N": inhibitors not yet closed
// It prints "inhibitor taken WHAT MODE" for each Inhibit call, "inhibitor released" when
// the caller closes one, and "session requested ID" for each GetSession call.

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QSocketNotifier>
#include <QVariantMap>
#include <cstdio>
#include <string>

#include "StdinCommands.hpp"

namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

}  // namespace

class Manager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  int held = 0;

 public Q_SLOTS:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&, const QString& mode) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    ++held;
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    QObject::connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd = ends[0]] {
      char byte;
      if (::read(fd, &byte, 1) > 0) return;
      notifier->setEnabled(false);
      notifier->deleteLater();
      ::close(fd);
      --held;
      say("inhibitor released");
    });
    const QDBusUnixFileDescriptor result(ends[1]);  // a duplicate travels with the reply
    ::close(ends[1]);
    say("inhibitor taken " + what.toStdString() + " " + mode.toStdString());
    return result;
  }

  QDBusObjectPath GetSession(const QString& id) {
    say("session requested " + id.toStdString());
    return QDBusObjectPath(kSessionPath);
  }
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lm_fake_login1 BUS_ADDRESS\n");
    return 64;
  }
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "login1");
  Manager manager;
  if (!bus.registerObject(kManagerPath, &manager, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
    std::fprintf(stderr, "lm_fake_login1: cannot serve on the bus\n");
    return 1;
  }
  const auto emitSignal = [&](const QString& path, const QString& interface, const QString& member,
                              const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
    message.setArguments(arguments);
    bus.send(message);
  };
  const auto propertyChanged = [&](const QString& name, bool value) {
    emitSignal(kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
               {kSessionInterface, QVariantMap{{name, value}}, QStringList()});
  };

  const auto input = readCommands([&](const std::string& line) {
    const bool on = line.ends_with(" true");
    if (line.starts_with("sleep ")) {
      emitSignal(kManagerPath, kManagerInterface, QStringLiteral("PrepareForSleep"), {on});
    } else if (line == "bad-sleep") {
      emitSignal(kManagerPath, kManagerInterface, QStringLiteral("PrepareForSleep"), {QStringLiteral("yes")});
    } else if (line == "lock" || line == "unlock") {
      emitSignal(kSessionPath, kSessionInterface, line == "lock" ? QStringLiteral("Lock") : QStringLiteral("Unlock"),
                 {});
    } else if (line.starts_with("locked-hint ")) {
      propertyChanged(QStringLiteral("LockedHint"), on);
    } else if (line.starts_with("active ")) {
      propertyChanged(QStringLiteral("Active"), on);
    } else if (line == "held") {
      say("held " + std::to_string(manager.held));
      return;
    } else {
      say("unknown command");
      return;
    }
    say("sent");
  });
  say("ready");
  return QCoreApplication::exec();
}

#include "FakeLogin1.moc"
