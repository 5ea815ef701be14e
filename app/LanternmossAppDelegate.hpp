#pragma once

// What the desktop hands the application around the coordinator: whether this was a login
// launch, the links opened before the coordinator existed (queued until it does), and the
// quit. The delegate knows nothing of the coordinator: two hooks, installed once it exists,
// reach it.

#include <functional>
#include <string>
#include <vector>

#include "services/AppLaunchContext.hpp"

namespace lanternmoss {

class LanternmossAppDelegate {
 public:
  // Before the application runs: the login-launch marker is read (and removed from the
  // environment, so nothing this process starts inherits it). A test host does nothing.
  void applicationWillFinishLaunching(bool isTestHost);
  // The application is quitting: the quit hook, when installed.
  void applicationWillTerminate();
  // A link the desktop opened with this application: dropped unless it is an absolute URL;
  // handed to the URL hook, or queued in order while there is none.
  void handleIncomingURL(const std::string& text);

  // Takes the queued links, leaving the queue empty.
  std::vector<std::string> takePendingExternalURLs();

  AppLaunchContext launchContext;
  std::function<void()> onAppClosure;
  std::function<void(const std::string&)> onOpenURL;
  std::vector<std::string> pendingExternalURLs;
};

// Whether this process was started by the autostart entry; removes the marker.
bool takeLoginItemLaunchMarker();

}  // namespace lanternmoss
