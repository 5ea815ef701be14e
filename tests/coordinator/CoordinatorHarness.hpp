#pragma once

// A real coordinator on a real database file in a temporary folder, driven by a fake clock
// and a manual main loop. A second coordinator on the same file plays the next launch.

#include <filesystem>
#include <memory>
#include <string>

#include "coordinator/SessionCoordinator.hpp"
#include "model/Json.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeActiveWindowSource.hpp"
#include "tests/support/FakeBrowserBridgeServer.hpp"
#include "tests/support/FakeCameraDeviceProbe.hpp"
#include "tests/support/FakeCameraPermission.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeFrameSource.hpp"
#include "tests/support/FakeIdleTimeSource.hpp"
#include "tests/support/FakeSystemEventSource.hpp"
#include "tests/support/FakeSystemInfo.hpp"
#include "tests/support/ManualLoop.hpp"
#include "tests/support/RecordingHttpTransport.hpp"
#include "tests/support/RecordingNotificationCenter.hpp"
#include "tests/support/RecordingPostHogTracking.hpp"
#include "tests/support/RecordingUserNotificationCenter.hpp"
#include "tests/support/ScriptedFileDialogs.hpp"

namespace lanternmoss::test {

// 2026-03-10 09:00 UTC, a Tuesday.
inline constexpr Date kHarnessStart = 1773133200;

class CoordinatorHarness {
 public:
  CoordinatorHarness();
  ~CoordinatorHarness();

  // A dependencies value on the harness's file, clock, loop and doubles.
  SessionCoordinatorDependencies dependencies();
  // Builds a coordinator from dependencies(); the harness keeps it.
  SessionCoordinator& launch();
  // Builds one from the given dependencies (dependencies() changed by the test).
  SessionCoordinator& launch(SessionCoordinatorDependencies dependencies);
  SessionCoordinator& coordinator() { return *coordinator_; }
  // Whether a coordinator runs: launched, and not quit since.
  bool running() const { return static_cast<bool>(coordinator_); }
  // Starts a session of the mode through the prompt, as the user would: the mode picked
  // (which sets the prompt's switches), then confirmed.
  void start(const std::string& goal = "Essay", FocusSessionMode mode = FocusSessionMode::cameraLess);
  // Drops the coordinator, as the end of the process would.
  void quit();

  std::filesystem::path databasePath() const { return folder_.path() / "Lanternmoss.sqlite"; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  // Rows read by the sqlite3 tool.
  Json rows(const std::string& sql) const;
  // "start:manual", "pause:screen_inactive", ... of every raw.session event, oldest first.
  std::vector<std::string> lifecycleRows() const;
  // Writes a setting before the next launch, as an earlier run would have.
  void seedSetting(const std::string& key, const std::string& value);
  // An executable that does nothing, named `name`, where the coordinator looks for programs.
  void installProgram(const std::string& name) const;
  // Leaves a signed Safari event on the shared pasteboard.
  void writeSafariEvent(const std::string& domain, std::int64_t sequence);
  const CapturedLog& log() const { return log_; }

  // The analytics double of the running coordinator, and the names of the events it got.
  RecordingPostHogTracking& analytics() { return *analytics_; }
  std::vector<std::string> capturedEvents() const;
  // The properties of the last capture of the event; fails the test when there is none.
  TelemetryPayload lastCapture(std::string_view event) const;
  RecordingHttpTransport& transport() { return *transport_; }
  // Hands the coordinator's requests on to `transport` (a real one, to a fake server) instead
  // of refusing them; for the next launch. `transport` must outlive the coordinator.
  void sendRequestsThrough(HttpTransport& transport);

  FakeClock& clock() { return *clock_; }
  // The desktop the watchers see: its active window (and Accessibility trust), idle time,
  // and the login manager's sleep and lock events.
  FakeActiveWindowSource& activeWindow() { return *activeWindow_; }
  FakeIdleTimeSource& idleTime() { return *idleTime_; }
  FakeSystemEventSource& systemEvents() { return *systemEvents_; }
  RecordingNotificationCenter& distributedNotifications() { return *distributedNotifications_; }
  ManualLoop& loop() { return *loop_; }
  // The desktop's notifications: a recording double unless a test puts another in before
  // launch (the D-Bus center on a private bus, for one).
  std::shared_ptr<UserNotificationCenter> userNotificationCenter;
  RecordingUserNotificationCenter& userNotifications() { return *userNotifications_; }
  // The scripted camera of the running coordinator's watcher (whose queue is the manual loop).
  FakeFrameSource& camera() { return *camera_; }
  FakeSystemInfo& systemInfo() { return *systemInfo_; }
  // The video devices the probe reports (the camera setting's qualities); none until a test
  // sets some.
  FakeCameraDeviceProbe& cameraProbe() { return *cameraProbe_; }
  // The open and save panels of the rule-set file actions.
  ScriptedFileDialogs& fileDialogs() { return *fileDialogs_; }

  bool launchedAsLoginItem = false;
  // What the build allows: by default analytics on, telemetry on unless someone decided.
  TelemetryPolicy policy = defaultPolicy();
  TelemetryConfiguration telemetryConfiguration;
  // The analytics double's state at launch.
  bool analyticsEnabled = true;
  bool analyticsCanSetUp = true;
  static TelemetryPolicy defaultPolicy();

  // The camera the next launch's watcher gets: its device (none: no camera), the permission it
  // reads (a test may put the real one here), and whether its frames show a person at the desk
  // looking at the display (otherwise nobody).
  std::optional<CameraDeviceCapabilities> cameraDevice = fakeCamera({{1280, 720}, {1920, 1080}});
  std::shared_ptr<CameraPermission> cameraPermission =
      std::make_shared<FakeCameraPermission>(CameraPermissionState::notDetermined);
  std::shared_ptr<bool> cameraSeesPerson = std::make_shared<bool>(true);
  // The attention settings the frame analysis got with the last frame.
  std::shared_ptr<std::vector<bool>> analysedWithAttention = std::make_shared<std::vector<bool>>();
  // And the attention reference it got.
  std::shared_ptr<std::vector<std::optional<AttentionCalibration>>> analysedWithCalibration =
      std::make_shared<std::vector<std::optional<AttentionCalibration>>>();

  // Where the coordinator looks for the desktop's programs, .desktop files and processes:
  // empty folders of the harness's own until a test puts something there.
  DesktopApplicationRoots desktopRoots;

  // The loopback server of the next launch: a fake unless a test puts a maker here (the real
  // server's, for one).
  BrowserBridgeServer::Maker makeBridgeServer;
  // The fake server of the running coordinator.
  FakeBrowserBridgeServer& bridgeServer() { return *bridgeServer_; }

  // The browser bridge's shared secret, as the environment would give it.
  std::string bridgeSecret = "c2VjcmV0LWtleS1vZi10aGlydHktdHdvLWJ5dGVzISE=";
  // More of the environment the next launch sees, such as CHALLENGE_API_BASE_URL.
  Environment environment;

 private:
  TemporaryFolder folder_;
  CapturedLog log_;
  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<ManualLoop> loop_;
  std::shared_ptr<FakeSystemInfo> systemInfo_;
  std::shared_ptr<FakeCameraDeviceProbe> cameraProbe_;
  std::shared_ptr<RecordingHttpTransport> transport_;
  std::shared_ptr<FakeActiveWindowSource> activeWindow_ = std::make_shared<FakeActiveWindowSource>();
  std::shared_ptr<FakeIdleTimeSource> idleTime_ = std::make_shared<FakeIdleTimeSource>();
  std::shared_ptr<FakeSystemEventSource> systemEvents_ = std::make_shared<FakeSystemEventSource>();
  std::shared_ptr<RecordingNotificationCenter> distributedNotifications_ =
      std::make_shared<RecordingNotificationCenter>();
  RecordingPostHogTracking* analytics_ = nullptr;
  std::shared_ptr<RecordingUserNotificationCenter> userNotifications_;
  FakeFrameSource* camera_ = nullptr;
  FakeBrowserBridgeServer* bridgeServer_ = nullptr;
  std::shared_ptr<ScriptedFileDialogs> fileDialogs_ = std::make_shared<ScriptedFileDialogs>();
  std::shared_ptr<SessionCoordinator> coordinator_;
};

}  // namespace lanternmoss::test
