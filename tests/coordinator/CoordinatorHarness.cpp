#include "tests/coordinator/CoordinatorHarness.hpp"

#include <gtest/gtest.h>

#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "Watchers/camera/CameraVisionAnalyzer.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/support/LoopTaskQueue.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {

namespace {

// Sees a person at the desk looking at the display, or nobody, as the harness says.
class DeskAnalyzer final : public FrameVisionAnalyzer {
 public:
  DeskAnalyzer(std::shared_ptr<bool> seesPerson, std::shared_ptr<std::vector<bool>> attentionSettings,
               std::shared_ptr<std::vector<std::optional<AttentionCalibration>>> calibrations)
      : seesPerson_(std::move(seesPerson)),
        attentionSettings_(std::move(attentionSettings)),
        calibrations_(std::move(calibrations)) {}

  OrientationInference runVisionPass(const cv::Mat&, ImageOrientation orientation,
                                     const AttentionSettings& attention) override {
    attentionSettings_->push_back(attention.enabled);
    calibrations_->push_back(attention.calibration);
    OrientationInference inference;
    inference.orientation = orientation;
    if (!*seesPerson_) return inference;
    inference.faceConfidence = 0.9;
    if (!attention.enabled) return inference;
    AttentionInferenceSnapshot looking;
    looking.headPose = HeadPose::forward;
    looking.headPoseConfidence = 0.8;
    looking.displayAttention = DisplayAttention::onDisplay;
    looking.displayAttentionConfidence = 0.8;
    looking.mode = AttentionMode::uncalibrated;
    looking.evidence = "yaw=0 pitch=0 roll=0 pupils=no";
    inference.attention = looking;
    return inference;
  }

 private:
  std::shared_ptr<bool> seesPerson_;
  std::shared_ptr<std::vector<bool>> attentionSettings_;
  std::shared_ptr<std::vector<std::optional<AttentionCalibration>>> calibrations_;
};

}  // namespace

CoordinatorHarness::CoordinatorHarness()
    : clock_(std::make_shared<FakeClock>(kHarnessStart)),
      loop_(std::make_shared<ManualLoop>(*clock_)),
      systemInfo_(std::make_shared<FakeSystemInfo>()),
      cameraProbe_(std::make_shared<FakeCameraDeviceProbe>()),
      transport_(std::make_shared<RecordingHttpTransport>(*loop_, [](const HttpRequest&) -> HttpResult {
        return HttpError{HttpErrorKind::connectionFailed, "No network in tests"};
      })) {
  systemInfo_->setInt32("hw.optional.arm64", 1);
  desktopRoots.programFolders = {folder_.path() / "bin"};
  desktopRoots.applicationFolders = {folder_.path() / "applications"};
  desktopRoots.processFolder = folder_.path() / "proc";
  userNotifications_ = std::make_shared<RecordingUserNotificationCenter>(*loop_);
  userNotificationCenter = userNotifications_;
}

CoordinatorHarness::~CoordinatorHarness() { quit(); }

SessionCoordinatorDependencies CoordinatorHarness::dependencies() {
  SessionCoordinatorDependencies dependencies;
  dependencies.databasePath = databasePath().string();
  dependencies.automationFeedDirectory = folder_.path() / "AutomationFeed" / "v1";
  dependencies.copyBundleFile = folder_.path() / "Optimizer" / "CopyBundles" / "app-copy-bundle.json";
  dependencies.telemetryPolicy = policy;
  dependencies.telemetryConfiguration = telemetryConfiguration;
  dependencies.sentryOptions.homeFolder = folder_.path().string();
  auto analytics = std::make_unique<RecordingPostHogTracking>();
  analytics->enabled = analyticsEnabled;
  analytics->canSetUp = analyticsCanSetUp;
  analytics_ = analytics.get();
  dependencies.postHog = std::move(analytics);
  dependencies.httpTransport = transport_;
  dependencies.launchContext.launchedAsLoginItem = launchedAsLoginItem;
  dependencies.clock = clock_;
  dependencies.mainLoop = loop_;
  dependencies.bundle = std::make_shared<BundleInfo>(std::vector<std::filesystem::path>{folder_.path() / "Info.json"});
  dependencies.locale = LocaleContext::make("en_US", "UTC");
  dependencies.userDefaults = std::make_shared<FileUserDefaults>(folder_.path() / "user-defaults.json");
  dependencies.systemInfo = systemInfo_;
  dependencies.cameraProbe = cameraProbe_;
  dependencies.loginItems =
      std::make_shared<XdgAutostartLoginItem>("/usr/bin/lanternmoss", folder_.path() / "config" / "autostart");
  dependencies.accountLoginName = "tester";
  dependencies.desktopApplications = std::make_shared<DesktopApplications>(desktopRoots);
  dependencies.bridgePasteboard =
      std::make_shared<FilePasteboard>(std::string(SafariSharedBridge::pasteboardName), folder_.path() / "pasteboard");
  dependencies.activeWindowSource = activeWindow_;
  dependencies.idleTimeSource = idleTime_;
  dependencies.systemEventSources = {systemEvents_};
  dependencies.distributedNotificationCenter = distributedNotifications_;
  dependencies.userNotificationCenter = userNotificationCenter;
  dependencies.makeBridgeServer = makeBridgeServer;
  if (!dependencies.makeBridgeServer)
    dependencies.makeBridgeServer = [this](std::set<std::string> allowedOrigins,
                                           BrowserBridgeServer::EventHandler onEvent,
                                           BrowserBridgeServer::ErrorHandler onError) {
      auto server =
          std::make_unique<FakeBrowserBridgeServer>(std::move(allowedOrigins), std::move(onEvent), std::move(onError));
      bridgeServer_ = server.get();
      return server;
    };
  dependencies.environment = environment;
  dependencies.environment["BROWSER_BRIDGE_SHARED_SECRET"] = bridgeSecret;
  dependencies.logger = log_.logger("BrowserBridgeApp");
  dependencies.notificationLogger = log_.logger("Notifications");
  dependencies.storeLogger = log_.logger("Store");
  dependencies.fileDialogs = fileDialogs_;
  dependencies.makeCameraWatcher = [this](CameraCaptureQuality quality, CameraWatcher::SampleHandler onSample,
                                          CameraWatcher::StatusHandler onStatusChange, double sampleInterval) {
    auto source = std::make_unique<FakeFrameSource>();
    source->device = cameraDevice;
    camera_ = source.get();
    CameraWatcher::Platform platform;
    platform.frameSource = std::move(source);
    platform.permission = cameraPermission;
    platform.analyzer =
        std::make_unique<DeskAnalyzer>(cameraSeesPerson, analysedWithAttention, analysedWithCalibration);
    platform.clock = clock_;
    platform.mainLoop = loop_;
    platform.queue = std::make_unique<LoopTaskQueue>(*loop_);
    platform.logger = log_.logger("CameraWatcher");
    return CameraWatcher::create(quality, std::move(onSample), std::move(onStatusChange), sampleInterval,
                                 std::move(platform));
  };
  return dependencies;
}

SessionCoordinator& CoordinatorHarness::launch() { return launch(dependencies()); }

SessionCoordinator& CoordinatorHarness::launch(SessionCoordinatorDependencies dependencies) {
  coordinator_ = SessionCoordinator::create(std::move(dependencies));
  return *coordinator_;
}

void CoordinatorHarness::start(const std::string& goal, FocusSessionMode mode) {
  coordinator_->selectSessionStartMode(mode, std::nullopt);
  coordinator_->confirmSessionStartPrompt(goal, std::nullopt, std::nullopt, mode, "home");
}

void CoordinatorHarness::quit() { coordinator_.reset(); }

void CoordinatorHarness::sendRequestsThrough(HttpTransport& transport) {
  transport_ = std::make_shared<RecordingHttpTransport>(transport);
}

Json CoordinatorHarness::rows(const std::string& sql) const { return sqlite3ToolRows(databasePath(), sql); }

TelemetryPolicy CoordinatorHarness::defaultPolicy() {
  TelemetryPolicy policy;
  policy.telemetryMode = TelemetryMode::optInAnonymous;
  policy.postHogEnabled = true;
  policy.defaultTelemetryEnabledOverride = true;
  return policy;
}

std::vector<std::string> CoordinatorHarness::capturedEvents() const {
  std::vector<std::string> names;
  if (analytics_)
    for (const RecordingPostHogTracking::Capture& capture : analytics_->captures) names.push_back(capture.event);
  return names;
}

TelemetryPayload CoordinatorHarness::lastCapture(std::string_view event) const {
  if (analytics_)
    for (auto it = analytics_->captures.rbegin(); it != analytics_->captures.rend(); ++it)
      if (it->event == event) return it->properties;
  ADD_FAILURE() << "no capture of " << event;
  return {};
}

std::vector<std::string> CoordinatorHarness::lifecycleRows() const {
  std::vector<std::string> events;
  for (const Json& row : rows("SELECT json_extract(payload_json, '$.event') || ':' || json_extract(payload_json, "
                              "'$.reason') AS line FROM bucket_events WHERE bucket_id = 'raw.session' ORDER BY id;"))
    events.push_back(row.at("line").get<std::string>());
  return events;
}

void CoordinatorHarness::seedSetting(const std::string& key, const std::string& value) {
  BucketStore store(databasePath().string(), *clock_);
  store.setSetting(key, value);
}

void CoordinatorHarness::installProgram(const std::string& name) const {
  const std::filesystem::path program = desktopRoots.programFolders.front() / name;
  writeFileBytes(program, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

void CoordinatorHarness::writeSafariEvent(const std::string& domain, std::int64_t sequence) {
  FilePasteboard pasteboard(std::string(SafariSharedBridge::pasteboardName), folder_.path() / "pasteboard");
  SafariBridge::DomainEvent event;
  event.browser = "Safari";
  event.domain = domain;
  event.urlScheme = "https";
  event.emittedAt = clock_->now();
  event.sequence = sequence;
  SafariSharedBridge::writeEventToPasteboard(pasteboard, event, bridgeSecret);
}

}  // namespace lanternmoss::test
