#pragma once

// A desktop of the test's own for the application's coordinator: the user's folders, both
// buses and, when given one, the X display, so nothing of the machine's own is read or
// written.

#include <filesystem>
#include <optional>
#include <string>

#include "support/harness/PrivateDBus.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace lanternmoss::test {

struct PrivateDesktop {
  // `display`: the DISPLAY to use; none runs without one.
  explicit PrivateDesktop(std::optional<std::string> display = std::nullopt) : displayName{"DISPLAY", display} {
    for (const char* folder : {"data", "config", "runtime"}) std::filesystem::create_directories(home.path() / folder);
    std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
  }

  std::filesystem::path database() const { return home.path() / "data" / "Lanternmoss" / "Lanternmoss.sqlite"; }

  TemporaryFolder home;
  PrivateDBus sessionBus;
  PrivateDBus systemBus;
  ScopedEnvironment homeVariable{"HOME", home.path().string()};
  ScopedEnvironment data{"XDG_DATA_HOME", (home.path() / "data").string()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
  ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (home.path() / "runtime").string()};
  ScopedEnvironment session{"DBUS_SESSION_BUS_ADDRESS", sessionBus.address()};
  ScopedEnvironment system{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()};
  ScopedEnvironment displayName;
};

}  // namespace lanternmoss::test
