#pragma once

#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ActiveWindowSource.hpp"
#include "platform/AppIdentity.hpp"

namespace lanternmoss {

// The focused window as the Shell extension describes it (a{sv}): "id" (t) names the
// window for as long as it exists; "wm_class", "wm_class_instance", "app_id" (s) and
// "pid" (i) say which application it is; "title" (s).
struct ShellWindow {
  std::uint64_t id = 0;
  WindowApplicationHints hints;
  std::optional<std::string> title;  // as the Shell gives it, for the ActiveWindowTracker to shape

  bool operator==(const ShellWindow&) const = default;
};

// What one report says: no window has the focus (an empty dictionary), or this window.
// A report without a window id cannot be told apart from the previous one, and one with a
// known field of another type does not follow the interface: neither is usable. Each problem
// is named in `problems` for the log (never with a value, titles being private).
struct ShellWindowReport {
  bool usable = false;
  std::optional<ShellWindow> window;
  std::vector<std::string> problems;
};

ShellWindowReport decodeShellWindowReport(const QVariantMap& fields);

// The window as the watchers take it: the application found through AppIdentity, this
// process recognised by its process id.
ActiveWindow activeWindowFrom(const ShellWindow& window, const DesktopEntries& applications, std::int32_t ownProcessID);

}  // namespace lanternmoss
