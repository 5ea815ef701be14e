#include "support/harness/HeadlessKWin.hpp"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "model/Json.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/Process.hpp"

namespace lanternmoss::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kSocketName = "kwin-test";

// Waits until the condition holds; false when the time runs out first.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
  const auto deadline = SteadyClock::now() + patience;
  for (;;) {
    if (done()) return true;
    if (SteadyClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The X display (":N") whose listening socket a process holds; empty while it holds none. KWin
// makes the socket itself and starts Xwayland on it: Plasma 5 at once, Plasma 6 only when the
// first X client connects.
std::string listeningXDisplay(pid_t process) {
  // The sockets' inodes and their paths (an abstract one with "@" before it).
  std::map<std::string, std::string> displays;
  std::istringstream table(fileBytes("/proc/net/unix"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::vector<std::string> field(std::istream_iterator<std::string>(fields), {});
    if (field.size() < 8) continue;
    const std::string& path = field[7];
    const std::size_t at = path.find("/tmp/.X11-unix/X");
    if (at != std::string::npos && at <= 1) displays[field[6]] = ":" + path.substr(at + 16);
  }
  const std::filesystem::path descriptors = "/proc/" + std::to_string(process) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!target.starts_with("socket:[")) continue;
    if (const auto found = displays.find(target.substr(8, target.size() - 9)); found != displays.end())
      return found->second;
  }
  return "";
}

std::string currentUserName() {
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr) throw std::runtime_error("the test's own user has no name");
  return entry->pw_name;
}

std::filesystem::path onPath(const std::string& program) {
  const ProcessResult found = runProcess({"sh", "-c", "command -v \"$0\"", program});
  std::string path = found.output.substr(0, found.output.find('\n'));
  if (found.exitStatus != 0 || path.empty()) throw std::runtime_error(program + " is not installed");
  return path;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> HeadlessKWin::programs(Options options) {
  std::vector<std::pair<std::string, std::string>> programs = {
      {"kwin_wayland", "kwin-wayland"}, {"setpriv", "util-linux"}, {"dbus-send", "dbus-bin"}};
  if (options.xwayland) programs.insert(programs.end(), {{"Xwayland", "xwayland"}, {"xhost", "x11-xserver-utils"}});
  return programs;
}

HeadlessKWin::HeadlessKWin(Options options) {
  // KWin's user passes through the folder and reads and runs what is in it; only the test
  // writes there.
  std::filesystem::permissions(shared_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  programRuntime_ = shared_.path() / "program-runtime";
  std::filesystem::create_directories(programRuntime_ / "lanternmoss-kwin");
  std::filesystem::permissions(programRuntime_,
                               std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  std::filesystem::permissions(programRuntime_ / "lanternmoss-kwin", std::filesystem::perms::owner_all |
                                                                         std::filesystem::perms::others_read |
                                                                         std::filesystem::perms::others_exec);
  HeadlessCompositorOptions compositor;
  if (options.fakeInput) {
    fakeInput_ = shared_.path() / "lm_kwin_fake_input";
    std::filesystem::copy_file(siblingProgram("lm_kwin_fake_input"), fakeInput_);
    // KWin offers its fake input protocol to a program a desktop file names with it. KDE's
    // Frameworks 6 find an application's desktop file only through an applications menu, which a
    // desktop's packages install and a machine without one lacks: the home has the plainest.
    compositor.homeFiles = {{".local/share/applications/lm-kwin-fake-input.desktop",
                             "[Desktop Entry]\nType=Application\nName=Input of the Lanternmoss tests\nNoDisplay=true\n"
                             "Exec=" +
                                 fakeInput_.string() + "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"},
                            {".config/menus/applications.menu",
                             "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                             "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n"}};
  }
  // The installed program carries a file capability that this machine's bounding set may lack,
  // and then cannot be run at all; a plain copy runs without it (KWin does not need it).
  compositor.copiedPrograms = {onPath("kwin_wayland")};
  compositor.command = {"{home}/bin/kwin_wayland", "--virtual", "--no-lockscreen", "--socket", kSocketName};
  compositor.socketName = kSocketName;
  // Painted by the processor: no GL is needed, and the machine's cores stay free.
  compositor.environment = {{"KWIN_COMPOSE", "Q"}};
  if (options.xwayland) {
    prepareX11SocketFolder();
    compositor.command.push_back("--xwayland");
  }
  compositor_ = std::make_unique<HeadlessCompositor>(std::move(compositor));

  // The socket opens before KWin has its name on the bus.
  const std::string address = sessionBusAddress();
  const bool named = waitUntil(
      [&] {
        const ProcessResult owner =
            runProcess({"dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.kde.KWin"});
        return owner.output.find("boolean true") != std::string::npos || !compositor_->running();
      },
      ChildProcess::kPatience * 3);
  if (!named || !compositor_->running())
    throw std::runtime_error("KWin did not take its name on the session bus:\n" + compositor_->log());

  if (!options.xwayland) return;
  // KWin picks a free X display; the first connection starts Xwayland on it where it has not yet.
  if (!waitUntil(
          [&] { return !(xDisplay_ = listeningXDisplay(compositor_->pid())).empty() || !compositor_->running(); },
          ChildProcess::kPatience * 3) ||
      !compositor_->running())
    throw std::runtime_error("KWin listens on no X display:\n" + compositor_->log());
  const std::filesystem::path xSocket = "/tmp/.X11-unix/X" + xDisplay_.substr(1);
  if (!waitUntil([&] { return socketAccepts(xSocket); }, ChildProcess::kPatience * 3))
    throw std::runtime_error("Xwayland takes no clients on " + xDisplay_ + ":\n" + compositor_->log());
  // Xwayland takes clients of KWin's user only; the test's programs run as the test's own.
  const TestUser& user = compositor_->user();
  const ProcessResult allowed =
      runProcess({"setpriv", "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                  "--init-groups", "env", "DISPLAY=" + xDisplay_, "xhost", "+si:localuser:" + currentUserName()});
  if (allowed.exitStatus != 0) throw std::runtime_error("xhost did not let the test in: " + allowed.output);
}

std::string HeadlessKWin::scripting(const std::vector<std::string>& methodAndArguments) const {
  std::vector<std::string> command = {"dbus-send",     "--bus=" + sessionBusAddress(),
                                      "--print-reply", "--dest=org.kde.KWin",
                                      "/Scripting",    "org.kde.kwin.Scripting." + methodAndArguments.front()};
  command.insert(command.end(), methodAndArguments.begin() + 1, methodAndArguments.end());
  const ProcessResult result = runProcess(command);
  if (result.exitStatus != 0)
    throw std::runtime_error("KWin's scripting service did not answer " + methodAndArguments.front() + ": " +
                             result.output);
  return result.output;
}

void HeadlessKWin::runScript(const std::string& script) {
  const std::string name = "lm-test-script-" + std::to_string(++scriptsRun_);
  // KWin prints what a script prints to its log: the last line says the script has run.
  const std::string done = "lm-test-script " + std::to_string(scriptsRun_) + " done";
  const std::filesystem::path file = shared_.path() / (name + ".js");
  writeFileBytes(file, script + "\nprint(" + Json(done).dump() + ");\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  const std::string loaded = scripting({"loadScript", "string:" + file.string(), "string:" + name});
  if (loaded.find("int32 -1") != std::string::npos) throw std::runtime_error("KWin did not load " + name);
  scripting({"start"});
  if (!waitUntil([&] { return compositor_->log().find(done) != std::string::npos; }, ChildProcess::kPatience))
    throw std::runtime_error("KWin did not run " + name + ":\n" + compositor_->log());
  scripting({"unloadScript", "string:" + name});
}

void HeadlessKWin::focus(const std::string& appID) {
  // Plasma 6 lists windows where Plasma 5 listed clients.
  runScript(
      "(function () {\n"
      "  var wanted = " +
      Json(appID).dump() +
      ";\n"
      "  var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
      "  for (var i = 0; i < windows.length; ++i) {\n"
      "    if (String(windows[i].resourceClass) !== wanted) continue;\n"
      "    if (workspace.windowList) workspace.activeWindow = windows[i]; else workspace.activeClient = windows[i];\n"
      "    return;\n"
      "  }\n"
      "  print('lm-test-script: no window of ' + wanted);\n"
      "})();");
}

bool HeadlessKWin::isScriptLoaded(const std::string& pluginName) const {
  return scripting({"isScriptLoaded", "string:" + pluginName}).find("boolean true") != std::string::npos;
}

void HeadlessKWin::touchPointer() const { fakeInput({}); }

void HeadlessKWin::typeKey() const { fakeInput({"key"}); }

void HeadlessKWin::fakeInput(const std::vector<std::string>& arguments) const {
  if (fakeInput_.empty()) throw std::runtime_error("this KWin was started without its fake input");
  const TestUser& user = compositor_->user();
  std::vector<std::string> command = {"setpriv",
                                      "--reuid=" + std::to_string(user.uid),
                                      "--regid=" + std::to_string(user.gid),
                                      "--init-groups",
                                      "env",
                                      "WAYLAND_DISPLAY=" + waylandDisplay(),
                                      "XDG_RUNTIME_DIR=" + compositor_->runtimeFolder().string(),
                                      fakeInput_.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProcessResult result = runProcess(command);
  if (result.exitStatus != 0) throw std::runtime_error("KWin took no fake input: " + result.output);
}

}  // namespace lanternmoss::test
