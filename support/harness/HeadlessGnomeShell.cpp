#include "support/harness/HeadlessGnomeShell.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

const QString kUUID = QStringLiteral("lanternmoss@velmora.com");
const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

// The extension's folder in a home, where the Shell reads the user's extensions.
const std::string kExtensionFolder = ".local/share/gnome-shell/extensions/" + kUUID.toStdString();

// The extension as scripts/install writes it for this machine's Shell, as files of the home.
std::vector<std::pair<std::string, std::string>> extensionFiles() {
  TemporaryFolder folder;
  const ProcessResult written = runProcess(
      {std::string(LM_SOURCE_DIR) + "/platform/gnome/shell-extension/install-shell-extension", folder.path().string()});
  if (written.exitStatus != 0) throw std::runtime_error("the Shell extension was not written:\n" + written.output);
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    files.emplace_back(kExtensionFolder + "/" + entry.path().filename().string(), fileBytes(entry.path()));
  return files;
}

HeadlessCompositorOptions shellOptions(const HeadlessGnomeShell::Options& options) {
  HeadlessCompositorOptions compositor;
  compositor.command = {"gnome-shell",       "--headless", "--wayland",         "--no-x11",
                        "--virtual-monitor", "1280x800",   "--wayland-display", "wayland-gnome"};
  compositor.socketName = "wayland-gnome";
  // The settings are a file of the home, so the extension is enabled before the Shell reads
  // them; no accessibility bus is started for its own toolkit.
  compositor.environment = {{"GSETTINGS_BACKEND", "keyfile"},
                            {"NO_AT_BRIDGE", "1"},
                            {"XDG_SESSION_TYPE", "wayland"},
                            {"XDG_CURRENT_DESKTOP", "GNOME"}};
  compositor.systemBus = true;
  compositor.homeFiles.emplace_back(".config/glib-2.0/settings/keyfile",
                                    "[org/gnome/shell]\ndisable-user-extensions=false\nenabled-extensions=[" +
                                        (options.extension ? "'" + kUUID.toStdString() + "'" : std::string()) + "]\n");
  if (options.extension)
    for (auto& file : extensionFiles()) compositor.homeFiles.push_back(std::move(file));
  return compositor;
}

// Subscribe answers the focused window too; a subscriber may then ask GetActiveWindow.
QVariantMap activeWindow(QDBusConnection& bus, bool* answered = nullptr, const char* method = "GetActiveWindow") {
  const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
      "org.gnome.Shell", "/com/velmora/Lanternmoss/ActiveWindow", "com.velmora.Lanternmoss.ActiveWindow", method));
  const bool ok = reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("a{sv}");
  if (answered != nullptr) *answered = ok;
  return ok ? qdbus_cast<QVariantMap>(reply.arguments().at(0)) : QVariantMap();
}

// Asks until `done` answers true or the patience runs out; the Shell announces none of
// what is waited for here to a client of the test.
template <class Done>
bool askUntil(Done done, std::chrono::milliseconds patience = std::chrono::milliseconds(60'000)) {
  const auto deadline = SteadyClock::now() + patience;
  while (!done()) {
    if (SteadyClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

WaylandTerminal::WaylandTerminal(const HeadlessCompositor& compositor, const std::filesystem::path& folder,
                                 const std::string& appID, const std::string& title)
    : pipe_(folder / (appID + ".titles")) {
  if (::mkfifo(pipe_.c_str(), 0600) != 0) throw std::runtime_error("no pipe for the terminal " + appID);
  // The shell in the terminal sets the title of each line read (OSC 2).
  process_ = compositor.startClient({"foot", "--app-id=" + appID, "--title=" + title, "sh", "-c",
                                     "while :; do read -r title < \"$0\" && printf '\\033]2;%s\\007' \"$title\"; done",
                                     pipe_.string()});
}

void WaylandTerminal::retitle(const std::string& title) const { std::ofstream(pipe_) << title << "\n"; }

std::vector<std::pair<std::string, std::string>> HeadlessGnomeShell::programs() {
  return {{"gnome-shell", "gnome-shell"}, {"foot", "foot"}};
}

HeadlessGnomeShell::HeadlessGnomeShell(Options options)
    : compositor_(std::make_unique<HeadlessCompositor>(shellOptions(options))) {
  static std::atomic<int> counter{0};
  connectionName_ = QStringLiteral("headless-gnome-shell-%1").arg(++counter);
  bus_ = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(QString::fromStdString(sessionBusAddress()), connectionName_));
  if (!bus_->isConnected()) throw std::runtime_error("the Shell's session bus does not answer");
  waitUntilStarted(options.extension);
}

void HeadlessGnomeShell::restart(bool extensionAnswers) {
  remoteSession_.clear();
  compositor_->restart();
  waitUntilStarted(extensionAnswers);
}

void HeadlessGnomeShell::waitUntilStarted(bool extensionAnswers) {
  const bool started = askUntil([&] {
    return bus_->interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")).value() &&
           bus_->interface()->isServiceRegistered(kRemoteDesktop).value();
  });
  if (!started) throw std::runtime_error("GNOME Shell did not take its names:\n" + compositor_->log());
  // The overview opens once the Shell has started; windows opened while it shows do not take
  // the focus.
  const auto overview = [this] {
    const QDBusMessage reply = bus_->call(
        QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get")
        << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive"));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
  };
  if (!askUntil(overview)) throw std::runtime_error("GNOME Shell showed no overview:\n" + compositor_->log());
  // Hidden while it is still opening, the overview now and then leaves the Shell deaf to every
  // key (a run in three under GNOME Shell 48: windows still take the focus, but no key binding
  // works); hidden once it has opened, it does not.
  std::this_thread::sleep_for(std::chrono::milliseconds(1'000));
  bus_->call(
      QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set")
      << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive")
      << QVariant::fromValue(QDBusVariant(false)));
  if (!askUntil([&] { return !overview(); }))
    throw std::runtime_error("GNOME Shell kept its overview:\n" + compositor_->log());
  if (extensionAnswers) subscribe();
}

void HeadlessGnomeShell::subscribe() {
  bool answered = false;
  if (!askUntil([&] {
        activeWindow(*bus_, &answered, "Subscribe");
        return answered;
      }))
    throw std::runtime_error("the Shell extension does not answer:\n" + compositor_->log());
}

void HeadlessGnomeShell::installExtension() {
  const std::filesystem::path folder = compositor_->home() / kExtensionFolder;
  std::filesystem::create_directories(folder);
  for (const auto& [relative, bytes] : extensionFiles()) writeFileBytes(compositor_->home() / relative, bytes);
  // The Shell runs as its user, who reads them as the user's own.
  for (std::filesystem::path path = folder; path != compositor_->home(); path = path.parent_path())
    if (::chown(path.c_str(), compositor_->user().uid, compositor_->user().gid) != 0)
      throw std::runtime_error("cannot give " + path.string() + " to the Shell's user");
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (::chown(entry.path().c_str(), compositor_->user().uid, compositor_->user().gid) != 0)
      throw std::runtime_error("cannot give " + entry.path().string() + " to the Shell's user");
}

ProcessResult HeadlessGnomeShell::extensionsTool(const std::vector<std::string>& arguments) const {
  // As the user types it in the session: the Shell's user, home and settings (GNOME Shell 43's
  // tool writes the enabled extensions into the settings itself).
  const TestUser& user = compositor_->user();
  const std::filesystem::path& home = compositor_->home();
  std::vector<std::string> command = {"setpriv",
                                      "--reuid=" + std::to_string(user.uid),
                                      "--regid=" + std::to_string(user.gid),
                                      "--init-groups",
                                      "--",
                                      "env",
                                      "-i",
                                      "PATH=/usr/local/bin:/usr/bin:/bin",
                                      "HOME=" + home.string(),
                                      "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                      "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                      "XDG_RUNTIME_DIR=" + compositor_->runtimeFolder().string(),
                                      "GSETTINGS_BACKEND=keyfile",
                                      "DBUS_SESSION_BUS_ADDRESS=" + sessionBusAddress(),
                                      "gnome-extensions"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProcess(command);
}

HeadlessGnomeShell::~HeadlessGnomeShell() {
  bus_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection& HeadlessGnomeShell::bus() { return *bus_; }

void HeadlessGnomeShell::press(const std::vector<std::uint32_t>& keysyms) {
  if (remoteSession_.isEmpty()) {
    const QDBusReply<QDBusObjectPath> session = bus().call(QDBusMessage::createMethodCall(
        kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession"));
    if (!session.isValid())
      throw std::runtime_error("no remote-desktop session: " + session.error().message().toStdString());
    const QDBusMessage started = bus().call(QDBusMessage::createMethodCall(
        kRemoteDesktop, session.value().path(), "org.gnome.Mutter.RemoteDesktop.Session", "Start"));
    if (started.type() == QDBusMessage::ErrorMessage)
      throw std::runtime_error("the remote-desktop session did not start: " + started.errorMessage().toStdString());
    remoteSession_ = session.value().path();
  }
  const auto key = [this](std::uint32_t keysym, bool pressed) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kRemoteDesktop, remoteSession_, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym");
    call.setArguments({QVariant::fromValue(uint{keysym}), pressed});
    const QDBusMessage reply = bus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
      throw std::runtime_error("a key was not pressed: " + reply.errorMessage().toStdString());
  };
  for (const std::uint32_t keysym : keysyms) key(keysym, true);
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) key(*it, false);
}

void HeadlessGnomeShell::switchWindows() { press({kKeyAltLeft, kKeyTab}); }

std::string HeadlessGnomeShell::focusedTitle() {
  return activeWindow(bus()).value(QStringLiteral("title")).toString().toStdString();
}

bool HeadlessGnomeShell::waitForFocusedTitle(const std::string& title) {
  return askUntil([&] { return focusedTitle() == title; });
}

}  // namespace lanternmoss::test
