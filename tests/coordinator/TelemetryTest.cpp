#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordinator/SessionTelemetry.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

constexpr double kDay = 86400;

using Names = std::vector<std::string>;

std::string setting(const CoordinatorHarness& harness, const std::string& key) {
  const Json rows = harness.rows("SELECT value_json FROM app_settings WHERE key = '" + key + "';");
  return rows.empty() ? "<none>" : rows.at(0).at("value_json").get<std::string>();
}

// The stored preference, the build's policy and what the coordinator makes of them.
TEST(CoordinatorTelemetry, TheEffectiveStateNeedsConsentAndAProviderTheBuildAllows) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> stored;
    bool postHogAllowed;
    bool sentryAllowed;
    TelemetryMode mode;
    bool effective;
    std::string storedEnabled;
    std::string storedSource;
  };
  const std::vector<Case> cases = {
      {"first launch, default on", {}, true, false, TelemetryMode::optInAnonymous, true, "true", "policy_default"},
      {"first launch under mode disabled", {}, true, true, TelemetryMode::disabled, false, "false", "policy_default"},
      {"the user said yes but nothing resolved it",
       {{"telemetry_preference_source", "user_choice"}, {"telemetry_enabled", "true"}},
       true,
       false,
       TelemetryMode::optInAnonymous,
       false,
       "true",
       "user_choice"},
      {"the user said yes and no provider is allowed",
       {{"telemetry_preference_source", "user_choice"},
        {"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"}},
       false,
       false,
       TelemetryMode::optInAnonymous,
       false,
       "true",
       "user_choice"},
      {"a user's yes outlives a disabled mode",
       {{"telemetry_preference_source", "user_choice"},
        {"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"}},
       false,
       true,
       TelemetryMode::disabled,
       true,
       "true",
       "user_choice"},
      {"a policy's yes follows the new build's default",
       {{"telemetry_preference_source", "policy_default"},
        {"telemetry_enabled", "true"},
        {"telemetry_consent_resolved", "true"}},
       true,
       false,
       TelemetryMode::disabled,
       false,
       "false",
       "policy_default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    for (const auto& [key, value] : c.stored) harness.seedSetting(key, value);
    harness.policy.postHogEnabled = c.postHogAllowed;
    harness.policy.sentryEnabled = c.sentryAllowed;
    harness.policy.telemetryMode = c.mode;
    SessionCoordinator& coordinator = harness.launch();
    EXPECT_EQ(coordinator.settings.telemetryEnabled.get(), c.effective);
    EXPECT_TRUE(coordinator.settings.telemetryConsentResolved.get() || c.stored.size() == 2);
    EXPECT_EQ(setting(harness, "telemetry_enabled"), c.storedEnabled);
    EXPECT_EQ(setting(harness, "telemetry_preference_source"), c.storedSource);
    EXPECT_EQ(rawValue(*coordinator.settings.telemetryPreferenceSource.get()), c.storedSource);
    coordinator.reloadFromStore();  // the reload reads the same
    EXPECT_EQ(coordinator.settings.telemetryEnabled.get(), c.effective);
  }
}

TEST(CoordinatorTelemetry, AFirstLaunchIsCountedOnceAndReturnsOnLaterCalendarDays) {
  CoordinatorHarness harness;
  harness.launch();
  EXPECT_EQ(harness.capturedEvents(), (Names{"first_open_onboarding_viewed", "app_opened", "app_installed"}));
  EXPECT_EQ(harness.lastCapture("app_opened").at("launch_context"), "standard");
  EXPECT_EQ(harness.lastCapture("first_open_onboarding_viewed").at("onboarding_version"), "2026_03_app_v1");
  EXPECT_EQ(setting(harness, "first_launch_at"), std::to_string(static_cast<long long>(kHarnessStart)) + ".0");
  EXPECT_EQ(setting(harness, "telemetry_install_tracked_at"), setting(harness, "first_launch_at"));

  harness.seedSetting("first_open_onboarding_completed_version", "2026_03_app_v1");
  harness.quit();
  harness.clock().advance(3600);  // the same day
  harness.launch();
  EXPECT_EQ(harness.capturedEvents(), (Names{"app_opened"}));

  harness.quit();
  harness.clock().set(kHarnessStart - 9 * 3600 + kDay + 60);  // a minute after the next midnight
  harness.launchedAsLoginItem = true;
  harness.launch();
  EXPECT_EQ(harness.capturedEvents(), (Names{"app_opened", "user_day_1_return"}));
  EXPECT_EQ(harness.lastCapture("app_opened").at("launch_context"), "login_item");
  EXPECT_EQ(harness.lastCapture("user_day_1_return").at("days_since_install"), 1);

  harness.quit();
  harness.clock().advance(kDay);
  harness.launch();
  EXPECT_EQ(harness.capturedEvents(), (Names{"app_opened"}));
}

TEST(CoordinatorTelemetry, AFirstReturnAfterTenDaysSendsBothReturns) {
  CoordinatorHarness harness;
  harness.launch();
  harness.quit();
  harness.clock().advance(10 * kDay);
  harness.launch();
  EXPECT_EQ(harness.capturedEvents(),
            (Names{"first_open_onboarding_viewed", "app_opened", "user_day_1_return", "user_day_7_return"}));
}

TEST(CoordinatorTelemetry, WithTelemetryOffNothingIsSentButTheFirstLaunchIsStamped) {
  CoordinatorHarness harness;
  harness.analyticsEnabled = false;
  harness.policy.defaultTelemetryEnabledOverride = false;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  coordinator.pauseSessionManually();
  coordinator.stopSessionManually();
  coordinator.interface.selectedDestination.set(AppDestination::challenges);
  EXPECT_TRUE(harness.capturedEvents().empty());
  EXPECT_NE(setting(harness, "first_launch_at"), "<none>");
  EXPECT_EQ(setting(harness, "telemetry_install_tracked_at"), "<none>");  // sent once telemetry is on
}

TEST(CoordinatorTelemetry, EveryEventCarriesTheCommonPropertiesAndOnlyItsOwnKeys) {
  CoordinatorHarness harness;
  harness.policy.distributionChannel = DistributionChannel::website;
  harness.policy.releaseTrack = "beta";
  harness.seedSetting("install_attribution_distribution_channel", "website");
  harness.seedSetting("install_attribution_acquisition_hint", "newsletter");
  harness.seedSetting("install_attribution_decision_id", "d-42");
  harness.seedSetting("install_attribution_issued_at", "1700000000.0");
  harness.seedSetting("install_attribution_expires_at", "1700086400.0");  // expired: still loads
  harness.seedSetting("install_attribution_utm_campaign", "spring");
  SessionCoordinator& coordinator = harness.launch();
  ASSERT_TRUE(coordinator.installAttribution());
  EXPECT_EQ(coordinator.installAttribution()->decisionID, "d-42");

  coordinator.telemetry().capture(TelemetryEventName::sessionPaused,
                                  {{TelemetryPropertyKey::pauseKind, "manual"},
                                   {TelemetryPropertyKey::surfaceID, "not for this event"},
                                   {TelemetryPropertyKey::distributionChannel, "app_store"},
                                   {TelemetryPropertyKey::pauseReason, Json::array({"not", "a", "value"})}});
  const TelemetryPayload payload = harness.lastCapture("session_paused");
  EXPECT_EQ(payload.at("pause_kind"), "manual");
  EXPECT_FALSE(payload.contains("surface_id"));
  EXPECT_FALSE(payload.contains("pause_reason"));
  EXPECT_EQ(payload.at("distribution_channel"), "app_store");  // the event's value wins
  EXPECT_EQ(payload.at("release_track"), "beta");
  EXPECT_EQ(payload.at("telemetry_mode"), "opt_in_anonymous");
  EXPECT_EQ(payload.at("days_since_install"), 0);
  EXPECT_EQ(payload.at("acquisition_decision_id"), "d-42");
  EXPECT_EQ(payload.at("acquisition_hint"), "newsletter");
  EXPECT_EQ(payload.at("utm_campaign"), "spring");
  EXPECT_FALSE(payload.contains("utm_source"));
  EXPECT_TRUE(payload.contains("machine_arch"));
  EXPECT_TRUE(payload.contains("os_major_version"));
  EXPECT_GT(harness.analytics().flushes, 0);
}

TEST(CoordinatorTelemetry, ASessionsCompletionCarriesItsFigures) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  const std::string id = coordinator.live.currentSession.get()->id;
  const Date t0 = harness.clock().now();
  coordinator.store().recordDerivedState(id, SessionState::focused, "productive_app", {}, t0);
  coordinator.store().recordDerivedState(id, SessionState::digitalDistraction, "distracting_domain", {}, t0 + 40);
  coordinator.store().recordDerivedState(id, SessionState::digitalDistraction, "distracting_domain", {}, t0 + 59.5);
  harness.clock().advance(59.5);
  coordinator.live.now.set(harness.clock().now());
  coordinator.stopSessionManually();
  TelemetryPayload completed = harness.lastCapture("session_completed");
  const Json expected = parseJson(R"({"session_duration_seconds": 60, "focus_seconds": 40, "distraction_seconds": 20,
      "neutral_seconds": 0, "phone_seconds": 0, "away_seconds": 0, "unknown_seconds": 0, "interruptions": 1,
      "browser_extension_connected_during_session": false, "is_first_completed_session": true,
      "requires_attention_for_focus": false, "sampling_mode": "standard", "scoring_mode": "strict",
      "session_mode": "camera_less", "session_origin": "manual", "stop_reason": "manual"})");
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(completed.at(key), value) << key;
  EXPECT_DOUBLE_EQ(completed.at("focus_rate").get<double>(), 40.0 / 59.5);

  // The second session, with a page from a browser extension.
  harness.start();
  const std::string second = coordinator.live.currentSession.get()->id;
  coordinator.store().appendEvent(BucketID::rawBrowserDomain, second, harness.clock().now(),
                                  BrowserDomainEventPayload{"Chrome", "example.org", "https", std::nullopt});
  coordinator.stopSessionManually();
  completed = harness.lastCapture("session_completed");
  EXPECT_EQ(completed.at("is_first_completed_session"), false);
  EXPECT_EQ(completed.at("browser_extension_connected_during_session"), true);
  EXPECT_EQ(completed.at("focus_rate"), 0);
}

TEST(CoordinatorTelemetry, TheInactivityStopReportsItsCompletionToo) {
  CoordinatorHarness harness;
  harness.launch();
  harness.start();
  harness.quit();
  harness.clock().advance(4 * 3600);
  harness.launch();
  EXPECT_EQ(harness.lastCapture("session_completed").at("stop_reason"), "inactive_timeout");
  EXPECT_EQ(harness.lastCapture("session_completed").at("session_duration_seconds"), 10800);
}

TEST(CoordinatorTelemetry, OnlyAChangeOfDestinationToChallengesOrAnalyticsIsReported) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.analytics().captures.clear();
  for (AppDestination destination : {AppDestination::home, AppDestination::challenges, AppDestination::challenges,
                                     AppDestination::rules, AppDestination::analytics, AppDestination::analytics})
    coordinator.interface.selectedDestination.set(destination);
  coordinator.history.analyticsPeriod.set(AnalyticsPeriod::week);
  coordinator.interface.selectedDestination.set(AppDestination::home);
  coordinator.interface.selectedDestination.set(AppDestination::analytics);
  EXPECT_EQ(harness.capturedEvents(), (Names{"challenges_tab_viewed", "analytics_viewed", "analytics_viewed"}));
  EXPECT_EQ(harness.analytics().captures[0].properties.at("surface_id"), "sidebar");
  EXPECT_EQ(harness.analytics().captures[1].properties.at("analytics_period"), "today");
  EXPECT_EQ(harness.analytics().captures[2].properties.at("analytics_period"), "week");
}

TEST(CoordinatorTelemetry, AnAccessibilityChangeIsReportedOnce) {
  CoordinatorHarness harness;
  harness.activeWindow().setTrusted(false);
  harness.launch();
  harness.analytics().captures.clear();
  harness.activeWindow().setTrusted(true);
  harness.loop().advance(5);
  EXPECT_EQ(harness.capturedEvents(), (Names{"permission_status_resolved"}));
  EXPECT_EQ(harness.lastCapture("permission_status_resolved").at("permission_kind"), "accessibility");
  EXPECT_EQ(harness.lastCapture("permission_status_resolved").at("permission_status"), "granted");
}

TEST(CoordinatorTelemetry, ThePromptReportsItsOpeningAndOnlyRealModeChanges) {
  CoordinatorHarness harness;
  harness.policy.experimentsEnabled = true;
  SessionCoordinator& coordinator = harness.launch();
  harness.analytics().captures.clear();
  coordinator.presentSessionStartPrompt(true, true);
  coordinator.selectSessionStartMode(FocusSessionMode::mixedStudy, "mode_card");   // already shown
  coordinator.selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);  // no surface
  coordinator.selectSessionStartMode(FocusSessionMode::screenFocus, "mode_card");
  coordinator.presentSessionStartPrompt(false, true);  // the exposure is reported once
  EXPECT_EQ(harness.capturedEvents(), (Names{"session_start_prompt_viewed", "experiment_exposed",
                                             "session_mode_selected", "session_start_prompt_viewed"}));
  const TelemetryPayload exposure = harness.lastCapture("experiment_exposed");
  EXPECT_EQ(exposure.at("experiment_key"), "session_start_copy_v1");
  EXPECT_EQ(exposure.at("variant_key"), "control");
  EXPECT_EQ(exposure.at("assignment_source"), "control_fallback");
  EXPECT_EQ(exposure.at("surface_id"), "session_start_prompt");
  EXPECT_EQ(harness.lastCapture("session_mode_selected").at("session_mode"), "screen_focus");
  EXPECT_EQ(harness.lastCapture("session_start_prompt_viewed").at("session_mode"), "screen_focus");
}

TEST(CoordinatorTelemetry, AnExperimentFollowsTheFeatureFlagOnlyForOneOfItsVariants) {
  struct Case {
    bool experiments;
    bool analytics;
    std::optional<std::string> flagVariant;
    ExperimentVariant variant;
    ExperimentAssignmentSource source;
  };
  using V = ExperimentVariant;
  using Source = ExperimentAssignmentSource;
  const std::vector<Case> cases = {
      {false, true, "outcome_framed", V::control, Source::experimentsDisabled},
      {true, false, "outcome_framed", V::control, Source::telemetryDisabled},
      {true, true, "outcome_framed", V::outcomeFramed, Source::postHogFlag},
      {true, true, "privacy_first", V::control, Source::controlFallback},  // not a variant of this experiment
      {true, true, std::nullopt, V::control, Source::controlFallback},
  };
  for (const Case& c : cases) {
    CoordinatorHarness harness;
    harness.policy.experimentsEnabled = c.experiments;
    harness.analyticsEnabled = c.analytics;
    SessionCoordinator& coordinator = harness.launch();
    if (c.flagVariant)
      harness.analytics().flags["session_start_copy_v1"] = {"session_start_copy_v1", true, c.flagVariant};
    const ExperimentAssignment assignment =
        coordinator.telemetry().resolveExperimentAssignment(ExperimentKey::sessionStartCopyV1);
    EXPECT_EQ(assignment, (ExperimentAssignment{ExperimentKey::sessionStartCopyV1, c.variant, c.source}))
        << c.flagVariant.value_or("no flag");
  }
}

// A store that fails under the coordinator: the banner shows the store's own text and one
// crash report, without tags, goes out.
TEST(CoordinatorTelemetry, AFailedLifecycleChangeIsShownAndReported) {
  CoordinatorHarness harness;
  harness.policy.sentryEnabled = true;
  harness.telemetryConfiguration.sentryDSN = "https://public@crash.example/42";
  SessionCoordinator& coordinator = harness.launch();
  harness.start();
  sqlite3Tool(harness.databasePath(),
              "CREATE TRIGGER refuse BEFORE UPDATE ON focus_sessions "
              "BEGIN SELECT RAISE(ABORT, 'The disk said no'); END;");
  const std::size_t requestsBefore = harness.transport().requests().size();
  coordinator.pauseSessionManually();
  EXPECT_EQ(coordinator.live.currentSession.get()->status, SessionStatus::running);
  ASSERT_TRUE(coordinator.interface.warningBanner.get());
  EXPECT_EQ(coordinator.interface.warningBanner.get()->rfind("Lanternmoss could not read or save its data.", 0), 0u);
  const std::vector<HttpRequest> requests = harness.transport().requests();
  ASSERT_EQ(requests.size(), requestsBefore + 1);
  EXPECT_NE(requests.back().url.find("/api/42/envelope/"), std::string::npos);
  EXPECT_NE(requests.back().body.find("The disk said no"), std::string::npos);
  EXPECT_NE(requests.back().body.find("\"tags\":{}"), std::string::npos);
}

}  // namespace
}  // namespace lanternmoss::test
