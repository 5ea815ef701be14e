#include "bench/support/BenchDesktops.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "bench/support/PrivateDesktop.hpp"
#include "bench/support/XWindows.hpp"
#include "platform/wayland/SwayIpcFrameReader.hpp"
#include "support/harness/ActivationBurst.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "support/harness/HeadlessGnomeShell.hpp"
#include "support/harness/HeadlessKWin.hpp"

namespace lanternmoss::bench {

namespace {

// What the desktop's own programs (its tray, its compositor) are started with: nothing of a desktop
// started before in the same process, whose display is gone (a tray host would try to reach it).
void forgetDesktopsBefore() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"})
    ::unsetenv(name);
}

}  // namespace

Desktop::Desktop()
    : systemBus_({"dbus-daemon", "--session", "--nofork", "--print-address=1"}),
      systemBusAddress_(systemBus_.lineContaining("unix:")) {
  forgetDesktopsBefore();
}

std::shared_ptr<void> Desktop::activationBurst(const std::vector<xcb_window_t>& windows,
                                               const std::vector<std::string>& classes, std::int64_t count,
                                               double perSecond, std::function<bool()>& finished) {
  (void)classes;
  auto burst = std::make_shared<test::ActivationBurst>(xDisplay(), windows, count, perSecond);
  finished = [raw = burst.get()] { return raw->finished(); };
  return burst;
}

void Desktop::useFoldersAndSystemBus() {
  useFolders(home_.path());
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBusAddress_.c_str(), 1);
  forgetDesktopsBefore();
  ::setenv("LANTERNMOSS_DISABLE_TELEMETRY", "1", 1);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// A title changed from a thread of its own, on a connection of its own.
class RetitlingThread {
 public:
  RetitlingThread(double perSecond, std::function<void(const std::string&)> retitle)
      : thread_([this, perSecond, retitle = std::move(retitle)] {
          const auto start = SteadyClock::now();
          const std::chrono::duration<double> period(1.0 / perSecond);
          for (long i = 1; !stopping_; ++i) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<SteadyClock::duration>(period * i));
            retitle("Draft " + std::to_string(i) + " - Editor");
          }
        }) {}
  RetitlingThread(const RetitlingThread&) = delete;
  RetitlingThread& operator=(const RetitlingThread&) = delete;
  ~RetitlingThread() {
    stopping_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// An X window of another application in front, retitled on a connection of its own.
std::shared_ptr<void> retitledXWindow(const std::string& display, double perSecond) {
  struct Retitled {
    explicit Retitled(const std::string& display, double perSecond)
        : windows(display), window(windows.open("editor", "Editor", "Draft 0 - Editor", 4242)) {
      windows.activate(window);
      retitler = std::make_unique<RetitlingThread>(
          perSecond, [this](const std::string& title) { windows.retitle(window, title); });
    }
    XWindows windows;
    xcb_window_t window;
    std::unique_ptr<RetitlingThread> retitler;
  };
  return std::make_shared<Retitled>(display, perSecond);
}

// Xvfb with openbox and a trayer tray.
class X11Desktop final : public WindowedDesktop {
 public:
  X11Desktop() : tray_(startTray(desktop_)), windows_(desktop_.display) {
    useFoldersAndSystemBus();
    ::setenv("DISPLAY", desktop_.display.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", desktop_.sessionAddress.c_str(), 1);
  }

  std::string xDisplay() const override { return desktop_.display; }
  void userInput() override {
    HelperProcess move({"xdotool", "mousemove_relative", "--", "1", "1", "mousemove_relative", "--", "-1", "-1"},
                       {"DISPLAY=" + desktop_.display});
    move.outputToEnd();
  }
  void hideWindow(pid_t program) override {
    for (const xcb_window_t window : windows_.windowsOf(static_cast<std::uint32_t>(program))) windows_.minimise(window);
  }
  void showWindow(pid_t program) override {
    for (const xcb_window_t window : windows_.windowsOf(static_cast<std::uint32_t>(program))) windows_.activate(window);
  }
  void cover() override {
    cover_ = windows_.open("cover", "Cover", "Cover", 4343, 1280, 800);
    windows_.activate(cover_);
  }
  void uncover() override { windows_.close(cover_); }
  std::shared_ptr<void> retitlingWindow(double perSecond) override {
    return retitledXWindow(desktop_.display, perSecond);
  }

 private:
  BenchDesktop desktop_;
  std::unique_ptr<HelperProcess> tray_;
  XWindows windows_;
  xcb_window_t cover_ = XCB_WINDOW_NONE;
};

// Focus commands to sway over its IPC socket, framed as the program frames its requests,
// `perSecond` a second from a thread of its own: sway 1.7 does not act on a
// pager's activation requests from Xwayland, so a burst there is what a script of swaymsg makes.
class SwayFocusBurst {
 public:
  SwayFocusBurst(const std::string& socketPath, std::vector<std::string> commands, std::int64_t count, double perSecond)
      : commands_(std::move(commands)) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_ < 0 || socketPath.size() >= sizeof address.sun_path)
      throw std::runtime_error("cannot reach sway's command socket");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot reach sway's command socket");
    thread_ = std::thread([this, count, perSecond] {
      const auto start = SteadyClock::now();
      const std::chrono::duration<double> period(1.0 / perSecond);
      for (std::int64_t i = 0; i < count && !stopping_; ++i) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<SteadyClock::duration>(period * i));
        run(commands_[static_cast<std::size_t>(i) % commands_.size()]);
      }
      finished_ = true;
    });
  }
  SwayFocusBurst(const SwayFocusBurst&) = delete;
  SwayFocusBurst& operator=(const SwayFocusBurst&) = delete;
  ~SwayFocusBurst() {
    stopping_ = true;
    thread_.join();
    ::close(socket_);
  }

  bool finished() const { return finished_; }

 private:
  // Sends one command and reads sway's answer.
  void run(const std::string& command) {
    const std::string message = swayIpcFrame(SwayIpcType::runCommand, command);
    if (::write(socket_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return;
    SwayIpcFrameReader reader;
    char buffer[4096];
    while (!reader.next()) {
      const ssize_t count = ::recv(socket_, buffer, sizeof buffer, 0);
      if (count <= 0 || !reader.append(std::string_view(buffer, static_cast<std::size_t>(count)))) return;
    }
  }

  std::vector<std::string> commands_;
  int socket_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// Headless sway with its bar's tray and Xwayland; the program draws on Xwayland, as on a user's
// sway, and its sources speak to sway itself.
class SwayDesktop final : public WindowedDesktop {
 public:
  SwayDesktop() : sway_({.configuration = "", .bar = true, .xwayland = true}), windows_(*sway_.xDisplay()) {
    useFoldersAndSystemBus();
    ::setenv("DISPLAY", sway_.xDisplay()->c_str(), 1);
    ::setenv("WAYLAND_DISPLAY", sway_.waylandDisplay().c_str(), 1);
    ::setenv("SWAYSOCK", sway_.commandSocket().c_str(), 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sway_.compositor().sessionBusAddress()->c_str(), 1);
  }

  static std::optional<std::string> missing() {
    auto programs = test::HeadlessSway::programs();
    programs.insert(programs.end(), {{"Xwayland", "xwayland"}, {"xhost", "x11-xserver-utils"}, {"wtype", "wtype"}});
    return test::missingPrograms(programs);
  }

  std::string xDisplay() const override { return *sway_.xDisplay(); }
  void userInput() override { sway_.compositor().run({"wtype", "-k", "Shift_L"}); }
  // sway has no minimising: the window goes to a workspace not shown.
  void hideWindow(pid_t program) override { onWindowOf(program, "move container to workspace 9"); }
  void showWindow(pid_t program) override {
    onWindowOf(program, "move container to workspace 1");
    sway_.swaymsg({"workspace", "1"});
  }
  void cover() override {
    cover_ = windows_.open("cover", "Cover", "Cover", 4343);
    sway_.waitForWindow("Cover");
    sway_.swaymsg({"[class=\"^Cover$\"] fullscreen enable"});
  }
  void uncover() override { windows_.close(cover_); }
  std::shared_ptr<void> retitlingWindow(double perSecond) override {
    return retitledXWindow(*sway_.xDisplay(), perSecond);
  }

  std::shared_ptr<void> activationBurst(const std::vector<xcb_window_t>&, const std::vector<std::string>& classes,
                                        std::int64_t count, double perSecond,
                                        std::function<bool()>& finished) override {
    std::vector<std::string> commands;
    for (const std::string& className : classes) {
      sway_.waitForWindow(className);
      commands.push_back("[class=\"^" + className + "$\"] focus");
    }
    auto burst = std::make_shared<SwayFocusBurst>(sway_.commandSocket(), commands, count, perSecond);
    finished = [raw = burst.get()] { return raw->finished(); };
    return burst;
  }

 private:
  void onWindowOf(pid_t program, const std::string& command) {
    sway_.swaymsg({"[pid=" + std::to_string(program) + "] " + command});
  }

  test::HeadlessSway sway_;
  XWindows windows_;
  xcb_window_t cover_ = XCB_WINDOW_NONE;
};

// Headless KWin with Xwayland, as in a Plasma session on Wayland: the program draws on
// Xwayland and learns the active window from its script in KWin.
class KWinDesktop final : public Desktop {
 public:
  KWinDesktop() : kwin_({.xwayland = true, .fakeInput = false}) {
    useFoldersAndSystemBus();
    ::setenv("XDG_RUNTIME_DIR", kwin_.programRuntimeFolder().c_str(), 1);
    ::setenv("DISPLAY", kwin_.xDisplay().c_str(), 1);
    ::setenv("WAYLAND_DISPLAY", kwin_.waylandDisplay().c_str(), 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kwin_.sessionBusAddress().c_str(), 1);
  }

  static std::optional<std::string> missing() {
    return test::missingPrograms(test::HeadlessKWin::programs({.xwayland = true, .fakeInput = false}));
  }

  std::string xDisplay() const override { return kwin_.xDisplay(); }
  std::shared_ptr<void> retitlingWindow(double perSecond) override {
    return retitledXWindow(kwin_.xDisplay(), perSecond);
  }

 private:
  test::HeadlessKWin kwin_;
};

// Headless GNOME Shell with the program's extension, on Wayland without Xwayland: the program
// draws on Wayland and learns the active window from the extension.
class GnomeDesktop final : public Desktop {
 public:
  GnomeDesktop() : shell_({.extension = true}) {
    useFoldersAndSystemBus();
    ::setenv("WAYLAND_DISPLAY", shell_.compositor().waylandDisplay().c_str(), 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", shell_.sessionBusAddress().c_str(), 1);
  }

  static std::optional<std::string> missing() {
    auto programs = test::HeadlessGnomeShell::programs();
    programs.emplace_back("foot", "foot");
    return test::missingPrograms(programs);
  }

  std::string xDisplay() const override { return {}; }
  std::shared_ptr<void> retitlingWindow(double perSecond) override {
    struct Retitled {
      Retitled(const test::HeadlessCompositor& compositor, double perSecond)
          : terminal(compositor, pipes.path(), "code", "Draft 0 - Editor"),
            retitler(perSecond, [this](const std::string& title) { terminal.retitle(title); }) {}
      test::TemporaryFolder pipes;
      test::WaylandTerminal terminal;
      RetitlingThread retitler;
    };
    auto retitled = std::make_shared<Retitled>(shell_.compositor(), perSecond);
    shell_.waitForFocusedTitle("Draft 0 - Editor");
    return retitled;
  }

 private:
  test::HeadlessGnomeShell shell_;
};

template <class Made>
std::unique_ptr<Made> started(const std::string& name) {
  if (const std::optional<std::string> missing = missingForDesktop(name)) throw std::runtime_error(*missing);
  return std::make_unique<Made>();
}

}  // namespace

std::optional<std::string> missingForDesktop(const std::string& name) {
  if (name == "x11") return std::nullopt;
  if (name == "sway") return SwayDesktop::missing();
  if (name == "kwin") return KWinDesktop::missing();
  if (name == "gnome") return GnomeDesktop::missing();
  throw std::runtime_error("no desktop is called " + name);
}

std::unique_ptr<Desktop> startDesktop(const std::string& name) {
  if (name == "kwin") return started<KWinDesktop>(name);
  if (name == "gnome") return started<GnomeDesktop>(name);
  return startWindowedDesktop(name);
}

std::unique_ptr<WindowedDesktop> startWindowedDesktop(const std::string& name) {
  if (name == "x11") return started<X11Desktop>(name);
  if (name == "sway") return started<SwayDesktop>(name);
  throw std::runtime_error("the benchmark cannot act on the program's window under " + name);
}

}  // namespace lanternmoss::bench
