#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordinator/LiveNotifications.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {
namespace {

struct Switches {
  bool camera;
  bool phone;
  bool attention;
  bool operator==(const Switches&) const = default;
};

Switches promptSwitches(const SessionCoordinator& coordinator) {
  return {coordinator.interface.sessionStartCameraTrackingEnabled.get(),
          coordinator.interface.sessionStartPhoneDetectionEnabled.get(),
          coordinator.interface.sessionStartRequiresAttentionForFocus.get()};
}

Json sessionRow(const CoordinatorHarness& harness) {
  return harness.rows(
      "SELECT goal_text, session_mode, scoring_mode, camera_tracking_enabled AS camera, phone_detection_enabled AS "
      "phone, requires_attention_for_focus AS attention, sampling_mode, session_origin FROM focus_sessions;");
}

TEST(CoordinatorStartPrompt, OpeningWithTheRememberedModeAppliesThatModesSwitches) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.presentSessionStartPrompt(true, true);
  EXPECT_TRUE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_TRUE(coordinator.interface.sessionStartShowsModePicker.get());
  // Nothing remembered: mixed study, camera and phone on, attention off.
  EXPECT_EQ(coordinator.interface.sessionStartMode.get(), FocusSessionMode::mixedStudy);
  EXPECT_EQ(promptSwitches(coordinator), (Switches{true, true, false}));

  harness.seedSetting("remembered_session_start_mode", "offscreen_study");
  coordinator.presentSessionStartPrompt(true, false);
  EXPECT_EQ(coordinator.interface.sessionStartMode.get(), FocusSessionMode::mixedStudy);
  EXPECT_FALSE(coordinator.interface.sessionStartShowsModePicker.get());

  harness.seedSetting("remembered_session_start_mode", "strict_accountability");
  coordinator.presentSessionStartPrompt(true, true);
  EXPECT_EQ(coordinator.interface.sessionStartMode.get(), FocusSessionMode::strictAccountability);
  EXPECT_EQ(promptSwitches(coordinator), (Switches{true, true, true}));

  // Without the remembered mode the prompt keeps what it shows.
  coordinator.interface.sessionStartPhoneDetectionEnabled.set(false);
  coordinator.presentSessionStartPrompt(false, true);
  EXPECT_EQ(promptSwitches(coordinator), (Switches{true, false, true}));
}

TEST(CoordinatorStartPrompt, EachModePresetsTheSwitchesEvenWhenPickedAgain) {
  struct Case {
    FocusSessionMode mode;
    bool attentionSignals;
    Switches switches;
  };
  const std::vector<Case> cases = {
      {FocusSessionMode::screenFocus, true, {true, false, true}},
      {FocusSessionMode::screenFocus, false, {true, false, false}},
      {FocusSessionMode::mixedStudy, true, {true, true, false}},
      {FocusSessionMode::strictAccountability, true, {true, true, true}},
      {FocusSessionMode::strictAccountability, false, {true, true, false}},
      {FocusSessionMode::cameraLess, true, {false, false, false}},
  };
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  for (const Case& c : cases) {
    coordinator.settings.attentionSignalsEnabled.set(c.attentionSignals);
    coordinator.selectSessionStartMode(c.mode, "mode_card");
    coordinator.interface.sessionStartCameraTrackingEnabled.set(!c.switches.camera);
    coordinator.selectSessionStartMode(c.mode, "mode_card");
    EXPECT_EQ(coordinator.interface.sessionStartMode.get(), c.mode);
    EXPECT_EQ(promptSwitches(coordinator), c.switches) << rawValue(c.mode) << " " << c.attentionSignals;
  }
}

TEST(CoordinatorStartPrompt, WithoutAnyCameraThePromptsCameraChoicesAreCleared) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.inputs.cameraPermissionState.set(CameraPermissionState::denied);
  coordinator.selectSessionStartMode(FocusSessionMode::mixedStudy, std::nullopt);
  EXPECT_EQ(promptSwitches(coordinator), (Switches{true, true, false}));  // a refusal leaves the prompt alone

  coordinator.inputs.cameraPermissionState.set(CameraPermissionState::unavailable);
  coordinator.selectSessionStartMode(FocusSessionMode::strictAccountability, std::nullopt);
  EXPECT_EQ(promptSwitches(coordinator), (Switches{false, false, true}));
  EXPECT_TRUE(harness.rows("SELECT * FROM app_settings WHERE key LIKE 'remembered_%';").empty());

  coordinator.interface.sessionStartCameraTrackingEnabled.set(true);
  coordinator.clearUnavailableCameraStartChoices(true);
  EXPECT_EQ(promptSwitches(coordinator), (Switches{false, false, true}));
  EXPECT_EQ(harness.rows("SELECT key, value_json FROM app_settings WHERE key LIKE 'remembered_%' ORDER BY key;"),
            parseJson(R"([{"key":"remembered_camera_tracking_enabled","value_json":"false"},
                          {"key":"remembered_phone_detection_enabled","value_json":"false"}])"));
}

TEST(CoordinatorStart, TheConfirmationTurnsThePromptIntoTheSessionsSettings) {
  struct Case {
    const char* name;
    FocusSessionMode mode;
    Switches prompt;
    CameraPermissionState permission;
    bool attentionSignals;
    std::optional<bool> attentionOverride;
    const char* scoring;
    Switches session;
    const char* rememberedCamera;
    const char* rememberedPhone;
  };
  using Permission = CameraPermissionState;
  const std::vector<Case> cases = {
      {"screen focus",
       FocusSessionMode::screenFocus,
       {true, false, true},
       Permission::authorized,
       true,
       std::nullopt,
       "strict",
       {true, false, true},
       "true",
       "false"},
      {"mixed study scores permissively",
       FocusSessionMode::mixedStudy,
       {true, true, false},
       Permission::authorized,
       true,
       std::nullopt,
       "permissive",
       {true, true, true},
       "true",
       "true"},
      {"strict with the camera denied",
       FocusSessionMode::strictAccountability,
       {true, true, true},
       Permission::denied,
       true,
       std::nullopt,
       "strict",
       {false, false, false},
       "true",
       "true"},
      {"restricted",
       FocusSessionMode::screenFocus,
       {true, true, true},
       Permission::restricted,
       true,
       true,
       "strict",
       {false, false, false},
       "true",
       "true"},
      {"phone without the camera",
       FocusSessionMode::strictAccountability,
       {false, true, true},
       Permission::authorized,
       true,
       std::nullopt,
       "strict",
       {false, false, false},
       "false",
       "true"},
      {"attention signals off",
       FocusSessionMode::screenFocus,
       {true, false, true},
       Permission::authorized,
       false,
       true,
       "strict",
       {true, false, false},
       "true",
       "false"},
      {"attention turned down",
       FocusSessionMode::screenFocus,
       {true, false, true},
       Permission::notDetermined,
       true,
       false,
       "strict",
       {true, false, false},
       "true",
       "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    coordinator.settings.attentionSignalsEnabled.set(c.attentionSignals);
    coordinator.inputs.cameraPermissionState.set(c.permission);
    coordinator.interface.sessionStartCameraTrackingEnabled.set(c.prompt.camera);
    coordinator.interface.sessionStartPhoneDetectionEnabled.set(c.prompt.phone);
    coordinator.confirmSessionStartPrompt(" \n", c.attentionOverride, std::nullopt, c.mode, "home");

    const Json row = sessionRow(harness).at(0);
    EXPECT_EQ(row.at("goal_text"), "Study");  // a blank goal
    EXPECT_EQ(row.at("session_mode"), rawValue(c.mode));
    EXPECT_EQ(row.at("scoring_mode"), c.scoring);
    EXPECT_EQ((Switches{row.at("camera") == 1, row.at("phone") == 1, row.at("attention") == 1}), c.session);
    EXPECT_EQ(row.at("session_origin"), "manual");
    EXPECT_EQ(row.at("sampling_mode"), "standard");
    const auto setting = [&](const char* key) {
      return harness.rows(std::string("SELECT value_json FROM app_settings WHERE key = '") + key + "';")
          .at(0)
          .at("value_json");
    };
    EXPECT_EQ(setting("remembered_session_start_mode"), rawValue(c.mode));
    EXPECT_EQ(setting("remembered_camera_tracking_enabled"), c.rememberedCamera);
    EXPECT_EQ(setting("remembered_phone_detection_enabled"), c.rememberedPhone);
    EXPECT_EQ(coordinator.live.currentSession.get()->sessionMode, c.mode);
  }
}

TEST(CoordinatorStart, AStartClearsTheBannerAndTheLiveCounters) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.interface.warningBanner.set("Something earlier");
  coordinator.live.violationCount.set(4);
  coordinator.live.ignoreOnceUntil.set(harness.clock().now() + 100);
  coordinator.liveNotifications().lastNotificationKey = "key";
  coordinator.liveNotifications().lastNotificationAt = harness.clock().now();
  coordinator.liveNotifications().lastNegativeNotificationSessionID = "S";
  coordinator.confirmSessionStartPrompt("Essay", std::nullopt, std::nullopt, FocusSessionMode::cameraLess, "home");
  EXPECT_FALSE(coordinator.interface.warningBanner.get());
  EXPECT_EQ(coordinator.live.violationCount.get(), 0);
  EXPECT_FALSE(coordinator.live.ignoreOnceUntil.get());
  EXPECT_FALSE(coordinator.liveNotifications().lastNotificationKey);
  EXPECT_FALSE(coordinator.liveNotifications().lastNotificationAt);
  EXPECT_FALSE(coordinator.liveNotifications().lastNegativeNotificationSessionID);
  EXPECT_EQ(coordinator.live.currentSession.get()->startedAt, harness.clock().now());
}

TEST(CoordinatorStart, AStartWithABrowserInFrontRecordsThePageTheExtensionReported) {
  struct Case {
    const char* name;
    std::optional<std::string> frontmost;
    bool sameDomainStored;
    std::optional<std::string> browser;
  };
  const std::vector<Case> cases = {
      {"Safari in front", "com.apple.Safari", false, "Safari"},
      {"Chrome in front", "com.google.Chrome", false, "Chrome"},
      {"another application", "com.apple.TextEdit", false, std::nullopt},
      {"nothing known in front", std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    const Date reported = harness.clock().now() - 30;  // before the session starts
    coordinator.inputs.liveFrontmostAppBundleID.set(c.frontmost);
    coordinator.inputs.liveBrowserDomain.set("example.org");
    coordinator.inputs.liveBrowserPageTitle.set("Example");
    coordinator.inputs.lastBrowserExtensionMessageAt.set(reported);
    coordinator.confirmSessionStartPrompt("Essay", std::nullopt, std::nullopt, FocusSessionMode::cameraLess, "home");

    const Json events = harness.rows(
        "SELECT ts, json_extract(payload_json, '$.browser') AS browser, json_extract(payload_json, '$.domain') AS "
        "domain, json_extract(payload_json, '$.urlScheme') AS scheme, json_extract(payload_json, '$.pageTitle') AS "
        "title FROM bucket_events WHERE bucket_id = 'raw.browser_domain';");
    if (!c.browser) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    // Not before the session: the later of its start and the extension's last message.
    EXPECT_EQ(events[0].at("ts").get<double>(), coordinator.live.currentSession.get()->startedAt);
    EXPECT_EQ(events[0].at("browser"), *c.browser);
    EXPECT_EQ(events[0].at("domain"), "example.org");
    EXPECT_EQ(events[0].at("scheme"), "https");
    EXPECT_EQ(events[0].at("title"), "Example");
    ASSERT_TRUE(coordinator.live.latestBrowserDomainEvent);
    EXPECT_EQ(coordinator.interface.selectedSessionBrowserDomainEvents.get().size(), 1u);

    // Resuming with the same page already stored adds nothing.
    coordinator.pauseSessionManually();
    coordinator.resumeSession();
    EXPECT_EQ(harness.rows("SELECT id FROM bucket_events WHERE bucket_id = 'raw.browser_domain';").size(), 1u);
  }
}

TEST(CoordinatorStart, LosingTheCameraTurnsTheSessionsCameraOffAndSaysWhy) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.inputs.cameraPermissionState.set(CameraPermissionState::authorized);
  coordinator.interface.sessionStartCameraTrackingEnabled.set(true);
  coordinator.interface.sessionStartPhoneDetectionEnabled.set(true);
  coordinator.confirmSessionStartPrompt("Essay", true, std::nullopt, FocusSessionMode::strictAccountability, "home");
  ASSERT_TRUE(coordinator.live.currentSession.get()->cameraTrackingEnabled);

  coordinator.applyCameraAvailabilityAtStart(CameraPermissionState::authorized, CameraPermissionState::denied);
  const FocusSessionRecord& session = *coordinator.live.currentSession.get();
  EXPECT_FALSE(session.cameraTrackingEnabled);
  EXPECT_FALSE(session.phoneDetectionEnabled);
  EXPECT_FALSE(session.requiresAttentionForFocus);
  EXPECT_EQ(sessionRow(harness).at(0).at("camera"), 0);
  EXPECT_EQ(promptSwitches(coordinator).camera, false);
  EXPECT_EQ(coordinator.interface.warningBanner.get(),
            "Camera access was denied, so this session will continue without camera tracking.");

  // Nothing tracks the camera any more and the prompt's switch is off: nothing to say.
  coordinator.interface.warningBanner.set(std::nullopt);
  coordinator.applyCameraAvailabilityAtStart(CameraPermissionState::denied, CameraPermissionState::restricted);
  coordinator.applyCameraAvailabilityAtStart(CameraPermissionState::restricted, CameraPermissionState::denied);
  coordinator.applyCameraAvailabilityAtStart(CameraPermissionState::denied, CameraPermissionState::authorized);
  EXPECT_FALSE(coordinator.interface.warningBanner.get());
}

TEST(CoordinatorStart, WithoutASessionADeniedCameraStillTurnsThePromptOffAndSaysWhy) {
  struct Case {
    CameraPermissionState state;
    std::optional<std::string> banner;
  };
  const std::vector<Case> cases = {
      {CameraPermissionState::denied,
       "Camera access was denied, so this session will continue without camera tracking."},
      {CameraPermissionState::restricted, std::nullopt},  // only a denial changes an idle prompt
      {CameraPermissionState::unavailable, std::nullopt},
  };
  for (const Case& c : cases) {
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    coordinator.interface.sessionStartCameraTrackingEnabled.set(true);
    coordinator.applyCameraAvailabilityAtStart(CameraPermissionState::authorized, c.state);
    EXPECT_EQ(coordinator.interface.warningBanner.get(), c.banner) << rawValue(c.state);
    EXPECT_EQ(coordinator.interface.sessionStartCameraTrackingEnabled.get(), !c.banner) << rawValue(c.state);
  }
}

}  // namespace
}  // namespace lanternmoss::test
