#pragma once

#include <string>
#include <vector>

namespace lanternmoss {

// How the application was started: the shell builds it at launch and the coordinator keeps it.
struct AppLaunchContext {
  // The session started the application as a login item (XDG autostart).
  bool launchedAsLoginItem = false;
  // URLs handed to the application before the coordinator existed, in the order received.
  std::vector<std::string> pendingExternalURLs;

  bool operator==(const AppLaunchContext&) const = default;
};

}  // namespace lanternmoss
