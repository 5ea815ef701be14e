#pragma once

// The desktop of the benchmarks that run on one: Xvfb on a free display, openbox, and two
// private dbus-daemons in the session and system buses' places, each stopped by its process
// id at the end; and windows opened on it from connections of the benchmark's own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace lanternmoss::bench {

// A helper program of the benchmark, its standard output read line by line, killed by its
// process id when it goes.
class Helper {
 public:
  explicit Helper(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment = {}) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    output_ = ends[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::close(output_);
  }

  pid_t pid() const { return pid_; }

  // The next line containing the text; throws after 20 seconds without one.
  std::string lineContaining(const std::string& text) {
    for (;;) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.find(text) != std::string::npos) return line;
      }
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 20'000) <= 0) throw std::runtime_error("no line with " + text);
      char buffer[512];
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count <= 0) throw std::runtime_error("output ended before " + text);
      pending_.append(buffer, static_cast<std::size_t>(count));
    }
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

struct TemporaryHome {
  TemporaryHome() {
    char folder[] = "/tmp/lanternmoss-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = folder;
  }
  ~TemporaryHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

struct BenchDesktop {
  BenchDesktop()
      : xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}),
        display(":" + xvfb.lineContaining("")),
        openbox({"openbox", "--sm-disable", "--startup", "echo openbox-ready"},
                {"DISPLAY=" + display, "HOME=" + home.path, "XDG_CONFIG_HOME=" + home.path,
                 "XDG_CACHE_HOME=" + home.path, "XDG_DATA_HOME=" + home.path}),
        sessionBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}),
        systemBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}) {
    openbox.lineContaining("openbox-ready");
    sessionAddress = sessionBus.lineContaining("unix:");
    systemAddress = systemBus.lineContaining("unix:");
  }

  Helper xvfb;
  std::string display;
  const TemporaryHome home;  // openbox reads and writes nothing of the user's
  Helper openbox;
  Helper sessionBus;
  Helper systemBus;
  std::string sessionAddress;
  std::string systemAddress;
};

// A window of an application, mapped, from a connection of this process that stays open for
// the process's life, so the window stays. A `processID` is named as its process (as
// _NET_WM_PID), so that it is not taken for a window of this process. Returns its id.
inline xcb_window_t openWindow(const std::string& display, const std::string& instance, const std::string& className,
                               const std::string& title, std::uint32_t processID = 0) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c) != 0) throw std::runtime_error("cannot open the display");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 640, 480, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const std::string wmClass = instance + '\0' + className + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(title.size()), title.data());
  const char pidName[] = "_NET_WM_PID";
  xcb_intern_atom_reply_t* pidAtom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof pidName - 1, pidName), nullptr);
  if (pidAtom != nullptr && processID != 0)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &processID);
  std::free(pidAtom);
  xcb_map_window(c, window);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return window;
}

inline void runLoopFor(double seconds) {
  QTimer::singleShot(static_cast<int>(seconds * 1000), QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
}

}  // namespace lanternmoss::bench
