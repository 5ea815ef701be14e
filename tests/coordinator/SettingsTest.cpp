#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "coordinator/LiveNotifications.hpp"
#include "tests/coordinator/SettingsReads.hpp"

namespace lanternmoss::test {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kAutostartEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Lanternmoss\n"
    "Comment=Starts Lanternmoss when you log in\n"
    "Exec=/usr/bin/env --chdir=/usr/bin/ LANTERNMOSS_LOGIN_ITEM_LAUNCH=1 ./lanternmoss\n"
    "Terminal=false\n"
    "NoDisplay=true\n"
    "X-GNOME-Autostart-enabled=true\n"
    "X-Lanternmoss-LoginItem=true\n";

std::filesystem::path autostartEntry(const CoordinatorHarness& harness) {
  return harness.folder() / "config" / "autostart" / "lanternmoss.desktop";
}

bool captured(const CoordinatorHarness& harness, const std::string& event) {
  const Names events = harness.capturedEvents();
  return std::find(events.begin(), events.end(), event) != events.end();
}

// The store's refusal, told in the program's words (the trigger's own text goes to the log).
bool mentionsRefusal(const std::optional<std::string>& banner) {
  return banner && banner->rfind("Lanternmoss could not read or save its data.", 0) == 0;
}

// A session that tracks the camera, with a camera the watcher may use.
void startCameraSession(CoordinatorHarness& harness) {
  harness.start("Essay", FocusSessionMode::mixedStudy);
  harness.loop().drain();
  ASSERT_TRUE(harness.camera().isRunning());
}

struct PlainSetter {
  const char* name;
  std::function<void(SessionCoordinator&)> set;
  const char* key;
  const char* stored;
  std::function<bool(const SessionCoordinator&)> holdsNewValue;
  bool reloads;
};

std::vector<PlainSetter> plainSetters() {
  return {
      {"sampling balanced", [](auto& c) { c.setSamplingMode(SamplingMode::balanced); }, "sampling_mode", "balanced",
       [](const auto& c) { return c.settings.samplingMode.get() == SamplingMode::balanced; }, true},
      {"sampling battery saver", [](auto& c) { c.setSamplingMode(SamplingMode::batterySaver); }, "sampling_mode",
       "battery_saver", [](const auto& c) { return c.settings.samplingMode.get() == SamplingMode::batterySaver; },
       true},
      {"scoring permissive", [](auto& c) { c.setScoringMode(FocusScoringMode::permissive); }, "focus_scoring_mode",
       "permissive", [](const auto& c) { return c.settings.scoringMode.get() == FocusScoringMode::permissive; }, true},
      {"capture 1080p", [](auto& c) { c.setCameraCaptureQuality(CameraCaptureQuality::hd1080p); },
       "camera_capture_quality", "hd_1080p",
       [](const auto& c) { return c.settings.cameraCaptureQuality.get() == CameraCaptureQuality::hd1080p; }, false},
      {"attention by default off", [](auto& c) { c.setRequiresAttentionForFocusByDefault(false); },
       "requires_attention_for_focus_by_default", "false",
       [](const auto& c) { return !c.settings.requiresAttentionForFocusByDefault.get(); }, false},
      {"attention checks off", [](auto& c) { c.setAttentionSignalsEnabled(false); }, "attention_signals_enabled",
       "false", [](const auto& c) { return !c.settings.attentionSignalsEnabled.get(); }, false},
  };
}

// Each setter stores its text and shows the new value; those that reload pick up what
// changed in the store meanwhile (here a notification switch written behind its back).
TEST(CoordinatorSettings, PlainSettersStoreTheirTextAndReloadWhereTheyMust) {
  for (const PlainSetter& setter : plainSetters()) {
    SCOPED_TRACE(setter.name);
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    coordinator.store().setSetting("live_notifications_enabled", "false");
    setter.set(coordinator);
    EXPECT_EQ(storedSetting(harness, setter.key), setter.stored);
    EXPECT_TRUE(setter.holdsNewValue(coordinator));
    EXPECT_EQ(coordinator.settings.liveNotificationsEnabled.get(), !setter.reloads);
    EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
  }
}

// A refused write is reported and shown; the property returns to the stored value and nothing
// follows.
TEST(CoordinatorSettings, AFailedWriteIsShownAndReportedAndStopsTheFollowUp) {
  for (const PlainSetter& setter : plainSetters()) {
    SCOPED_TRACE(setter.name);
    CoordinatorHarness harness;
    sendCrashReports(harness);
    harness.cameraPermission = std::make_shared<FakeCameraPermission>(CameraPermissionState::authorized);
    SessionCoordinator& coordinator = harness.launch();
    startCameraSession(harness);
    coordinator.store().setSetting("live_notifications_enabled", "false");
    refuseSettingWrites(harness);
    setter.set(coordinator);
    harness.loop().drain();
    // A restart of the capture shows which quality the watcher holds.
    coordinator.cameraWatcher().refreshCapture();
    harness.loop().advance(3);
    EXPECT_EQ(storedSetting(harness, setter.key), std::nullopt);
    EXPECT_FALSE(setter.holdsNewValue(coordinator)) << "back to the stored value";
    EXPECT_TRUE(mentionsRefusal(coordinator.interface.warningBanner.get()));
    EXPECT_EQ(crashReports(harness.transport()).size(), 1u);
    EXPECT_TRUE(coordinator.settings.liveNotificationsEnabled.get()) << "no reload";
    EXPECT_EQ(harness.camera().openedInputs.back(), (FakeFrameSource::OpenedInput{"/dev/video0", FrameSize{1280, 720}}))
        << "the camera was not reconfigured";
  }
}

TEST(CoordinatorSettings, ANewCaptureQualityReconfiguresTheRunningCamera) {
  CoordinatorHarness harness;
  harness.cameraPermission = std::make_shared<FakeCameraPermission>(CameraPermissionState::authorized);
  SessionCoordinator& coordinator = harness.launch();
  startCameraSession(harness);
  EXPECT_EQ(coordinator.inputs.cameraCapturePresetLabel.get(), "720p");
  coordinator.setCameraCaptureQuality(CameraCaptureQuality::hd1080p);
  // The running capture keeps its quality until it starts again.
  coordinator.cameraWatcher().refreshCapture();
  harness.loop().advance(3);
  EXPECT_EQ(harness.camera().openedInputs.back(), (FakeFrameSource::OpenedInput{"/dev/video0", FrameSize{1920, 1080}}));
  EXPECT_EQ(coordinator.inputs.cameraCapturePresetLabel.get(), "1080p");
}

// The live session is judged again at once: its open segment reaches the present.
TEST(CoordinatorSettings, TheScoringSwitchJudgesTheLiveSessionAgain) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const std::string endOfSegment = "SELECT max(ended_at) AS ended FROM state_segments;";
  const Json before = harness.rows(endOfSegment)[0].at("ended");
  harness.clock().advance(20);
  coordinator.tick();
  ASSERT_EQ(harness.rows(endOfSegment)[0].at("ended"), before) << "the tick judges nothing";

  coordinator.setScoringMode(FocusScoringMode::strict);
  EXPECT_EQ(harness.rows(endOfSegment)[0].at("ended"), Json(harness.clock().now()));
}

// Consent as the user sets it, against what the build allows.
TEST(CoordinatorSettings, TheTelemetrySwitchStoresTheRequestAndAppliesWhatTheBuildAllows) {
  struct Case {
    const char* name;
    bool storedBefore;  // the user's earlier choice
    bool postHogAllowed;
    bool turnOn;
    bool effective;
    Names events;  // captured by the switch
  };
  const std::vector<Case> cases = {
      // Consent now holds, so the install the launch could not report goes out first.
      {"on", false, true, true, true, {"app_installed", "telemetry_preference_changed"}},
      {"on in a build that allows no provider", false, false, true, false, {}},
      {"off", true, true, false, false, {"telemetry_preference_changed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.policy.postHogEnabled = c.postHogAllowed;
    harness.analyticsEnabled = c.storedBefore && c.postHogAllowed;
    harness.seedSetting("telemetry_preference_source", "user_choice");
    harness.seedSetting("telemetry_consent_resolved", "true");
    harness.seedSetting("telemetry_enabled", c.storedBefore ? "true" : "false");
    SessionCoordinator& coordinator = harness.launch();
    ASSERT_EQ(coordinator.settings.telemetryEnabled.get(), c.storedBefore && c.postHogAllowed);
    harness.analytics().captures.clear();

    coordinator.setTelemetryEnabled(c.turnOn);
    EXPECT_EQ(storedSetting(harness, "telemetry_enabled"), c.turnOn ? "true" : "false");
    EXPECT_EQ(storedSetting(harness, "telemetry_consent_resolved"), "true");
    EXPECT_EQ(storedSetting(harness, "telemetry_preference_source"), "user_choice");
    EXPECT_EQ(coordinator.settings.telemetryEnabled.get(), c.effective);
    EXPECT_EQ(coordinator.settings.telemetryPreferenceSource.get(), TelemetryPreferenceSource::userChoice);
    EXPECT_EQ(harness.analytics().enabled, c.effective);
    EXPECT_EQ(harness.analytics().optedOut, !c.effective);
    EXPECT_EQ(harness.capturedEvents(), c.events);
    if (!c.events.empty()) {
      const TelemetryPayload change = harness.lastCapture("telemetry_preference_changed");
      EXPECT_EQ(change.at("change_source"), "user_choice");
      EXPECT_EQ(change.at("previous_state"), !c.turnOn);
      EXPECT_EQ(change.at("new_state"), c.turnOn);
    }

    // The same value again does nothing, not even a write.
    refuseSettingWrites(harness);
    harness.analytics().captures.clear();
    coordinator.setTelemetryEnabled(c.effective);
    EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
    EXPECT_TRUE(harness.capturedEvents().empty());
  }
}

// With consent back, the sheets on screen report their exposures again, and the launch
// events that waited for consent go out.
TEST(CoordinatorSettings, ConsentGivenReReportsTheVisibleExposuresAndTheLaunch) {
  CoordinatorHarness harness;
  harness.policy.experimentsEnabled = true;
  harness.analyticsEnabled = false;
  harness.seedSetting("telemetry_preference_source", "user_choice");
  harness.seedSetting("telemetry_consent_resolved", "true");
  harness.seedSetting("telemetry_enabled", "false");
  SessionCoordinator& coordinator = harness.launch();
  coordinator.presentSessionStartPrompt(true, true);
  EXPECT_TRUE(harness.capturedEvents().empty());
  EXPECT_EQ(storedSetting(harness, "telemetry_install_tracked_at"), std::nullopt);

  coordinator.setTelemetryEnabled(true);
  EXPECT_EQ(harness.capturedEvents(), (Names{"experiment_exposed", "app_installed", "telemetry_preference_changed"}));
  EXPECT_EQ(harness.lastCapture("experiment_exposed").at("surface_id"), "session_start_prompt");
  EXPECT_NE(storedSetting(harness, "telemetry_install_tracked_at"), std::nullopt);
}

TEST(CoordinatorSettings, AFailedConsentWriteIsShownAfterTheTurnOffWasReported) {
  CoordinatorHarness harness;
  sendCrashReports(harness);
  SessionCoordinator& coordinator = harness.launch();
  ASSERT_TRUE(coordinator.settings.telemetryEnabled.get());
  harness.analytics().captures.clear();
  refuseSettingWrites(harness);
  coordinator.setTelemetryEnabled(false);
  EXPECT_EQ(harness.capturedEvents(), (Names{"telemetry_preference_changed"}));
  EXPECT_TRUE(mentionsRefusal(coordinator.interface.warningBanner.get()));
  EXPECT_EQ(crashReports(harness.transport()).size(), 1u);
  EXPECT_EQ(storedSetting(harness, "telemetry_enabled"), "true");
}

TEST(CoordinatorSettings, TheNotificationSwitchRefreshesItsStatusAndDropsAHeldBackNotice) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  coordinator.liveNotifications().pendingLiveNotification = PendingLiveNotification{"s-1", 7, {}};

  coordinator.setLiveNotificationsEnabled(false);
  EXPECT_EQ(storedSetting(harness, "live_notifications_enabled"), "false");
  EXPECT_FALSE(coordinator.settings.liveNotificationsEnabled.get());
  EXPECT_EQ(coordinator.liveNotifications().pendingLiveNotification, std::nullopt);
  const NotificationStatusFacts off{false, coordinator.notifications.notificationPermissionState.get()};
  EXPECT_EQ(coordinator.notifications.notificationStatusFacts.get(), off);

  // The same value again changes nothing, and writes nothing.
  refuseSettingWrites(harness);
  coordinator.setLiveNotificationsEnabled(false);
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);

  // A refused write returns to the stored value and stops there.
  coordinator.setLiveNotificationsEnabled(true);
  EXPECT_FALSE(coordinator.settings.liveNotificationsEnabled.get());
  EXPECT_TRUE(mentionsRefusal(coordinator.interface.warningBanner.get()));
  EXPECT_EQ(storedSetting(harness, "live_notifications_enabled"), "false");
  EXPECT_EQ(coordinator.notifications.notificationStatusFacts.get(), off) << "not refreshed";
  const int statusReads = harness.userNotifications().statusReads;
  harness.loop().drain();
  EXPECT_EQ(harness.userNotifications().statusReads, statusReads) << "no permission request";
}

// Turning notifications on asks the desktop in a task, and asks the user only when the desktop
// has not decided yet.
TEST(CoordinatorSettings, TurningNotificationsOnAsksOnlyAnUndecidedDesktop) {
  using AuthorizationStatus = UserNotificationAuthorizationStatus;
  struct Case {
    const char* name;
    AuthorizationStatus status;
    int requests;
    NotificationPermissionState permission;
  };
  const std::vector<Case> cases = {
      {"undecided, then allowed", AuthorizationStatus::notDetermined, 1, NotificationPermissionState::authorized},
      {"denied before", AuthorizationStatus::denied, 0, NotificationPermissionState::denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.seedSetting("live_notifications_enabled", "false");
    SessionCoordinator& coordinator = harness.launch();
    harness.loop().drain();
    harness.userNotifications().status = c.status;
    harness.userNotifications().statusAfterRequest = AuthorizationStatus::authorized;
    const int requestsBefore = harness.userNotifications().requests;

    coordinator.setLiveNotificationsEnabled(true);
    EXPECT_EQ(storedSetting(harness, "live_notifications_enabled"), "true");
    EXPECT_EQ(harness.userNotifications().requests, requestsBefore) << "asked in a task";
    harness.loop().drain();
    EXPECT_EQ(harness.userNotifications().requests - requestsBefore, c.requests);
    EXPECT_EQ(coordinator.notifications.notificationPermissionState.get(), c.permission);
  }
}

TEST(CoordinatorSettings, TheLoginSwitchWritesAndRemovesTheAutostartEntry) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.interface.warningBanner.set("An earlier warning");

  coordinator.setAutomaticSessionOnLoginEnabled(true);
  EXPECT_EQ(fileBytes(autostartEntry(harness)), kAutostartEntry);
  EXPECT_EQ(storedSetting(harness, "automatic_session_on_login_enabled"), "true");
  EXPECT_TRUE(coordinator.settings.automaticSessionOnLoginEnabled.get());
  // The entry takes effect as written: there is no approval to ask for.
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);

  coordinator.interface.warningBanner.set("An earlier warning");
  coordinator.setAutomaticSessionOnLoginEnabled(false);
  EXPECT_FALSE(std::filesystem::exists(autostartEntry(harness)));
  EXPECT_EQ(storedSetting(harness, "automatic_session_on_login_enabled"), "false");
  EXPECT_FALSE(coordinator.settings.automaticSessionOnLoginEnabled.get());
  EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
}

// When the entry cannot be changed, neither the switch nor its setting moves.
TEST(CoordinatorSettings, ARefusedLoginRegistrationChangesNothing) {
  struct Case {
    const char* name;
    bool turnOn;
    std::function<void(const CoordinatorHarness&)> block;
    const char* inBanner;
  };
  const std::vector<Case> cases = {
      {"a file where the autostart folder belongs", true,
       [](const auto& h) { writeFileBytes(h.folder() / "config" / "autostart", "not a folder"); }, "Could not create"},
      {"an entry of another origin under the name", false,
       [](const auto& h) { writeFileBytes(autostartEntry(h), "[Desktop Entry]\nExec=someone-else\n"); },
       "was not created by Lanternmoss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    sendCrashReports(harness);
    harness.seedSetting("automatic_session_on_login_enabled", c.turnOn ? "false" : "true");
    SessionCoordinator& coordinator = harness.launch();
    c.block(harness);
    coordinator.setAutomaticSessionOnLoginEnabled(c.turnOn);
    EXPECT_EQ(coordinator.settings.automaticSessionOnLoginEnabled.get(), !c.turnOn);
    EXPECT_EQ(storedSetting(harness, "automatic_session_on_login_enabled"), c.turnOn ? "false" : "true");
    ASSERT_TRUE(coordinator.interface.warningBanner.get());
    EXPECT_NE(coordinator.interface.warningBanner.get()->find(c.inBanner), std::string::npos);
    EXPECT_EQ(crashReports(harness.transport()).size(), 1u);
  }
}

// The entry and the switch follow the stored setting, in both directions.
TEST(CoordinatorSettings, ALoginSwitchWhoseSettingCannotBeStoredTakesBackItsEntry) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  refuseSettingWrites(harness);
  coordinator.setAutomaticSessionOnLoginEnabled(true);
  EXPECT_FALSE(std::filesystem::exists(autostartEntry(harness)));
  EXPECT_FALSE(coordinator.settings.automaticSessionOnLoginEnabled.get());
  EXPECT_TRUE(mentionsRefusal(coordinator.interface.warningBanner.get()));

  CoordinatorHarness registered;
  registered.seedSetting("automatic_session_on_login_enabled", "true");
  SessionCoordinator& on = registered.launch();
  on.setLaunchAtLoginRegistration(true);
  refuseSettingWrites(registered);
  on.setAutomaticSessionOnLoginEnabled(false);
  EXPECT_EQ(fileBytes(autostartEntry(registered)), kAutostartEntry);
  EXPECT_TRUE(on.settings.automaticSessionOnLoginEnabled.get());
  EXPECT_TRUE(mentionsRefusal(on.interface.warningBanner.get()));
}

// A face sample as the camera's attention analysis reports it.
AttentionInferenceSnapshot faceSample(std::optional<double> eyeMidY) {
  AttentionInferenceSnapshot sample;
  sample.headPose = HeadPose::forward;
  sample.metrics.pitchDegrees = 4.5;
  sample.metrics.yawDegrees = -2.25;
  sample.metrics.rollDegrees = 1;
  sample.metrics.eyeMidY = eyeMidY;
  return sample;
}

// Delivers a frame once the next analysis is due, and lets the watcher analyse it.
void analyseNextFrame(CoordinatorHarness& harness) {
  harness.loop().advance(3);
  ASSERT_TRUE(harness.camera().deliver());
  harness.loop().drain();
}

TEST(CoordinatorSettings, TheBaselineIsRefusedWithoutAttentionChecksOrAFaceSample) {
  CoordinatorHarness harness;
  harness.seedSetting("attention_signals_enabled", "false");
  SessionCoordinator& coordinator = harness.launch();
  coordinator.inputs.lastAttentionInference = faceSample(0.4);
  coordinator.saveAttentionReference();
  EXPECT_EQ(coordinator.interface.warningBanner.get(), "Enable attention checks before setting a baseline.");

  coordinator.inputs.lastAttentionInference.reset();
  coordinator.setAttentionSignalsEnabled(true);
  coordinator.saveAttentionReference();
  EXPECT_EQ(coordinator.interface.warningBanner.get(), "Wait for a clear face sample before calibrating.");
  EXPECT_EQ(storedSetting(harness, "attention_calibration"), std::nullopt);
  EXPECT_EQ(coordinator.settings.attentionCalibration.get(), std::nullopt);
  EXPECT_FALSE(captured(harness, "attention_baseline_captured"));
}

// The baseline is stored, shown and handed to the camera, whose next frame is judged against
// it; turning attention checks off and on again hands it back.
TEST(CoordinatorSettings, TheBaselineReachesTheStoreAndTheCamera) {
  for (const std::optional<double> eyeMidY : {std::optional<double>(0.42), std::optional<double>()}) {
    SCOPED_TRACE(eyeMidY ? "with the eyes measured" : "without the eyes");
    CoordinatorHarness harness;
    harness.cameraPermission = std::make_shared<FakeCameraPermission>(CameraPermissionState::authorized);
    SessionCoordinator& coordinator = harness.launch();
    startCameraSession(harness);
    coordinator.inputs.lastAttentionInference = faceSample(eyeMidY);
    harness.clock().advance(5);
    coordinator.tick();

    coordinator.saveAttentionReference();
    const AttentionCalibration expected{harness.clock().now(), 4.5, -2.25, 1, eyeMidY};
    EXPECT_EQ(coordinator.settings.attentionCalibration.get(), expected);
    EXPECT_EQ(coordinator.store().attentionCalibration(), expected);
    const Json stored = harness.rows(
        "SELECT json_extract(value_json, '$.baselinePitchDegrees') AS pitch, json_type(value_json, "
        "'$.baselineEyeMidY') AS eye FROM app_settings WHERE key = 'attention_calibration';");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at("pitch"), 4.5);
    EXPECT_EQ(stored[0].at("eye").is_null(), !eyeMidY);
    EXPECT_EQ(coordinator.interface.warningBanner.get(), "Saved a local attention reference for this computer.");
    EXPECT_EQ(harness.capturedEvents().back(), "attention_baseline_captured");
    analyseNextFrame(harness);
    EXPECT_EQ(harness.analysedWithCalibration->back(), expected);

    coordinator.setAttentionSignalsEnabled(false);
    EXPECT_EQ(storedSetting(harness, "attention_signals_enabled"), "false");
    EXPECT_EQ(coordinator.inputs.liveHeadPose.get(), std::nullopt);
    EXPECT_EQ(coordinator.inputs.liveDisplayAttentionConfidence.get(), std::nullopt);
    EXPECT_EQ(coordinator.inputs.liveAttentionEvidence.get(), std::nullopt);
    EXPECT_EQ(coordinator.inputs.liveAttentionMode.get(), AttentionMode::disabled);
    EXPECT_EQ(coordinator.inputs.lastAttentionInference, std::nullopt);
    EXPECT_EQ(coordinator.store().attentionCalibration(), expected) << "the baseline stays stored";
    analyseNextFrame(harness);
    EXPECT_FALSE(harness.analysedWithAttention->back());

    coordinator.setAttentionSignalsEnabled(true);
    analyseNextFrame(harness);
    EXPECT_TRUE(harness.analysedWithAttention->back());
    EXPECT_EQ(harness.analysedWithCalibration->back(), expected);

    coordinator.clearAttentionReference();
    EXPECT_EQ(storedSetting(harness, "attention_calibration"), std::nullopt);
    EXPECT_EQ(coordinator.settings.attentionCalibration.get(), std::nullopt);
    EXPECT_EQ(coordinator.interface.warningBanner.get(), "Cleared the local attention reference.");
    analyseNextFrame(harness);
    EXPECT_EQ(harness.analysedWithCalibration->back(), std::nullopt);
  }
}

TEST(CoordinatorSettings, ABaselineThatCannotBeStoredIsNeitherKeptNorHandedOn) {
  CoordinatorHarness harness;
  sendCrashReports(harness);
  SessionCoordinator& coordinator = harness.launch();
  coordinator.inputs.lastAttentionInference = faceSample(0.5);
  refuseSettingWrites(harness);
  coordinator.saveAttentionReference();
  EXPECT_FALSE(coordinator.settings.attentionCalibration.get()) << "back to the stored absence";
  EXPECT_TRUE(mentionsRefusal(coordinator.interface.warningBanner.get()));
  EXPECT_EQ(crashReports(harness.transport()).size(), 1u);
  EXPECT_FALSE(captured(harness, "attention_baseline_captured"));
}

}  // namespace
}  // namespace lanternmoss::test
