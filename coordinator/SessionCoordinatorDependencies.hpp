#pragma once

// Everything the coordinator works with, handed over once at construction. The application
// fills it with the real implementations (app/MakeSessionCoordinator); tests fill it with a
// fake clock, a manual loop and recording doubles.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/LocaleContext.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/CameraDeviceProbe.hpp"
#include "platform/Clock.hpp"
#include "platform/Configuration.hpp"
#include "platform/Logger.hpp"
#include "platform/LoginItemService.hpp"
#include "platform/MainLoop.hpp"
#include "platform/Pasteboard.hpp"
#include "platform/SystemInfo.hpp"
#include "platform/UserDefaults.hpp"

namespace lanternmoss {

struct AppLaunchContext {
  bool launchedAsLoginItem = false;
  std::vector<std::string> pendingExternalURLs;
};

struct SessionCoordinatorDependencies {
  // Lanternmoss.sqlite in the support folder; the store creates it.
  std::string databasePath;
  // AutomationFeed/v1 in the support folder; nothing is written there yet.
  std::filesystem::path automationFeedDirectory;
  AppLaunchContext launchContext;

  std::shared_ptr<const Clock> clock;
  std::shared_ptr<MainLoop> mainLoop;
  // The information dictionary and the process environment, for configuration lookups.
  std::shared_ptr<const BundleInfo> bundle;
  Environment environment;
  // The user's locale and time zone: the calendar of every period.
  LocaleContext locale;
  std::shared_ptr<UserDefaults> userDefaults;
  std::shared_ptr<const SystemInfo> systemInfo;
  std::shared_ptr<const CameraDeviceProbe> cameraProbe;
  std::shared_ptr<LoginItemService> loginItems;
  // The login name of the account, the challenge display name when none is saved.
  std::string accountLoginName;
  // The pasteboard the Safari extension leaves its latest signed event on.
  std::shared_ptr<const Pasteboard> safariPasteboard;
  // Whether the desktop lets us read the frontmost window (the Accessibility permission).
  std::function<bool()> accessibilityTrusted;

  Logger logger{kLogSubsystem, "BrowserBridgeApp"};
  Logger notificationLogger{kLogSubsystem, "Notifications"};
};

}  // namespace lanternmoss
