#include "support/harness/HeadlessCompositor.hpp"

#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include "model/Json.hpp"

namespace lanternmoss::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string replaced(std::string text, const std::string& key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// The first socket in the folder whose name passes the test.
std::optional<std::filesystem::path> socketIn(const std::filesystem::path& folder,
                                              const std::function<bool(const std::string&)>& named) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_socket(error)) continue;
    if (named(entry.path().filename().string())) return entry.path();
  }
  return std::nullopt;
}

void ownBy(const std::filesystem::path& path, const TestUser& user) {
  if (::chown(path.c_str(), user.uid, user.gid) != 0)
    throw std::runtime_error("cannot give " + path.string() + " to " + user.name + ": " + std::strerror(errno));
}

std::optional<std::string> appIDOf(const Json& node);

void collectFocused(const Json& node, std::optional<std::string>& found) {
  if (node.value("focused", false)) {
    if (const auto appID = appIDOf(node)) found = appID;
  }
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children))
      for (const Json& child : node.at(children)) collectFocused(child, found);
}

// A window's app_id; an X window's class under Xwayland.
std::optional<std::string> appIDOf(const Json& node) {
  if (node.contains("app_id") && node.at("app_id").is_string()) return node.at("app_id").get<std::string>();
  if (node.contains("window_properties") && node.at("window_properties").contains("class") &&
      node.at("window_properties").at("class").is_string())
    return node.at("window_properties").at("class").get<std::string>();
  return std::nullopt;
}

bool hasWindow(const Json& node, const std::string& appID, const std::optional<std::string>& title) {
  if (appIDOf(node) == appID && (!title || (node.contains("name") && node.at("name").is_string() &&
                                            node.at("name").get<std::string>() == *title)))
    return true;
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children))
      for (const Json& child : node.at(children))
        if (hasWindow(child, appID, title)) return true;
  return false;
}

// An app_id as a criterion of sway's, which takes regular expressions.
std::string exactPattern(const std::string& text) {
  std::string pattern = "^";
  for (const char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}\"", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace

TestUser TestUser::unprivileged() {
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr) throw std::runtime_error("this machine has no user \"nobody\" to run a compositor as");
  return TestUser{entry->pw_uid, entry->pw_gid, entry->pw_name};
}

std::optional<std::string> missingPrograms(const std::vector<std::pair<std::string, std::string>>& programAndPackage) {
  std::string missing;
  for (const auto& [program, package] : programAndPackage) {
    if (programOnPath(program)) continue;
    if (!missing.empty()) missing += ", ";
    missing += program + " (package " + package + ")";
  }
  if (missing.empty()) return std::nullopt;
  return "not installed: " + missing;
}

HeadlessCompositor::HeadlessCompositor(HeadlessCompositorOptions options) : user_(TestUser::unprivileged()) {
  if (options.command.empty()) throw std::invalid_argument("HeadlessCompositor needs a command");
  // The test user passes through the test's folder to its own two; the log stays the test's.
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_exec);
  home_ = folder_.path() / "home";
  runtime_ = folder_.path() / "runtime";
  logFile_ = folder_.path() / "compositor.log";
  for (const std::filesystem::path& folder : {home_, runtime_}) {
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
  for (const auto& [relative, bytes] : options.homeFiles) writeFileBytes(home_ / relative, bytes);
  if (!options.copiedPrograms.empty()) std::filesystem::create_directories(home_ / "bin");
  for (const std::filesystem::path& program : options.copiedPrograms)
    std::filesystem::copy_file(program, home_ / "bin" / program.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  // Everything in the home becomes the user's, the folders the files were written into too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_)) ownBy(entry.path(), user_);
  ownBy(home_, user_);
  ownBy(runtime_, user_);

  if (options.sessionBus)
    sessionBus_ = std::make_unique<PrivateDBus>(PrivateDBusOptions{.activatableNames = {}, .everyUser = true});
  if (options.systemBus)
    systemBus_ = std::make_unique<PrivateDBus>(PrivateDBusOptions{.activatableNames = {}, .everyUser = true});

  const auto expand = [this](const std::string& text) {
    return replaced(replaced(text, "{home}", home_.string()), "{runtime}", runtime_.string());
  };
  std::vector<std::string> environment = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + home_.string(),
      "USER=" + user_.name,
      "LOGNAME=" + user_.name,
      "XDG_RUNTIME_DIR=" + runtime_.string(),
      "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
      "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
      "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
      "XDG_STATE_HOME=" + (home_ / ".local/state").string(),
  };
  if (const char* language = std::getenv("LANG")) environment.push_back(std::string("LANG=") + language);
  if (sessionBus_) environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus_->address());
  if (systemBus_) environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_->address());
  for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + expand(value));

  // Appended to, so that a restarted compositor's log follows the first one's.
  arguments_ = {"sh", "-c", "exec >>\"$0\" 2>&1 </dev/null; exec \"$@\"", logFile_.string(), "env", "-i"};
  arguments_.insert(arguments_.end(), environment.begin(), environment.end());
  for (const std::string& argument : {std::string("setsid"), std::string("setpriv"),
                                      "--reuid=" + std::to_string(user_.uid), "--regid=" + std::to_string(user_.gid),
                                      std::string("--init-groups"), std::string("--pdeathsig=keep"), std::string("--")})
    arguments_.push_back(argument);
  for (const std::string& argument : options.command) arguments_.push_back(expand(argument));
  program_ = options.command.front();
  socketName_ = options.socketName;
  patience_ = options.patience;
  start();
}

void HeadlessCompositor::start() {
  process_ = std::make_unique<ChildProcess>(
      arguments_, ChildProcess::Options{.environment = {}, .errorOutput = ChildProcess::ErrorOutput::merge});
  const auto named = [this](const std::string& name) {
    if (socketName_) return name == *socketName_;
    return name.starts_with("wayland-") && !name.ends_with(".lock");
  };
  const auto deadline = SteadyClock::now() + patience_;
  for (;;) {
    if (const auto socket = socketIn(runtime_, named); socket && socketAccepts(*socket)) {
      display_ = socket->string();
      break;
    }
    if (const auto status = process_->wait(std::chrono::milliseconds(0))) {
      throw std::runtime_error(program_ + " ended (exit status " + std::to_string(*status) +
                               ") before it opened its socket:\n" + log());
    }
    if (SteadyClock::now() > deadline) {
      stopGroup();
      throw std::runtime_error(program_ + " opened no socket in time:\n" + log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void HeadlessCompositor::restart() {
  stopGroup();
  start();
}

HeadlessCompositor::~HeadlessCompositor() { stopGroup(); }

void HeadlessCompositor::stopGroup() {
  if (!process_) return;
  const pid_t group = process_->pid();
  if (!process_->wait(std::chrono::milliseconds(0))) {
    ::kill(-group, SIGTERM);
    // The leader is waited for without being reaped: while it is a zombie, its number
    // cannot name another process group.
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    siginfo_t info{};
    while (SteadyClock::now() < deadline) {
      info.si_pid = 0;
      if (::waitid(P_PID, static_cast<id_t>(group), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == group)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whatever of the group lingers (a bar, a bus) goes now.
    ::kill(-group, SIGKILL);
  }
  process_->stop();
}

void HeadlessCompositor::kill() {
  if (process_ && !process_->wait(std::chrono::milliseconds(0))) ::kill(-process_->pid(), SIGKILL);
  if (process_) process_->wait();
}

bool HeadlessCompositor::running() { return process_ && !process_->wait(std::chrono::milliseconds(0)); }

std::optional<std::string> HeadlessCompositor::sessionBusAddress() const {
  if (!sessionBus_) return std::nullopt;
  return sessionBus_->address();
}

std::optional<std::string> HeadlessCompositor::systemBusAddress() const {
  if (!systemBus_) return std::nullopt;
  return systemBus_->address();
}

std::string HeadlessCompositor::log() const { return fileBytes(logFile_); }

std::vector<std::pair<std::string, std::optional<std::string>>> HeadlessCompositor::clientEnvironment(
    std::vector<std::pair<std::string, std::optional<std::string>>> more) const {
  std::vector<std::pair<std::string, std::optional<std::string>>> environment = {
      {"WAYLAND_DISPLAY", display_},
      {"XDG_SESSION_TYPE", "wayland"},
      {"DISPLAY", std::nullopt},
  };
  if (sessionBus_) environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", sessionBus_->address());
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

std::unique_ptr<ChildProcess> HeadlessCompositor::startClient(
    const std::vector<std::string>& arguments,
    std::vector<std::pair<std::string, std::optional<std::string>>> more) const {
  return std::make_unique<ChildProcess>(arguments,
                                        ChildProcess::Options{.environment = clientEnvironment(std::move(more)),
                                                              .errorOutput = ChildProcess::ErrorOutput::merge});
}

ProcessResult HeadlessCompositor::run(const std::vector<std::string>& arguments,
                                      std::vector<std::pair<std::string, std::optional<std::string>>> more) const {
  return runProcess(arguments, clientEnvironment(std::move(more)));
}

std::vector<std::pair<std::string, std::string>> HeadlessSway::programs() {
  return {{"sway", "sway"}, {"swaymsg", "sway"}, {"setpriv", "util-linux"}};
}

// Whether a program accepts connections on the socket at that path.
bool socketAccepts(const std::filesystem::path& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  if (path.size() >= sizeof address.sun_path) {
    ::close(fd);
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

void prepareX11SocketFolder() {
  constexpr const char* kFolder = "/tmp/.X11-unix";
  constexpr mode_t kMode = S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX;
  if (::mkdir(kFolder, kMode) != 0 && errno != EEXIST)
    throw std::runtime_error(std::string("no folder ") + kFolder + ": " + std::strerror(errno));
  struct stat info {};
  if (::stat(kFolder, &info) != 0)
    throw std::runtime_error(std::string("no folder ") + kFolder + ": " + std::strerror(errno));
  // mkdir's mode passed through the umask; a folder made earlier may have any.
  if ((info.st_mode & 07777) != kMode && ::chmod(kFolder, kMode) != 0)
    throw std::runtime_error(std::string(kFolder) +
                             " lacks the sticky bit and cannot be given it: " + std::strerror(errno));
}

HeadlessSway::HeadlessSway(Options options) {
  if (options.xwayland) prepareX11SocketFolder();
  std::string configuration = "output HEADLESS-1 resolution 1280x800\n";
  // Xwayland at once and for sway's whole life: started lazily, sway ends it ten seconds after its
  // last X client leaves and starts a new one at the next, which has forgotten the test's user let
  // in below and refuses it (a slow start of the program is enough for that).
  configuration += options.xwayland ? "xwayland force\n" : "xwayland disable\n";
  // New windows take the focus, as on a desktop, and the pointer moves nothing.
  configuration += "focus_follows_mouse no\nfocus_on_window_activation focus\n";
  if (options.bar) configuration += "bar {\n  position top\n  tray_output *\n}\n";
  configuration += options.configuration;
  HeadlessCompositorOptions compositor;
  compositor.command = {"sway", "-c", "{home}/sway.conf"};
  compositor.environment = {{"WLR_BACKENDS", "headless"},
                            {"WLR_LIBINPUT_NO_DEVICES", "1"},
                            {"WLR_RENDERER", "pixman"},
                            {"WLR_HEADLESS_OUTPUTS", "1"}};
  compositor.homeFiles = {{"sway.conf", configuration}};
  compositor_ = std::make_unique<HeadlessCompositor>(std::move(compositor));

  findCommandSocket();
  if (!options.xwayland) return;

  // sway knows the display it keeps for Xwayland: a program it runs as the compositor's user says
  // which one, and lets the test's user in.
  const std::filesystem::path answer = compositor_->runtimeFolder() / "xdisplay";
  swaymsg({"exec", "xhost +si:localuser:root >/dev/null && printf '%s\\n' \"$DISPLAY\" > " + answer.string() +
                       ".part && mv " + answer.string() + ".part " + answer.string()});
  for (const auto until = SteadyClock::now() + ChildProcess::kPatience * 3;;) {
    const std::string display = fileBytes(answer);
    if (!display.empty() && display.back() == '\n') {
      xDisplay_ = display.substr(0, display.size() - 1);
      break;
    }
    if (!compositor_->running()) throw std::runtime_error("sway ended:\n" + compositor_->log());
    if (SteadyClock::now() > until) throw std::runtime_error("Xwayland did not admit the test:\n" + compositor_->log());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void HeadlessSway::restart() {
  compositor_->restart();
  findCommandSocket();
}

void HeadlessSway::findCommandSocket() {
  // sway opens its command socket once its configuration has run, named by its process: one a
  // killed sway left behind is not this one's.
  const std::string suffix = "." + std::to_string(compositor_->pid()) + ".sock";
  const auto deadline = SteadyClock::now() + ChildProcess::kPatience * 3;
  for (;;) {
    if (const auto socket =
            socketIn(compositor_->runtimeFolder(),
                     [&](const std::string& name) { return name.starts_with("sway-ipc.") && name.ends_with(suffix); });
        socket && socketAccepts(*socket)) {
      commandSocket_ = socket->string();
      return;
    }
    if (!compositor_->running()) throw std::runtime_error("sway ended:\n" + compositor_->log());
    if (SteadyClock::now() > deadline)
      throw std::runtime_error("sway opened no command socket:\n" + compositor_->log());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string HeadlessSway::swaymsg(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"swaymsg", "-s", commandSocket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProcessResult result = runProcess(command);
  if (result.exitStatus != 0)
    throw std::runtime_error("swaymsg failed (" + std::to_string(result.exitStatus) + "): " + result.output);
  return result.output;
}

void HeadlessSway::focus(const std::string& appID) const {
  swaymsg({"[app_id=\"" + exactPattern(appID) + "\"] focus"});
}

std::optional<std::string> HeadlessSway::focusedAppID() const {
  std::optional<std::string> found;
  collectFocused(Json::parse(swaymsg({"-r", "-t", "get_tree"})), found);
  return found;
}

bool HeadlessSway::waitForWindow(const std::string& appID, const std::optional<std::string>& title,
                                 std::chrono::milliseconds patience) const {
  const auto deadline = SteadyClock::now() + patience;
  for (;;) {
    if (hasWindow(Json::parse(swaymsg({"-r", "-t", "get_tree"})), appID, title)) return true;
    if (SteadyClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace lanternmoss::test
