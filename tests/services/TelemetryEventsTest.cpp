#include <gtest/gtest.h>

#include <limits>

#include "engine/AnalyticsCalendar.hpp"
#include "model/Iso8601.hpp"
#include "model/MachineProbe.hpp"
#include "services/TelemetryCommonProperties.hpp"
#include "services/TelemetryEvents.hpp"
#include "tests/services/InformationFiles.hpp"
#include "tests/support/FakeSystemInfo.hpp"

namespace lanternmoss {
namespace {

using Key = TelemetryPropertyKey;
using Keys = std::vector<std::string>;

Keys rawKeys(const std::set<TelemetryPropertyKey>& keys) {
  Keys raw;
  for (const TelemetryPropertyKey key : keys) raw.emplace_back(rawValue(key));
  std::sort(raw.begin(), raw.end());
  return raw;
}

const Keys kBaseKeys = {"acquisition_decision_id",
                        "acquisition_hint",
                        "app_build",
                        "app_version",
                        "days_since_install",
                        "distribution_channel",
                        "machine_arch",
                        "os_major_version",
                        "release_track",
                        "telemetry_mode",
                        "utm_campaign",
                        "utm_content",
                        "utm_medium",
                        "utm_source"};

TEST(TelemetryEventName, TheThirtyEightEventsInOrderWithTheirOwnKeys) {
  struct Row {
    TelemetryEventName event;
    std::string raw;
    Keys own;
  };
  const std::vector<Row> rows = {
      {TelemetryEventName::analyticsViewed, "analytics_viewed", {"analytics_period"}},
      {TelemetryEventName::attentionBaselineCaptured, "attention_baseline_captured", {}},
      {TelemetryEventName::appInstalled, "app_installed", {}},
      {TelemetryEventName::appOpened, "app_opened", {"launch_context"}},
      {TelemetryEventName::browserExtensionConnectedFirstTime,
       "browser_extension_connected_first_time",
       {"browser_kind"}},
      {TelemetryEventName::browserWarningCardClicked, "browser_warning_card_clicked", {"surface_id"}},
      {TelemetryEventName::browserSetupDismissed, "browser_setup_dismissed", {"dismiss_action", "surface_id"}},
      {TelemetryEventName::browserSetupViewed, "browser_setup_viewed", {"surface_id"}},
      {TelemetryEventName::challengeCompleted, "challenge_completed", {"surface_id"}},
      {TelemetryEventName::challengeCreated, "challenge_created", {"surface_id"}},
      {TelemetryEventName::challengeJoined, "challenge_joined", {"surface_id"}},
      {TelemetryEventName::challengesTabViewed, "challenges_tab_viewed", {"surface_id"}},
      {TelemetryEventName::experimentExposed,
       "experiment_exposed",
       {"assignment_source", "experiment_key", "surface_id", "variant_key"}},
      {TelemetryEventName::exportUsed, "export_used", {"export_action", "export_type", "surface_id"}},
      {TelemetryEventName::falsePositiveMarked, "false_positive_marked", {}},
      {TelemetryEventName::firstOpenOnboardingCompleted, "first_open_onboarding_completed", {"onboarding_version"}},
      {TelemetryEventName::firstOpenOnboardingContinueClicked,
       "first_open_onboarding_continue_clicked",
       {"onboarding_version"}},
      {TelemetryEventName::firstOpenOnboardingViewed, "first_open_onboarding_viewed", {"onboarding_version"}},
      {TelemetryEventName::groupSessionCreated, "group_session_created", {"surface_id"}},
      {TelemetryEventName::ignoreOnceUsed, "ignore_once_used", {}},
      {TelemetryEventName::notificationDelivered, "notification_delivered", {"notification_type", "session_origin"}},
      {TelemetryEventName::permissionStatusResolved,
       "permission_status_resolved",
       {"permission_kind", "permission_status"}},
      {TelemetryEventName::ruleCatalogApplied, "rule_catalog_applied", {"rule_catalog_template"}},
      {TelemetryEventName::sessionCompleted,
       "session_completed",
       {"away_seconds", "browser_extension_connected_during_session", "distraction_seconds", "focus_rate",
        "focus_seconds", "interruptions", "is_first_completed_session", "neutral_seconds", "phone_seconds",
        "requires_attention_for_focus", "sampling_mode", "scoring_mode", "session_duration_seconds", "session_mode",
        "session_origin", "stop_reason", "unknown_seconds"}},
      {TelemetryEventName::sessionModeSelected, "session_mode_selected", {"session_mode", "surface_id"}},
      {TelemetryEventName::sessionPaused, "session_paused", {"pause_kind", "pause_reason"}},
      {TelemetryEventName::sessionResumed, "session_resumed", {"resume_reason"}},
      {TelemetryEventName::sessionStartedFromChallenge, "session_started_from_challenge", {"surface_id"}},
      {TelemetryEventName::sessionStartIntentClicked,
       "session_start_intent_clicked",
       {"camera_tracking_enabled", "phone_detection_enabled", "requires_attention_for_focus", "sampling_mode",
        "scoring_mode", "session_mode", "surface_id"}},
      {TelemetryEventName::sessionStartPromptViewed, "session_start_prompt_viewed", {"session_mode", "surface_id"}},
      {TelemetryEventName::sessionStarted,
       "session_started",
       {"camera_tracking_enabled", "is_first_started_session", "phone_detection_enabled",
        "requires_attention_for_focus", "sampling_mode", "scoring_mode", "session_mode", "session_origin",
        "surface_id"}},
      {TelemetryEventName::resultCardShared, "result_card_shared", {"surface_id"}},
      {TelemetryEventName::resultUploaded, "result_uploaded", {"surface_id"}},
      {TelemetryEventName::rematchClicked, "rematch_clicked", {"surface_id"}},
      {TelemetryEventName::sharedSessionCreated, "shared_session_created", {"surface_id"}},
      {TelemetryEventName::telemetryPreferenceChanged,
       "telemetry_preference_changed",
       {"change_source", "new_state", "previous_state"}},
      {TelemetryEventName::userDay1Return, "user_day_1_return", {}},
      {TelemetryEventName::userDay7Return, "user_day_7_return", {}},
  };
  ASSERT_EQ(rows.size(), 38u);
  const std::vector<TelemetryEventName> cases = allCases<TelemetryEventName>();
  ASSERT_EQ(cases.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(cases[i], row.event) << "case order";
    EXPECT_EQ(rawValue(row.event), row.raw);
    EXPECT_EQ(fromRawValue<TelemetryEventName>(row.raw), row.event);
    Keys expected = kBaseKeys;
    expected.insert(expected.end(), row.own.begin(), row.own.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rawKeys(TelemetryEventDefinition::lookup(row.event).allowedProperties), expected);
    EXPECT_EQ(telemetryEventDefinitions()[i].name, row.event);
  }
}

TEST(TelemetryPropertyKey, TheFiftyFiveKeysInOrder) {
  const std::vector<std::pair<TelemetryPropertyKey, std::string>> rows = {
      {TelemetryPropertyKey::acquisitionDecisionID, "acquisition_decision_id"},
      {TelemetryPropertyKey::acquisitionHint, "acquisition_hint"},
      {TelemetryPropertyKey::analyticsPeriod, "analytics_period"},
      {TelemetryPropertyKey::appBuild, "app_build"},
      {TelemetryPropertyKey::appVersion, "app_version"},
      {TelemetryPropertyKey::assignmentSource, "assignment_source"},
      {TelemetryPropertyKey::awaySeconds, "away_seconds"},
      {TelemetryPropertyKey::browserExtensionConnectedDuringSession, "browser_extension_connected_during_session"},
      {TelemetryPropertyKey::browserKind, "browser_kind"},
      {TelemetryPropertyKey::cameraTrackingEnabled, "camera_tracking_enabled"},
      {TelemetryPropertyKey::changeSource, "change_source"},
      {TelemetryPropertyKey::daysSinceInstall, "days_since_install"},
      {TelemetryPropertyKey::distractionSeconds, "distraction_seconds"},
      {TelemetryPropertyKey::dismissAction, "dismiss_action"},
      {TelemetryPropertyKey::distributionChannel, "distribution_channel"},
      {TelemetryPropertyKey::experimentKey, "experiment_key"},
      {TelemetryPropertyKey::exportAction, "export_action"},
      {TelemetryPropertyKey::exportType, "export_type"},
      {TelemetryPropertyKey::focusRate, "focus_rate"},
      {TelemetryPropertyKey::focusSeconds, "focus_seconds"},
      {TelemetryPropertyKey::interruptions, "interruptions"},
      {TelemetryPropertyKey::isFirstCompletedSession, "is_first_completed_session"},
      {TelemetryPropertyKey::isFirstStartedSession, "is_first_started_session"},
      {TelemetryPropertyKey::launchContext, "launch_context"},
      {TelemetryPropertyKey::machineArch, "machine_arch"},
      {TelemetryPropertyKey::neutralSeconds, "neutral_seconds"},
      {TelemetryPropertyKey::newState, "new_state"},
      {TelemetryPropertyKey::notificationType, "notification_type"},
      {TelemetryPropertyKey::onboardingVersion, "onboarding_version"},
      {TelemetryPropertyKey::osMajorVersion, "os_major_version"},
      {TelemetryPropertyKey::pauseKind, "pause_kind"},
      {TelemetryPropertyKey::pauseReason, "pause_reason"},
      {TelemetryPropertyKey::permissionKind, "permission_kind"},
      {TelemetryPropertyKey::permissionStatus, "permission_status"},
      {TelemetryPropertyKey::phoneDetectionEnabled, "phone_detection_enabled"},
      {TelemetryPropertyKey::phoneSeconds, "phone_seconds"},
      {TelemetryPropertyKey::previousState, "previous_state"},
      {TelemetryPropertyKey::releaseTrack, "release_track"},
      {TelemetryPropertyKey::requiresAttentionForFocus, "requires_attention_for_focus"},
      {TelemetryPropertyKey::resumeReason, "resume_reason"},
      {TelemetryPropertyKey::ruleCatalogTemplate, "rule_catalog_template"},
      {TelemetryPropertyKey::samplingMode, "sampling_mode"},
      {TelemetryPropertyKey::scoringMode, "scoring_mode"},
      {TelemetryPropertyKey::sessionDurationSeconds, "session_duration_seconds"},
      {TelemetryPropertyKey::sessionMode, "session_mode"},
      {TelemetryPropertyKey::sessionOrigin, "session_origin"},
      {TelemetryPropertyKey::stopReason, "stop_reason"},
      {TelemetryPropertyKey::surfaceID, "surface_id"},
      {TelemetryPropertyKey::telemetryMode, "telemetry_mode"},
      {TelemetryPropertyKey::unknownSeconds, "unknown_seconds"},
      {TelemetryPropertyKey::utmCampaign, "utm_campaign"},
      {TelemetryPropertyKey::utmContent, "utm_content"},
      {TelemetryPropertyKey::utmMedium, "utm_medium"},
      {TelemetryPropertyKey::utmSource, "utm_source"},
      {TelemetryPropertyKey::variantKey, "variant_key"},
  };
  ASSERT_EQ(rows.size(), 55u);
  ASSERT_EQ(allCases<TelemetryPropertyKey>().size(), rows.size());
  std::set<TelemetryPropertyKey> allowedSomewhere;
  for (const TelemetryEventDefinition& definition : telemetryEventDefinitions())
    allowedSomewhere.insert(definition.allowedProperties.begin(), definition.allowedProperties.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& [key, raw] = rows[i];
    SCOPED_TRACE(raw);
    EXPECT_EQ(allCases<TelemetryPropertyKey>()[i], key) << "declaration order";
    EXPECT_EQ(rawValue(key), raw);
    EXPECT_EQ(fromRawValue<TelemetryPropertyKey>(raw), key);
    EXPECT_TRUE(allowedSomewhere.contains(key)) << "every key is allowed on some event";
  }
  EXPECT_EQ(fromRawValue<TelemetryPropertyKey>("Surface_ID"), std::nullopt);
  EXPECT_EQ(rawKeys(baseTelemetryPropertyKeys()), kBaseKeys);
}

TEST(TelemetryEvents, OnlyTextBooleansIntegersAndFiniteNumbersMaySend) {
  const std::vector<std::pair<TelemetryValue, bool>> cases = {
      {"text", true},
      {"", true},
      {false, true},
      {42, true},
      {std::numeric_limits<std::int64_t>::min(), true},
      {std::numeric_limits<std::int64_t>::max(), true},
      {static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1, false},
      {0.25, true},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
      {nullptr, false},
      {Json::array({1, 2}), false},
      {Json::object({{"date", 1.0}}), false},
  };
  for (const auto& [value, allowed] : cases) EXPECT_EQ(isAllowedTelemetryValue(value), allowed) << value.dump();
}

TEST(TelemetryEvents, PayloadKeepsOnlyTheEventsKeysWithAllowedValues) {
  const TelemetryPayload payload = appendAllowedTelemetryProperties(
      {},
      {{Key::pauseKind, "manual"},
       {Key::pauseReason, "manual"},
       {Key::surfaceID, "home"},
       {Key::focusRate, 0.5},
       {Key::releaseTrack, nullptr},
       {Key::daysSinceInstall, std::int64_t{9'000'000'000}},
       {Key::machineArch, Json::array({"x"})}},
      TelemetryEventDefinition::lookup(TelemetryEventName::sessionPaused).allowedProperties);
  EXPECT_EQ(payload, (TelemetryPayload{{"pause_kind", "manual"},
                                       {"pause_reason", "manual"},
                                       {"days_since_install", std::int64_t{9'000'000'000}}}));
}

TEST(TelemetryEvents, AppendedPropertiesReplaceEntriesOfTheirNameAndKeepTheOthers) {
  const TelemetryPayload payload =
      appendAllowedTelemetryProperties({{"pause_kind", "system"}, {"extra", 1}},
                                       {{Key::pauseKind, "manual"}, {Key::pauseReason, nullptr}, {Key::surfaceID, "x"}},
                                       {Key::pauseKind, Key::pauseReason});
  EXPECT_EQ(payload, (TelemetryPayload{{"pause_kind", "manual"}, {"extra", 1}}));
}

// The user's calendar days, through the analytics calendar.
StartOfDay calendarDays(const std::string& zone) {
  auto calendar = std::make_shared<AnalyticsCalendar>(LocaleContext::make("en_US", zone));
  return [calendar](Date date) { return calendar->startOfDay(date); };
}

Date at(const std::string& iso) { return *parseIso8601(iso); }

TEST(TelemetryCommonProperties, DaysSinceInstallCountsCalendarDays) {
  struct Case {
    std::string name;
    std::string install;
    std::string now;
    int days;
  };
  const std::vector<Case> cases = {
      {"same day", "2024-05-01T08:00:00-04:00", "2024-05-01T22:00:00-04:00", 0},
      {"two minutes across midnight", "2024-05-01T23:59:00-04:00", "2024-05-02T00:01:00-04:00", 1},
      {"a week", "2024-05-01T12:00:00-04:00", "2024-05-08T01:00:00-04:00", 7},
      {"across the spring change", "2024-03-09T12:00:00-05:00", "2024-03-11T00:30:00-04:00", 2},
      {"across the autumn change", "2024-11-02T23:00:00-04:00", "2024-11-04T00:30:00-05:00", 2},
      {"install ahead of a clock set back", "2024-05-03T12:00:00-04:00", "2024-05-01T12:00:00-04:00", 0},
  };
  const StartOfDay newYork = calendarDays("America/New_York");
  for (const Case& c : cases) EXPECT_EQ(daysSinceInstall(at(c.install), at(c.now), newYork), c.days) << c.name;
  EXPECT_EQ(daysSinceInstall(0, 86400 * 3, [](Date) { return std::optional<Date>(); }), 0) << "no calendar";
}

class CommonPropertiesFixture : public ::testing::Test {
 protected:
  TelemetryCommonInputs inputs() const {
    TelemetryCommonInputs in;
    in.distributionChannel = DistributionChannel::website;
    in.telemetryMode = TelemetryMode::optInAnonymous;
    in.releaseTrack = "beta";
    in.now = at("2024-05-03T12:00:00Z");
    in.osMajorVersion = 12;
    return in;
  }
  test::InformationFiles files;
  StartOfDay utc = calendarDays("UTC");
};

TEST_F(CommonPropertiesFixture, TheFixedSixAlwaysAndTheRestOnlyWhenPresent) {
  TelemetryCommonInputs in = inputs();
  in.firstLaunchDate = at("2024-05-01T23:00:00Z");
  in.arm64Machine = true;
  in.acquisitionDecisionID = "decision-1";
  in.acquisitionHint = "newsletter";
  in.utmSource = "mail";
  in.utmMedium = "";
  const TelemetryPropertyValues properties = telemetryCommonProperties(
      in, utc, files.bundle(R"({"CFBundleShortVersionString":" 1.4.2 ","CFBundleVersion":"88"})"));
  EXPECT_EQ(properties, (TelemetryPropertyValues{{Key::daysSinceInstall, 2},
                                                 {Key::distributionChannel, "website"},
                                                 {Key::machineArch, "apple_silicon"},
                                                 {Key::osMajorVersion, 12},
                                                 {Key::releaseTrack, "beta"},
                                                 {Key::telemetryMode, "opt_in_anonymous"},
                                                 {Key::appVersion, "1.4.2"},
                                                 {Key::appBuild, "88"},
                                                 {Key::acquisitionDecisionID, "decision-1"},
                                                 {Key::acquisitionHint, "newsletter"},
                                                 {Key::utmSource, "mail"}}));
  EXPECT_TRUE(properties.at(Key::daysSinceInstall).is_number_integer());
}

TEST_F(CommonPropertiesFixture, WithoutAttributionFirstLaunchOrBuildTheyAreLeftOut) {
  const TelemetryPropertyValues properties = telemetryCommonProperties(
      inputs(), utc, files.bundle(R"({"CFBundleShortVersionString":"1.0","CFBundleVersion":""})"));
  EXPECT_EQ(properties.at(Key::daysSinceInstall), 0);
  EXPECT_EQ(properties.at(Key::machineArch), "intel");
  EXPECT_EQ(properties.count(Key::appBuild), 0u);
  for (const Key key : {Key::acquisitionDecisionID, Key::acquisitionHint, Key::utmSource, Key::utmMedium,
                        Key::utmCampaign, Key::utmContent})
    EXPECT_EQ(properties.count(key), 0u) << rawValue(key);
  // An event without keys of its own still carries every common property.
  EXPECT_EQ(appendAllowedTelemetryProperties(
                {}, properties, TelemetryEventDefinition::lookup(TelemetryEventName::appInstalled).allowedProperties)
                .size(),
            properties.size());
}

TEST(TelemetryMachine, ArchitectureAndSystemVersionFromTheSystemValues) {
  struct Case {
    std::optional<std::int32_t> arm64;
    std::optional<std::string> version;
    bool isArm64;
    int major;
  };
  const std::vector<Case> cases = {
      {1, "12", true, 12},
      {0, "22.04", false, 22},
      {std::nullopt, "13.1.2", false, 13},
      {2, "rolling", false, 0},
      {1, "", true, 0},
      {0, std::nullopt, false, 0},
      {0, "99999999999", false, std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    test::FakeSystemInfo system;
    if (c.arm64) system.setInt32(std::string(kArm64SystemValue), *c.arm64);
    if (c.version) system.setBytes(std::string(kOSProductVersionSystemValue), *c.version);
    EXPECT_EQ(hasArm64Machine(system), c.isArm64) << c.version.value_or("-");
    EXPECT_EQ(operatingSystemMajorVersion(system), c.major) << c.version.value_or("-");
  }
}

}  // namespace
}  // namespace lanternmoss
