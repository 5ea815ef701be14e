#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/AppCopyBundleStore.hpp"
#include "tests/coordinator/SettingsReads.hpp"

namespace lanternmoss::test {
namespace {

using Names = std::vector<std::string>;
using M = FocusSessionMode;

TEST(CoordinatorOnboarding, ContinuingStoresTheVersionClosesTheSheetAndReportsBothSteps) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  ASSERT_TRUE(coordinator.interface.showsFirstOpenOnboarding.get());
  harness.analytics().captures.clear();

  coordinator.completeFirstOpenOnboarding();
  EXPECT_EQ(harness.capturedEvents(),
            (Names{"first_open_onboarding_continue_clicked", "first_open_onboarding_completed"}));
  EXPECT_EQ(harness.lastCapture("first_open_onboarding_completed").at("onboarding_version"), "2026_03_app_v1");
  EXPECT_EQ(storedSetting(harness, "first_open_onboarding_completed_version"), "2026_03_app_v1");
  EXPECT_FALSE(coordinator.interface.showsFirstOpenOnboarding.get());

  harness.quit();
  harness.launch();
  EXPECT_FALSE(harness.coordinator().interface.showsFirstOpenOnboarding.get());
  EXPECT_EQ(harness.capturedEvents(), Names{"app_opened"});
}

TEST(CoordinatorOnboarding, ARefusedWriteKeepsTheSheetOpenAfterTheClickWasReported) {
  CoordinatorHarness harness;
  sendCrashReports(harness);
  SessionCoordinator& coordinator = harness.launch();
  harness.analytics().captures.clear();
  refuseSettingWrites(harness);
  coordinator.completeFirstOpenOnboarding();
  EXPECT_EQ(harness.capturedEvents(), Names{"first_open_onboarding_continue_clicked"});
  EXPECT_TRUE(coordinator.interface.showsFirstOpenOnboarding.get());
  ASSERT_TRUE(coordinator.interface.warningBanner.get());
  EXPECT_EQ(coordinator.interface.warningBanner.get()->rfind("Lanternmoss could not read or save its data.", 0), 0u);
  EXPECT_EQ(crashReports(harness.transport()).size(), 1u);
}

// Closing the prompt clears the goal and offers the mode choice again at the next opening.
TEST(CoordinatorStartPrompt, ClosingClearsTheGoalAndOffersTheModePickerAgain) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.presentSessionStartPrompt(false, false);
  coordinator.interface.sessionStartGoalText.set("Chapter 3");
  ASSERT_TRUE(coordinator.interface.showsSessionStartPrompt.get());
  ASSERT_FALSE(coordinator.interface.sessionStartShowsModePicker.get());

  coordinator.dismissSessionStartPrompt();
  EXPECT_FALSE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_TRUE(coordinator.interface.sessionStartShowsModePicker.get());
  EXPECT_EQ(coordinator.interface.sessionStartGoalText.get(), "");
}

// The start button reports the prompt as it stands, starts from it, closes it and reports the
// start.
TEST(CoordinatorStartConfirmation, TheStartButtonReportsStartsAndClosesThePrompt) {
  CoordinatorHarness harness;
  harness.cameraPermission = std::make_shared<FakeCameraPermission>(CameraPermissionState::authorized);
  harness.seedSetting("focus_scoring_mode", "strict");
  SessionCoordinator& coordinator = harness.launch();
  harness.loop().drain();
  coordinator.presentSessionStartPrompt(true, true);
  coordinator.selectSessionStartMode(M::mixedStudy, std::nullopt);
  coordinator.interface.sessionStartGoalText.set("  Organic chemistry  ");
  harness.analytics().captures.clear();

  coordinator.confirmSessionStart("session_start_prompt");
  EXPECT_EQ(harness.capturedEvents(), (Names{"session_start_intent_clicked", "session_started"}));
  const TelemetryPayload intent = harness.lastCapture("session_start_intent_clicked");
  EXPECT_EQ(intent.at("surface_id"), "session_start_prompt");
  EXPECT_EQ(intent.at("scoring_mode"), "permissive");
  EXPECT_EQ(intent.at("phone_detection_enabled"), true);

  const TelemetryPayload started = harness.lastCapture("session_started");
  EXPECT_EQ(started.at("is_first_started_session"), true);
  EXPECT_EQ(started.at("session_mode"), "mixed_study");
  EXPECT_EQ(started.at("session_origin"), "manual");
  EXPECT_EQ(started.at("scoring_mode"), "permissive");
  EXPECT_EQ(started.at("sampling_mode"), "standard");
  EXPECT_EQ(started.at("camera_tracking_enabled"), true);
  EXPECT_EQ(started.at("phone_detection_enabled"), true);
  EXPECT_EQ(started.at("requires_attention_for_focus"), false);
  EXPECT_EQ(started.at("surface_id"), "session_start_prompt");

  const Json session = harness.rows("SELECT goal_text, scoring_mode, session_mode FROM focus_sessions;").at(0);
  EXPECT_EQ(session.at("goal_text"), "Organic chemistry");
  EXPECT_EQ(session.at("scoring_mode"), "permissive");
  EXPECT_EQ(session.at("session_mode"), "mixed_study");
  EXPECT_FALSE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_EQ(coordinator.interface.sessionStartGoalText.get(), "");
  EXPECT_TRUE(coordinator.interface.sessionStartShowsModePicker.get());

  // The second start is no longer the first, and takes the scoring setting outside mixed
  // study; the home screen's own button names its surface.
  coordinator.stopSessionManually();
  coordinator.selectSessionStartMode(M::screenFocus, std::nullopt);
  coordinator.confirmSessionStart("home");
  const TelemetryPayload second = harness.lastCapture("session_started");
  EXPECT_EQ(second.at("is_first_started_session"), false);
  EXPECT_EQ(second.at("scoring_mode"), "strict");
  EXPECT_EQ(second.at("surface_id"), "home");
}

TEST(CoordinatorStartConfirmation, ALoginStartIsReportedAsSuch) {
  CoordinatorHarness harness;
  harness.launchedAsLoginItem = true;
  harness.seedSetting("automatic_session_on_login_enabled", "true");
  harness.launch();
  const TelemetryPayload started = harness.lastCapture("session_started");
  EXPECT_EQ(started.at("session_origin"), "auto_login");
  EXPECT_EQ(started.at("session_mode"), "camera_less");
  EXPECT_EQ(started.at("surface_id"), "auto_login");
  EXPECT_EQ(started.at("is_first_started_session"), true);
}

TEST(CoordinatorStartConfirmation, AFailedStartLeavesThePromptOpen) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  coordinator.presentSessionStartPrompt(true, true);
  sqlite3Tool(harness.databasePath(),
              "CREATE TRIGGER refuse BEFORE INSERT ON focus_sessions BEGIN SELECT RAISE(ABORT, 'The disk said no'); "
              "END;");
  coordinator.confirmSessionStart("session_start_prompt");
  EXPECT_TRUE(coordinator.interface.showsSessionStartPrompt.get());
  EXPECT_EQ(harness.capturedEvents().back(), "session_start_intent_clicked");
}

// The camera switch pulls the phone and attention switches along, by mode; the attention
// switch holds only with the camera on and attention checks on.
TEST(CoordinatorStartPromptSwitches, TheCameraAndAttentionSwitchesFollowTheModeAndTheSettings) {
  struct Case {
    M mode;
    bool attentionChecks;
    bool turnOn;
    bool camera, phone, attention;  // the three switches afterwards
  };
  const std::vector<Case> cases = {
      {M::cameraLess, true, true, false, false, false},
      {M::screenFocus, true, true, true, false, true},
      {M::screenFocus, false, true, true, false, false},
      {M::mixedStudy, true, true, true, true, false},
      {M::strictAccountability, true, true, true, true, true},
      {M::strictAccountability, false, true, true, true, false},
      {M::strictAccountability, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.mode)) + (c.attentionChecks ? ", checks on" : ", checks off") +
                 (c.turnOn ? ", camera turned on" : ", camera turned off"));
    CoordinatorHarness harness;
    harness.seedSetting("attention_signals_enabled", c.attentionChecks ? "true" : "false");
    SessionCoordinator& coordinator = harness.launch();
    coordinator.selectSessionStartMode(c.mode, std::nullopt);
    // Start from the opposite of what the switch will do.
    coordinator.interface.sessionStartCameraTrackingEnabled.set(!c.turnOn);
    coordinator.interface.sessionStartPhoneDetectionEnabled.set(!c.phone);
    coordinator.interface.sessionStartRequiresAttentionForFocus.set(!c.attention);
    coordinator.updateSessionStartCameraTracking(c.turnOn);
    EXPECT_EQ(coordinator.interface.sessionStartCameraTrackingEnabled.get(), c.camera);
    EXPECT_EQ(coordinator.interface.sessionStartPhoneDetectionEnabled.get(), c.phone);
    EXPECT_EQ(coordinator.interface.sessionStartRequiresAttentionForFocus.get(), c.attention);
  }

  struct AttentionCase {
    bool attentionChecks;
    bool camera;
    bool asked;
    bool holds;
  };
  for (const AttentionCase& c : std::vector<AttentionCase>{{true, true, true, true},
                                                           {true, false, true, false},
                                                           {false, true, true, false},
                                                           {true, true, false, false}}) {
    CoordinatorHarness harness;
    harness.seedSetting("attention_signals_enabled", c.attentionChecks ? "true" : "false");
    SessionCoordinator& coordinator = harness.launch();
    coordinator.selectSessionStartMode(M::screenFocus, std::nullopt);
    coordinator.interface.sessionStartCameraTrackingEnabled.set(c.camera);
    coordinator.updateSessionStartRequiresAttention(c.asked);
    EXPECT_EQ(coordinator.interface.sessionStartRequiresAttentionForFocus.get(), c.holds)
        << c.attentionChecks << c.camera << c.asked;
  }
}

// The prompt shows the control copy unless experiments and telemetry are both on, and reading
// it reports no exposure.
TEST(CoordinatorStartPromptCopy, ThePromptShowsTheCopyOfTheAssignedVariant) {
  struct Case {
    const char* name;
    bool experiments;
    bool analytics;
    ExperimentVariant shown;
  };
  const std::vector<Case> cases = {
      {"experiments and telemetry on", true, true, ExperimentVariant::outcomeFramed},
      {"experiments off", false, true, ExperimentVariant::control},
      {"telemetry off", true, false, ExperimentVariant::control},
  };
  const auto copy = [](ExperimentVariant variant, AppCopyField field) {
    return AppCopyBundleStore::copyString(ExperimentKey::sessionStartCopyV1, variant, field);
  };
  ASSERT_NE(copy(ExperimentVariant::control, AppCopyField::sessionStartPromptHeadline),
            copy(ExperimentVariant::outcomeFramed, AppCopyField::sessionStartPromptHeadline));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.policy.experimentsEnabled = c.experiments;
    harness.analyticsEnabled = c.analytics;
    SessionCoordinator& coordinator = harness.launch();
    harness.analytics().flags["session_start_copy_v1"] = {"session_start_copy_v1", true, "outcome_framed"};
    harness.analytics().captures.clear();
    EXPECT_EQ(coordinator.sessionStartPromptTitleCopy(), copy(c.shown, AppCopyField::sessionStartPromptTitle));
    EXPECT_EQ(coordinator.sessionStartPromptHeadlineCopy(), copy(c.shown, AppCopyField::sessionStartPromptHeadline));
    EXPECT_EQ(coordinator.sessionStartPromptDetailCopy(), copy(c.shown, AppCopyField::sessionStartPromptDetail));
    EXPECT_TRUE(harness.capturedEvents().empty());
  }
}

}  // namespace
}  // namespace lanternmoss::test
