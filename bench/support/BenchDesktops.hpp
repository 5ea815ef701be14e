#pragma once

// The four desktops a benchmark runs the real program on, each of the benchmark's own and stopped
// by its processes' ids when it goes: X11 (Xvfb with openbox and a trayer tray), sway (headless,
// with its bar's tray and Xwayland), KWin (headless, with Xwayland) and GNOME Shell (headless,
// with the program's extension). Each sets this process's environment as the desktop shows it to
// the program (its display, buses and the user's folders), which a program started afterwards
// inherits; nothing of the machine's own desktop stays in it.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/HelperProcess.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::bench {

// What every desktop does for a benchmark: windows of another application in front.
class Desktop {
 public:
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  virtual ~Desktop() = default;

  // The X display where the benchmark's windows go; empty where it has none.
  virtual std::string xDisplay() const = 0;
  // A window of another application in front whose title changes, `perSecond` times a
  // second, for as long as the returned object lives.
  virtual std::shared_ptr<void> retitlingWindow(double perSecond) = 0;
  // `count` activations, `perSecond` a second, of the X windows in turn (their classes given
  // too), as this desktop takes them: a pager's requests to the window manager
  // (_NET_ACTIVE_WINDOW), which KWin and openbox follow. Over once `finished` says so.
  virtual std::shared_ptr<void> activationBurst(const std::vector<xcb_window_t>& windows,
                                                const std::vector<std::string>& classes, std::int64_t count,
                                                double perSecond, std::function<bool()>& finished);

 protected:
  Desktop();
  // The user's folders of the program, a system bus of its own, and nothing of the machine's
  // desktop in the environment.
  void useFoldersAndSystemBus();

 private:
  test::TemporaryFolder home_;
  HelperProcess systemBus_;
  std::string systemBusAddress_;
};

// A desktop on which the benchmark also acts as the user and the window manager do on the
// program's own window (X11 and sway).
class WindowedDesktop : public Desktop {
 public:
  // A key or a move of the pointer: the desktop's idle time starts again.
  virtual void userInput() = 0;
  // The program's window where it cannot be seen without being closed (minimised, or on
  // another workspace where the desktop has no minimising), and back.
  virtual void hideWindow(pid_t program) = 0;
  virtual void showWindow(pid_t program) = 0;
  // Another window over the whole screen, in front of the program's, and away again.
  virtual void cover() = 0;
  virtual void uncover() = 0;
};

// What this machine lacks to start the named desktop ("x11", "sway", "kwin" or "gnome"), or
// nothing.
std::optional<std::string> missingForDesktop(const std::string& name);
// The named desktop, started; throws std::runtime_error for an unknown name or one that fails to
// start.
std::unique_ptr<Desktop> startDesktop(const std::string& name);
// The named desktop where the benchmark acts on the program's window ("x11" or "sway").
std::unique_ptr<WindowedDesktop> startWindowedDesktop(const std::string& name);

}  // namespace lanternmoss::bench
