#pragma once

// A GNOME Shell of the test's own: headless, on a virtual monitor, as a Wayland compositor
// without Xwayland, with Lanternmoss's Shell extension installed and enabled (or not), and a
// keyboard the test types on through Mutter's remote-desktop service.

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/harness/HeadlessCompositor.hpp"

namespace lanternmoss::test {

// A Wayland terminal (foot) with its own app_id and title, run as the test's user beside the
// Shell; the test changes its title by writing a line to the terminal's pipe.
class WaylandTerminal {
 public:
  // The pipe goes into `folder`.
  WaylandTerminal(const HeadlessCompositor& compositor, const std::filesystem::path& folder, const std::string& appID,
                  const std::string& title);

  void retitle(const std::string& title) const;
  pid_t pid() const { return process_->pid(); }

 private:
  std::filesystem::path pipe_;
  std::unique_ptr<ChildProcess> process_;
};

class HeadlessGnomeShell {
 public:
  struct Options {
    // Lanternmoss's extension installed (in the form this Shell loads) and enabled in the
    // settings before the Shell starts; false leaves the Shell without it, installed or not.
    bool extension = true;
  };

  // The programs a test of GNOME Shell needs, for missingPrograms().
  static std::vector<std::pair<std::string, std::string>> programs();

  // Returns once the Shell owns its name on its session bus, has shown the overview it starts
  // in and closed it again (so that new windows take the focus) and, with the extension, the
  // extension answers, with this object's own connection among its subscribers; throws
  // std::runtime_error with the Shell's log otherwise.
  explicit HeadlessGnomeShell(Options options);
  HeadlessGnomeShell() : HeadlessGnomeShell(Options{}) {}
  HeadlessGnomeShell(const HeadlessGnomeShell&) = delete;
  HeadlessGnomeShell& operator=(const HeadlessGnomeShell&) = delete;
  ~HeadlessGnomeShell();

  HeadlessCompositor& compositor() { return *compositor_; }
  const HeadlessCompositor& compositor() const { return *compositor_; }
  std::string sessionBusAddress() const { return *compositor_->sessionBusAddress(); }

  // Ends the Shell and starts it again with the same home, settings and buses, as a user who
  // logs out and in again; returns as the constructor does, waiting for the extension's answer
  // when told to.
  void restart(bool extensionAnswers);
  // Writes the extension's files into the home as `make install` does for a user, while the
  // Shell runs.
  void installExtension();
  // gnome-extensions with the arguments, against this Shell, run to completion.
  ProcessResult extensionsTool(const std::vector<std::string>& arguments) const;

  // Presses the keys (X keysyms) in order and releases them in reverse, as one chord.
  void press(const std::vector<std::uint32_t>& keysyms);
  // Alt+Tab: the window focused before the present one comes to the front.
  void switchWindows();

  // The title of the focused window as the extension reports it; empty when none has the
  // focus. Waits up to a minute for that title.
  std::string focusedTitle();
  bool waitForFocusedTitle(const std::string& title);

 private:
  QDBusConnection& bus();
  void waitUntilStarted(bool extensionAnswers);
  void subscribe();

  std::unique_ptr<HeadlessCompositor> compositor_;
  QString connectionName_;
  std::unique_ptr<QDBusConnection> bus_;
  QString remoteSession_;
};

// Keysyms of the keys the tests press.
inline constexpr std::uint32_t kKeyEscape = 0xff1b;
inline constexpr std::uint32_t kKeyTab = 0xff09;
inline constexpr std::uint32_t kKeyAltLeft = 0xffe9;
inline constexpr std::uint32_t kKeyShiftLeft = 0xffe1;

}  // namespace lanternmoss::test
