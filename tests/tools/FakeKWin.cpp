// KWin's scripting service of the KDE tests: owns org.kde.KWin on the bus given and answers
// /Scripting's loadScript, start, unloadScript and isScriptLoaded as KWin does (a name already
// loaded is refused with -1). It reads each script it loads and, when told, calls the program
// back the way the script would, at the service and with the load the script names.
//
//   lm_fake_kwin BUS_ADDRESS
//
// Prints "ready" once it owns the name; "loaded PLUGIN" (or "refused PLUGIN"), "started",
// "unloaded PLUGIN true|false" as it is called. Commands, one a line:
//   report JSON        calls ActiveWindowChanged with the object's fields (strings as s,
//                      integers as i, Booleans as b) and "script" set to the load of the
//                      running script unless the object names one; answered with
//                      "answered OK" or "answered ERROR-NAME"
//   refuse-next-load   the next loadScript returns -1
//   release | acquire  gives up org.kde.KWin or owns it again; answered with "done"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QObject>
#include <QVariantMap>
#include <cstdio>
#include <optional>
#include <string>

#include "StdinCommands.hpp"
#include "model/Json.hpp"

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");

// The value of `  var NAME = "...";` in the script, decoded as the JSON string it is.
std::optional<std::string> scriptVariable(const std::string& script, const std::string& name) {
  const std::string start = "var " + name + " = ";
  const std::size_t at = script.find(start);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t end = script.find(";\n", at);
  try {
    return lanternmoss::Json::parse(script.substr(at + start.size(), end - at - start.size())).get<std::string>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

class Scripting : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

 public:
  bool refuseNext = false;
  QString plugin;  // the one loaded, empty when none
  std::string service;
  std::string load;
  std::string path;
  std::string iface;
  std::string method;

 public Q_SLOTS:
  int loadScript(const QString& filePath, const QString& pluginName) {
    if (refuseNext || !plugin.isEmpty()) {
      refuseNext = false;
      say("refused " + pluginName.toStdString());
      return -1;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
      say("unreadable " + filePath.toStdString());
      return -1;
    }
    const std::string script = file.readAll().toStdString();
    service = scriptVariable(script, "service").value_or("");
    load = scriptVariable(script, "load").value_or("");
    path = scriptVariable(script, "path").value_or("");
    iface = scriptVariable(script, "iface").value_or("");
    method = scriptVariable(script, "method").value_or("");
    plugin = pluginName;
    say("loaded " + pluginName.toStdString());
    return 7;
  }

  void start() { say("started"); }

  bool unloadScript(const QString& pluginName) {
    const bool loaded = !plugin.isEmpty() && plugin == pluginName;
    if (loaded) plugin.clear();
    say("unloaded " + pluginName.toStdString() + (loaded ? " true" : " false"));
    return loaded;
  }

  bool isScriptLoaded(const QString& pluginName) { return !plugin.isEmpty() && plugin == pluginName; }
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lm_fake_kwin BUS_ADDRESS\n");
    return 64;
  }
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "kwin");
  Scripting scripting;
  if (!bus.registerObject(QStringLiteral("/Scripting"), &scripting, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(kKWin)) {
    std::fprintf(stderr, "lm_fake_kwin: cannot serve on the bus\n");
    return 1;
  }

  const auto input = readCommands([&](const std::string& line) {
    if (line.starts_with("report ")) {
      QVariantMap fields;
      const lanternmoss::Json object = lanternmoss::Json::parse(line.substr(7));
      for (const auto& [key, value] : object.items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_string()) fields[name] = QString::fromStdString(value.get<std::string>());
        if (value.is_number_integer()) fields[name] = value.get<int>();
        if (value.is_boolean()) fields[name] = value.get<bool>();
      }
      if (!fields.contains(QStringLiteral("script"))) fields[QStringLiteral("script")] = QString::fromStdString(scripting.load);
      QDBusMessage call = QDBusMessage::createMethodCall(
          QString::fromStdString(scripting.service), QString::fromStdString(scripting.path),
          QString::fromStdString(scripting.iface), QString::fromStdString(scripting.method));
      call.setArguments({fields});
      auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &application);
      QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        say("answered " + (reply.type() == QDBusMessage::ErrorMessage ? reply.errorName().toStdString() : "OK"));
      });
    } else if (line == "refuse-next-load") {
      scripting.refuseNext = true;
      say("done");
    } else if (line == "release") {
      bus.unregisterService(kKWin);
      say("done");
    } else if (line == "acquire") {
      bus.registerService(kKWin);
      say("done");
    } else {
      say("unknown command");
    }
  });
  say("ready");
  return QCoreApplication::exec();
}

#include "FakeKWin.moc"
