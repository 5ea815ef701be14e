#pragma once

// Everything the coordinator works with, handed over once at construction. The application
// fills it with the real implementations (app/MakeSessionCoordinator); tests fill it with a
// fake clock, a manual loop and recording doubles.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Watchers/bridge/BrowserBridgeServer.hpp"
#include "Watchers/camera/CameraWatcher.hpp"
#include "model/LocaleContext.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/CameraDeviceProbe.hpp"
#include "platform/Clock.hpp"
#include "platform/Configuration.hpp"
#include "platform/DesktopApplications.hpp"
#include "platform/DistributedNotificationCenter.hpp"
#include "platform/FileDialogs.hpp"
#include "platform/HttpTransport.hpp"
#include "platform/IdleTimeSource.hpp"
#include "platform/Logger.hpp"
#include "platform/LoginItemService.hpp"
#include "platform/MainLoop.hpp"
#include "platform/Pasteboard.hpp"
#include "platform/SystemEventSource.hpp"
#include "platform/SystemInfo.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/UserNotificationCenter.hpp"
#include "services/AppLaunchContext.hpp"
#include "services/PostHogTracking.hpp"
#include "services/SentryClient.hpp"
#include "services/TelemetryConfiguration.hpp"
#include "services/TelemetryPolicy.hpp"

namespace lanternmoss {

struct SessionCoordinatorDependencies {
  // Lanternmoss.sqlite in the support folder; the store creates it.
  std::string databasePath;
  // AutomationFeed/v1 in the support folder; nothing is written there yet.
  std::filesystem::path automationFeedDirectory;
  // app-copy-bundle.json in the support folder's Optimizer/CopyBundles.
  std::filesystem::path copyBundleFile;
  // How the application was started, and the URLs it received before the coordinator existed.
  AppLaunchContext launchContext;
  // Where telemetry would go and what this build allows; read once per launch.
  TelemetryConfiguration telemetryConfiguration;
  TelemetryPolicy telemetryPolicy;
  // The analytics client; without one the coordinator makes a PostHogClient.
  std::unique_ptr<PostHogTracking> postHog;
  SentryClientOptions sentryOptions;
  // HTTPS for the challenge service, the copy bundle and the telemetry clients.
  std::shared_ptr<HttpTransport> httpTransport;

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
  // The pasteboard on which the browser extensions' native host leaves its latest signed
  // event, whichever browser it came from.
  std::shared_ptr<const Pasteboard> bridgePasteboard;
  // The desktop's sources of the activity watchers: the active window (whose trust answer is
  // the Accessibility permission), idle time, and sleep, lock and screen changes.
  std::shared_ptr<ActiveWindowSource> activeWindowSource;
  std::shared_ptr<IdleTimeSource> idleTimeSource;
  std::vector<std::shared_ptr<SystemEventSource>> systemEventSources;
  // Where the browser extension's signed notifications arrive.
  std::shared_ptr<DistributedNotificationCenter> distributedNotificationCenter;
  // Makes the loopback server for the Chrome extension, whose two handlers are called on the
  // server's own thread: the real server in the application, a fake in most tests.
  BrowserBridgeServer::Maker makeBridgeServer;
  // Makes the camera watcher with the coordinator's two callbacks, its capture quality and
  // sampling interval, on this clock and main loop: the machine's camera in the application,
  // a scripted one in tests.
  std::function<std::shared_ptr<CameraWatcher>(CameraCaptureQuality, CameraWatcher::SampleHandler,
                                               CameraWatcher::StatusHandler, double sampleIntervalSeconds)>
      makeCameraWatcher;

  // Settings, onboarding and browser setup: the desktop's browsers and settings programs,
  // found, checked for running and started through this (tests point it at fixtures).
  std::shared_ptr<const DesktopApplications> desktopApplications =
      std::make_shared<DesktopApplications>(DesktopApplicationRoots::standard());

  // Live notifications: the desktop's notifications, for the notices, their quick actions and
  // the permission.
  std::shared_ptr<UserNotificationCenter> userNotificationCenter;

  // Hands over work the launch leaves until the main window has drawn its first screen (the
  // all-time records' read, on a thread of its own): the application runs it then, or at once
  // when the window stays hidden. Without it the work starts at once.
  std::function<void(std::function<void()>)> afterFirstFrame;

  // The open and save panels of the rule-set import and export; without them every panel
  // counts as cancelled.
  std::shared_ptr<FileDialogs> fileDialogs;
  // Where the save panels open, so where exports land unless the user goes elsewhere: what an
  // export killed before its end left there is removed at launch.
  std::vector<std::filesystem::path> exportFolders;

  Logger logger{kLogSubsystem, "BrowserBridgeApp"};
  Logger notificationLogger{kLogSubsystem, "Notifications"};
  Logger storeLogger{kLogSubsystem, "Store"};
};

}  // namespace lanternmoss
