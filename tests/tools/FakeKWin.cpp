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
//   swap-on-load UID   before it reads the next script, a process of that user (the test runs
//                      as root) moves the script's folder aside and puts its own folder with its
//                      own script in its place: says "swap succeeded" or "swap failed", and
//                      "read the other user's script" when that is what it then reads
//   sync               answered with "done" once what came before has been handled
//   release | acquire  gives up org.kde.KWin or owns it again; answered with "done"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QObject>
#include <QVariantMap>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "StdinCommands.hpp"
#include "model/Json.hpp"

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const std::string kOtherUsersService = "other-users-program";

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

// What another user on the machine would do between the writing of the script and KWin's
// reading of it; whether it could. The child makes only system calls: the bus's thread may hold
// the allocator's lock at the fork.
bool swapFolderAs(uid_t user, const std::filesystem::path& script) {
  const std::string folder = script.parent_path().string();
  const std::string aside = folder + ".taken";
  const std::string path = script.string();
  const std::string text = "(function () {\n  var service = \"" + kOtherUsersService + "\";\n})();\n";
  const passwd* entry = ::getpwuid(user);
  const gid_t group = entry != nullptr ? entry->pw_gid : static_cast<gid_t>(user);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(2);
    if (::rename(folder.c_str(), aside.c_str()) != 0 || ::mkdir(folder.c_str(), 0777) != 0) ::_exit(1);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0 || ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(1);
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class Scripting : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

 public:
  bool refuseNext = false;
  std::optional<uid_t> swapAs;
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
    if (swapAs) {
      say(swapFolderAs(*swapAs, filePath.toStdString()) ? "swap succeeded" : "swap failed");
      swapAs.reset();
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
    if (service == kOtherUsersService) say("read the other user's script");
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
      if (!fields.contains(QStringLiteral("script")))
        fields[QStringLiteral("script")] = QString::fromStdString(scripting.load);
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
    } else if (line.starts_with("swap-on-load ")) {
      scripting.swapAs = static_cast<uid_t>(std::stoul(line.substr(13)));
      say("done");
    } else if (line == "sync") {
      say("done");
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
