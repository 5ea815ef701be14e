#pragma once

// Wayland compositors of the test's own, headless: started as an unprivileged user with a
// private runtime folder, home and buses, reached by the test's programs (which run as root)
// through the socket's path, and stopped by process id when the object goes, also when the
// test fails.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/harness/ChildProcess.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

// The user a compositor runs as: the compositors refuse to run as root (sway) or want an
// ordinary user's session, and the tests run as root. The machine's "nobody" is one no
// real person uses, so the test's compositor shares it with no one's files.
struct TestUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;

  // Throws std::runtime_error when the machine has no such user.
  static TestUser unprivileged();
};

// The programs (searched on PATH) that are missing, each with the Debian package that brings
// it, as a test's reason to skip: "sway (package sway)". Empty when all are there.
std::optional<std::string> missingPrograms(const std::vector<std::pair<std::string, std::string>>& programAndPackage);

// The folder of the X servers' sockets, as an Xwayland started by a compositor of the test
// user needs it: world-writable with the sticky bit. A compositor that made it first made it
// with its own user's mode, and KWin then refuses to start Xwayland at all. Throws
// std::runtime_error when it cannot be made so.
void prepareX11SocketFolder();

// Whether a program accepts connections on the Unix socket at that path.
bool socketAccepts(const std::filesystem::path& socketPath);

struct HeadlessCompositorOptions {
  // The compositor's program and arguments, run as the test user, for example
  // {"sway", "-c", <config>} or {"dbus-run-session", "--", "gnome-shell", "--headless", ...}.
  // "{home}" and "{runtime}" in an argument become the user's folders.
  std::vector<std::string> command;
  // Its environment, on top of a clean one that holds only PATH, HOME, USER, LOGNAME,
  // XDG_RUNTIME_DIR, the XDG folders of the private home and the buses below. A value may
  // hold "{home}" and "{runtime}" as well.
  std::vector<std::pair<std::string, std::string>> environment;
  // A private session bus, shared by the compositor's programs (a bar with a tray) and the
  // test's; off for a compositor that brings its own (dbus-run-session).
  bool sessionBus = true;
  // A private bus in the system bus's place (DBUS_SYSTEM_BUS_ADDRESS), for a compositor
  // that will not start without one; the test can own names on it (a login manager).
  bool systemBus = false;
  // The socket the compositor makes in its runtime folder; none: the first "wayland-N".
  std::optional<std::string> socketName;
  // Programs copied into "{home}/bin/" before the compositor starts, for the command to name
  // there: a plain copy carries no file capability, which a program such as kwin_wayland holds
  // and these machines' bounding set lacks, so that the original cannot be executed at all.
  std::vector<std::filesystem::path> copiedPrograms;
  // Files the compositor reads, written into its home (a path relative to the home, the
  // bytes) before it starts, readable by the test user.
  std::vector<std::pair<std::string, std::string>> homeFiles;
  // How long the compositor may take to open its socket before the test gives up: a bound
  // for failures, not a timing.
  std::chrono::milliseconds patience{60'000};
};

// A compositor started as the test user: "sh -c" sends its output to a log file in the
// test's folder, "env -i" gives it a clean environment, "setsid" a process group of its
// own (its helpers, a bar or a bus, go with it) and "setpriv" the user, keeping the signal
// that ends it with the test. Each of them replaces itself with the next, so the process
// started is the compositor itself. Returns once the compositor's socket accepts
// connections; throws std::runtime_error, with the compositor's log, when it ends before
// or the time runs out.
class HeadlessCompositor {
 public:
  explicit HeadlessCompositor(HeadlessCompositorOptions options);
  HeadlessCompositor(const HeadlessCompositor&) = delete;
  HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;
  // Ends the compositor's process group (SIGTERM, then SIGKILL if it lingers) and reaps it.
  ~HeadlessCompositor();

  const TestUser& user() const { return user_; }
  pid_t pid() const { return process_->pid(); }
  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& runtimeFolder() const { return runtime_; }
  // The socket's path, as WAYLAND_DISPLAY for a client of any user.
  const std::string& waylandDisplay() const { return display_; }
  std::optional<std::string> sessionBusAddress() const;
  std::optional<std::string> systemBusAddress() const;
  // What the compositor has written to its standard output and error so far.
  std::string log() const;
  // Whether it still runs.
  bool running();

  // The environment of a client that runs as the test's own user: this compositor's socket
  // and session bus, no X display, and the given variables on top.
  std::vector<std::pair<std::string, std::optional<std::string>>> clientEnvironment(
      std::vector<std::pair<std::string, std::optional<std::string>>> more = {}) const;
  // A client kept running beside the test (a terminal, a window), with its output merged.
  std::unique_ptr<ChildProcess> startClient(
      const std::vector<std::string>& arguments,
      std::vector<std::pair<std::string, std::optional<std::string>>> more = {}) const;
  // A client run to completion.
  ProcessResult run(const std::vector<std::string>& arguments,
                    std::vector<std::pair<std::string, std::optional<std::string>>> more = {}) const;

  // Ends the compositor at once, as a crash would; the destructor then has nothing to do.
  void kill();
  // Starts it again (after kill(), or ending it as the destructor does) with the same home,
  // runtime folder, buses and socket name, as a user who logs in again or a compositor that
  // is restarted: returns once its socket accepts connections again.
  void restart();

 private:
  void start();
  void stopGroup();

  TestUser user_;
  TemporaryFolder folder_;
  std::filesystem::path home_;
  std::filesystem::path runtime_;
  std::filesystem::path logFile_;
  std::unique_ptr<PrivateDBus> sessionBus_;
  std::unique_ptr<PrivateDBus> systemBus_;
  std::vector<std::string> arguments_;
  std::string program_;
  std::optional<std::string> socketName_;
  std::chrono::milliseconds patience_{0};
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};

// sway on the headless backend with the pixman renderer and no input devices, one output of
// 1280x800, no Xwayland unless asked for, and a configuration of the test's own.
class HeadlessSway {
 public:
  struct Options {
    // Lines added to the configuration.
    std::string configuration;
    // A bar with a tray (swaybar, which also keeps the tray's StatusNotifierWatcher).
    bool bar = false;
    // Xwayland for X clients; the compositor starts it on the first X client.
    bool xwayland = false;
  };

  // The programs a test of sway needs, for missingPrograms().
  static std::vector<std::pair<std::string, std::string>> programs();

  explicit HeadlessSway(Options options);
  HeadlessSway() : HeadlessSway(Options{}) {}

  HeadlessCompositor& compositor() { return *compositor_; }
  const HeadlessCompositor& compositor() const { return *compositor_; }
  // Starts sway again (after compositor().kill()) and finds its new command socket; without
  // Xwayland.
  void restart();
  const std::string& waylandDisplay() const { return compositor_->waylandDisplay(); }
  // The path of sway's command socket, as SWAYSOCK.
  const std::string& commandSocket() const { return commandSocket_; }
  // With Xwayland: its display, as DISPLAY, open to the test's own user too (the compositor's
  // Xwayland admits only the user it runs as).
  const std::optional<std::string>& xDisplay() const { return xDisplay_; }

  // swaymsg with the arguments, against this sway; throws std::runtime_error with its output
  // when it fails.
  std::string swaymsg(const std::vector<std::string>& arguments) const;
  // Focuses the first window whose app_id is the one given.
  void focus(const std::string& appID) const;
  // The app_id of the focused window, from sway's own tree; none when nothing has the focus.
  std::optional<std::string> focusedAppID() const;
  // Waits until sway's tree shows a window with that app_id, or X class under Xwayland (and
  // that title, when given).
  bool waitForWindow(const std::string& appID, const std::optional<std::string>& title = std::nullopt,
                     std::chrono::milliseconds patience = ChildProcess::kPatience) const;

 private:
  void findCommandSocket();

  std::unique_ptr<HeadlessCompositor> compositor_;
  std::string commandSocket_;
  std::optional<std::string> xDisplay_;
};

}  // namespace lanternmoss::test
