#include "app/MakeSessionCoordinator.hpp"

#include <QDir>
#include <optional>

#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "Watchers/desktop/DesktopActivitySources.hpp"
#include "platform/CameraDeviceProbe.hpp"
#include "platform/CameraPermission.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/LoginItemService.hpp"
#include "platform/SystemLocale.hpp"
#include "platform/UserAccount.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/qt/DBusSignalCenter.hpp"
#include "platform/qt/FreedesktopNotificationCenter.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "platform/video/V4l2FrameSource.hpp"
#include "services/SupportDirectories.hpp"
#include "storage/FailureDescription.hpp"

namespace lanternmoss {

LaunchError launchErrorFor(const std::exception& error) {
  return LaunchError{std::string(kLaunchErrorTitle), failureDescription(error)};
}

std::shared_ptr<SessionCoordinator> makeSessionCoordinator(bool launchedAsLoginItem,
                                                           std::vector<std::string> pendingExternalURLs,
                                                           std::shared_ptr<FileDialogs> fileDialogs,
                                                           std::function<void(std::function<void()>)> afterFirstFrame) {
  SessionCoordinatorDependencies dependencies =
      applicationDependencies(launchedAsLoginItem, std::move(pendingExternalURLs), std::move(fileDialogs));
  dependencies.afterFirstFrame = std::move(afterFirstFrame);
  return SessionCoordinator::create(std::move(dependencies));
}

SessionCoordinatorDependencies applicationDependencies(bool launchedAsLoginItem,
                                                       std::vector<std::string> pendingExternalURLs,
                                                       std::shared_ptr<FileDialogs> fileDialogs) {
  const std::filesystem::path support = applicationSupportDirectory();
  const Environment environment = currentEnvironment();
  const auto bundle = std::make_shared<BundleInfo>(BundleInfo::standard());

  SessionCoordinatorDependencies dependencies;
  dependencies.databasePath = (support / "Lanternmoss.sqlite").string();
  dependencies.automationFeedDirectory = automationFeedDirectory();
  dependencies.copyBundleFile = copyBundleDirectory() / "app-copy-bundle.json";
  dependencies.launchContext = AppLaunchContext{launchedAsLoginItem, std::move(pendingExternalURLs)};
  dependencies.telemetryConfiguration = TelemetryConfiguration::current(*bundle, environment);
  dependencies.telemetryPolicy = TelemetryPolicy::current(*bundle, environment, true);
  dependencies.sentryOptions.pendingReportsFolder = support / "PendingCrashReports";

  const auto loop = std::make_shared<QtMainLoop>();
  dependencies.clock = std::make_shared<SystemClock>();
  dependencies.mainLoop = loop;
  dependencies.httpTransport = std::make_shared<QtHttpTransport>(*loop);
  dependencies.bundle = bundle;
  dependencies.environment = environment;
  dependencies.locale = systemLocaleContext();
  dependencies.userDefaults = std::make_shared<FileUserDefaults>();
  dependencies.systemInfo = std::make_shared<LinuxSystemInfo>();
  dependencies.cameraProbe = std::make_shared<V4l2CameraDeviceProbe>();
  dependencies.loginItems = std::make_shared<XdgAutostartLoginItem>(XdgAutostartLoginItem::runningProgram());
  dependencies.accountLoginName = currentLoginName();
  dependencies.bridgePasteboard = std::make_shared<FilePasteboard>(std::string(SafariSharedBridge::pasteboardName));

  // Each source shares the ownership of the one set of desktop connections.
  const auto desktop = std::make_shared<DesktopActivitySources>(*loop);
  dependencies.activeWindowSource = std::shared_ptr<ActiveWindowSource>(desktop, &desktop->activeWindow());
  dependencies.idleTimeSource = std::shared_ptr<IdleTimeSource>(desktop, &desktop->idleTime());
  for (SystemEventSource* source : desktop->systemEvents())
    dependencies.systemEventSources.push_back(std::shared_ptr<SystemEventSource>(desktop, source));
  dependencies.distributedNotificationCenter = std::make_shared<DBusSignalCenter>();
  dependencies.makeBridgeServer = localBrowserBridgeServerMaker(*dependencies.clock);
  dependencies.fileDialogs = std::move(fileDialogs);
  // The save panels open in the home folder (QtFileDialogs).
  dependencies.exportFolders = {QDir::homePath().toStdString()};
  dependencies.userNotificationCenter =
      std::make_shared<FreedesktopNotificationCenter>(std::nullopt, dependencies.notificationLogger);
  // The machine's first V4L2 camera, its device nodes' access rights as the permission.
  dependencies.makeCameraWatcher = [clock = dependencies.clock, loop](
                                       CameraCaptureQuality quality, CameraWatcher::SampleHandler onSample,
                                       CameraWatcher::StatusHandler onStatusChange, double sampleInterval) {
    CameraWatcher::Platform platform;
    platform.frameSource = std::make_unique<V4l2FrameSource>();
    platform.permission = std::make_shared<DeviceNodeCameraPermission>();
    platform.analyzer = std::make_unique<CameraVisionAnalyzer>();
    platform.clock = clock;
    platform.mainLoop = loop;
    return CameraWatcher::create(quality, std::move(onSample), std::move(onStatusChange), sampleInterval,
                                 std::move(platform));
  };

  return dependencies;
}

}  // namespace lanternmoss
