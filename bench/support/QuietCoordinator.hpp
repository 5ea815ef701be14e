#pragma once

// The real coordinator on a machine where nothing happens by itself: a clock the benchmark
// sets, a desktop that never changes, no network, no other process posting anything, no
// notification server and no camera. Every input reaches it from the benchmark, at the
// benchmark's time. Header only: the support library links no coordinator.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "Watchers/camera/CameraInferenceSnapshot.hpp"
#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "bench/support/BenchData.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "platform/CameraPermission.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/video/V4l2FrameSource.hpp"

namespace lanternmoss::bench {

inline constexpr const char* kBenchBridgeSecret = "c2VjcmV0LWtleS1vZi10aGlydHktdHdvLWJ5dGVzISE=";

// A clock the benchmark sets.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(Date now) : now_(now) {}
  Date now() const override { return now_; }
  void set(Date now) { now_ = now; }

 private:
  Date now_;
};

// A desktop that never changes, trusted for window titles.
class QuietDesktop final : public ActiveWindowSource, public IdleTimeSource, public SystemEventSource {
 public:
  Subscription observe(EventHandler) override { return {}; }
  std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
  bool accessibilityTrusted() override { return true; }
  std::optional<double> idleSeconds() override { return 0.0; }
  Subscription observe(SystemEventSource::Handler) override { return {}; }
};

// Telemetry and services get no answer; nothing leaves the machine.
class NoNetwork final : public HttpTransport {
 public:
  void send(HttpRequest, Completion) override {}
};

// No other process posts anything.
class QuietNotificationCenter final : public DistributedNotificationCenter {
 public:
  void post(std::string_view, const Json&) override {}
  Subscription observe(std::string_view, Handler) override { return {}; }
};

// The desktop shows no notification and never answers.
class NoUserNotifications final : public UserNotificationCenter {
 public:
  void setCategories(std::vector<UserNotificationCategory>) override {}
  void authorizationStatus(StatusHandler) override {}
  void requestAuthorization(CompletionHandler) override {}
  void capabilities(CapabilitiesHandler) override {}
  void add(const UserNotificationRequest&, CompletionHandler) override {}
  void remove(const std::string&) override {}
  Subscription observeResponses(ResponseHandler) override { return {}; }
  Subscription observeClosed(ClosedHandler) override { return {}; }
};

// The coordinator's parts for a database in `folder` (Lanternmoss.sqlite), on `loop`.
inline SessionCoordinatorDependencies quietDependencies(const std::filesystem::path& folder,
                                                        std::shared_ptr<const Clock> clock,
                                                        std::shared_ptr<MainLoop> loop) {
  SessionCoordinatorDependencies d;
  d.databasePath = (folder / "Lanternmoss.sqlite").string();
  d.automationFeedDirectory = folder / "AutomationFeed" / "v1";
  d.clock = std::move(clock);
  d.mainLoop = std::move(loop);
  d.bundle = std::make_shared<BundleInfo>(std::vector<std::filesystem::path>{folder / "Info.json"});
  d.environment = Environment{{"BROWSER_BRIDGE_SHARED_SECRET", kBenchBridgeSecret}};
  d.locale = benchLocale();
  d.userDefaults = std::make_shared<FileUserDefaults>(folder / "user-defaults.json");
  d.systemInfo = std::make_shared<LinuxSystemInfo>();
  d.cameraProbe = std::make_shared<V4l2CameraDeviceProbe>(folder / "no-devices");
  d.loginItems = std::make_shared<XdgAutostartLoginItem>("/usr/bin/lanternmoss", folder / "autostart");
  d.accountLoginName = "bench";
  d.bridgePasteboard =
      std::make_shared<FilePasteboard>(std::string(SafariSharedBridge::pasteboardName), folder / "pasteboard");
  const auto desktop = std::make_shared<QuietDesktop>();
  d.activeWindowSource = desktop;
  d.idleTimeSource = desktop;
  d.systemEventSources = {desktop};
  d.distributedNotificationCenter = std::make_shared<QuietNotificationCenter>();
  d.userNotificationCenter = std::make_shared<NoUserNotifications>();
  d.makeBridgeServer = localBrowserBridgeServerMaker(*d.clock, {.port = 0}, Logger(kLogSubsystem, "ChromeBridge", -1));
  d.httpTransport = std::make_shared<NoNetwork>();
  d.logger = Logger(kLogSubsystem, "BrowserBridgeApp", -1);
  d.notificationLogger = Logger(kLogSubsystem, "Notifications", -1);
  // A machine without a camera; the benchmarks hand camera samples to the coordinator.
  d.makeCameraWatcher = [folder, clock = d.clock, loop = d.mainLoop](
                            CameraCaptureQuality quality, CameraWatcher::SampleHandler onSample,
                            CameraWatcher::StatusHandler onStatusChange, double sampleInterval) {
    CameraWatcher::Platform platform;
    platform.frameSource = std::make_unique<V4l2FrameSource>(folder / "no-devices");
    platform.permission = std::make_shared<DeviceNodeCameraPermission>(folder / "no-devices");
    platform.analyzer = std::make_unique<CameraVisionAnalyzer>();
    platform.clock = clock;
    platform.mainLoop = loop;
    platform.logger = Logger(kLogSubsystem, "CameraWatcher", -1);
    return CameraWatcher::create(quality, std::move(onSample), std::move(onStatusChange), sampleInterval,
                                 std::move(platform));
  };
  return d;
}

// A session with camera, attention and phone detection, as the generated camera sessions run.
inline SessionStartRequest cameraSessionRequest() {
  SessionStartRequest request;
  request.goalText = "Ship the weekly report";
  request.requiresAttentionForFocus = true;
  request.sessionMode = FocusSessionMode::screenFocus;
  request.cameraTrackingEnabled = true;
  request.phoneDetectionEnabled = true;
  return request;
}

// One simulated input handed to the coordinator as its watcher would, at its own time.
inline void deliver(SessionCoordinator& coordinator, FixedClock& clock, const SimulatedSession& source,
                    const InputRef& ref, Date offset) {
  const Date at = ref.timestamp + offset;
  clock.set(at);
  switch (ref.bucket) {
    case BucketID::rawFrontmostApp: {
      const FrontmostAppEventPayload& app = source.apps[ref.index].payload;
      coordinator.applyFrontmostAppSnapshot({app.bundleID, app.appName, app.processID, app.windowTitle, at});
      break;
    }
    case BucketID::rawBrowserDomain: {
      const BrowserDomainEventPayload& page = source.browsers[ref.index].payload;
      coordinator.applyBrowserDomainEvent({page.browser, page.domain, page.urlScheme, std::nullopt, page.pageTitle, at,
                                           static_cast<std::int64_t>(ref.index)});
      break;
    }
    case BucketID::rawIdle: {
      const IdleEventPayload& idle = source.idles[ref.index].payload;
      coordinator.applyIdleSample({idle.afk, idle.idleSeconds});
      break;
    }
    default: {
      const CameraEventPayload& camera = source.cameras[ref.index].payload;
      coordinator.applyCameraInferenceSnapshot(cameraInferenceSnapshot(camera, at));
      break;
    }
  }
}

}  // namespace lanternmoss::bench
