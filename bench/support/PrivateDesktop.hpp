#pragma once

// The desktop of the benchmarks that run on one: Xvfb on a free display, openbox, and two
// private dbus-daemons in the session and system buses' places, each stopped by its process
// id at the end; a tray when asked for; and windows opened on it from connections of the
// benchmark's own.

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/HelperProcess.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::bench {

struct BenchDesktop {
  BenchDesktop()
      : xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}),
        display(":" + xvfb.lineContaining("")),
        openbox({"openbox", "--sm-disable", "--startup", "echo openbox-ready"},
                {"DISPLAY=" + display, "HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + home.path().string(),
                 "XDG_CACHE_HOME=" + home.path().string(), "XDG_DATA_HOME=" + home.path().string()}),
        sessionBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}),
        systemBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}) {
    openbox.lineContaining("openbox-ready");
    sessionAddress = sessionBus.lineContaining("unix:");
    systemAddress = systemBus.lineContaining("unix:");
  }

  HelperProcess xvfb;
  std::string display;
  const test::TemporaryFolder home;  // openbox reads and writes nothing of the user's
  HelperProcess openbox;
  HelperProcess sessionBus;
  HelperProcess systemBus;
  std::string sessionAddress;
  std::string systemAddress;
};

// A tray (the tests' tray host, at the top right) on the desktop, mapped before it is returned.
inline std::unique_ptr<HelperProcess> startTray(const BenchDesktop& desktop) {
  const test::TrayHost host = test::trayHost();
  auto tray = std::make_unique<HelperProcess>(host.command, std::vector<std::string>{"DISPLAY=" + desktop.display});
  HelperProcess mapped(
      {"sh", "-c", "timeout 20 xdotool search --sync --class \"$0\" >/dev/null && echo tray-mapped", host.windowClass},
      {"DISPLAY=" + desktop.display});
  mapped.lineContaining("tray-mapped");
  return tray;
}

// The benchmark's desktop in the environment the application reads (its folders, both buses,
// the display), so that nothing of the machine's own is read or written, and no telemetry is
// sent. Programs started afterwards inherit it.
// The user's folders (home, data, configuration, runtime) in `home`, in the environment.
inline void useFolders(const std::filesystem::path& home) {
  for (const char* folder : {"data", "config", "runtime"}) std::filesystem::create_directories(home / folder);
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
}

inline void useDesktop(const BenchDesktop& desktop) {
  useFolders(desktop.home.path());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", desktop.sessionAddress.c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", desktop.systemAddress.c_str(), 1);
  ::setenv("DISPLAY", desktop.display.c_str(), 1);
  ::setenv("LANTERNMOSS_DISABLE_TELEMETRY", "1", 1);
}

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
