#pragma once

// A Wayland desktop for the program itself: headless sway (run as a user of the test's own, with
// its bar and tray and Xwayland) and the program's folders; the program finds the compositor, its
// Xwayland and the bar's bus in its environment, as in a desktop's session. What a live session
// stores is read back with the sqlite3 tool.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/Json.hpp"
#include "model/Records.hpp"
#include "support/harness/HeadlessCompositor.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss::test {

// The programs the desktop and its tests run, with the packages that give them.
std::vector<std::pair<std::string, std::string>> swayDesktopPrograms();

struct SwayDesktop {
  // A stored profile past the first-open onboarding, camera-less, with the given rules.
  void seedFinishedProfile(const std::vector<RuleRecord>& rules = {}) const;

  Json rows(const std::string& query) const;

  // Starts a camera-less session from the toolbar of the running program; gives the condition
  // that picks its rows (" WHERE session_id = ..."), empty when it did not start.
  std::string startSession() const;

  // The applications in front stored for the session, in order.
  static std::string appsQuery(const std::string& where);

  // Waits for the query to give the rows (the program stores as it runs).
  Json rowsWhen(const std::string& query, const std::function<bool(const Json&)>& ready,
                std::chrono::milliseconds patience = std::chrono::seconds(20)) const;

  HeadlessSway sway{{.configuration = "", .bar = true, .xwayland = true}};
  PrivateDesktop folders{sway.xDisplay()};
  ScopedEnvironment socket{"WAYLAND_DISPLAY", sway.waylandDisplay()};
  // sway gives its own clients its IPC socket so.
  ScopedEnvironment ipc{"SWAYSOCK", sway.commandSocket()};
  ScopedEnvironment type{"XDG_SESSION_TYPE", "wayland"};
  ScopedEnvironment bus{"DBUS_SESSION_BUS_ADDRESS", sway.compositor().sessionBusAddress()};
  ScopedEnvironment hooks{"LANTERNMOSS_TEST_HOOKS", "1"};
};

}  // namespace lanternmoss::test
