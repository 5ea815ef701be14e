#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "model/Json.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {
namespace {

template <class E>
std::vector<std::string> rawValuesInCaseOrder() {
  std::vector<std::string> raws;
  for (E c : allCases<E>()) raws.emplace_back(rawValue(c));
  return raws;
}

// Every case reads back from its raw value, and the JSON form is that raw value as a string.
template <class E>
void expectRoundTrips() {
  for (const auto& [c, raw] : RawValues<E>::table) {
    EXPECT_EQ(fromRawValue<E>(raw), c) << raw;
    if constexpr (RawValueJsonEnum<E>) {
      EXPECT_EQ(encodeJsonText(c), "\"" + std::string(raw) + "\"");
      EXPECT_EQ(decodeJsonText<E>("\"" + std::string(raw) + "\""), c);
    }
  }
}

using Raws = std::vector<std::string>;

TEST(Vocabularies, CaseListsKeepDeclaredOrderAndRawValues) {
  EXPECT_EQ(rawValuesInCaseOrder<SessionStatus>(), (Raws{"running", "paused", "stopped"}));
  EXPECT_EQ(rawValuesInCaseOrder<SessionOrigin>(), (Raws{"manual", "auto_login"}));
  EXPECT_EQ(rawValuesInCaseOrder<SessionLifecycleEvent>(), (Raws{"start", "pause", "resume", "stop"}));
  EXPECT_EQ(rawValuesInCaseOrder<FocusSessionMode>(),
            (Raws{"screen_focus", "mixed_study", "strict_accountability", "camera_less"}));
  EXPECT_EQ(rawValuesInCaseOrder<FocusScoringMode>(), (Raws{"permissive", "strict"}));
  EXPECT_EQ(rawValuesInCaseOrder<SamplingMode>(), (Raws{"standard", "balanced", "battery_saver"}));
  EXPECT_EQ(rawValuesInCaseOrder<SessionState>(),
            (Raws{"focused", "neutral", "attention_required", "digital_distraction", "phone_distraction", "away",
                  "unknown"}));
  EXPECT_EQ(rawValuesInCaseOrder<BucketID>(), (Raws{"raw.camera", "raw.frontmost_app", "raw.browser_domain", "raw.idle",
                                                    "raw.session", "raw.override", "derived.state"}));
  EXPECT_EQ(rawValuesInCaseOrder<CameraHealth>(),
            (Raws{"ok", "unavailable", "permission_denied", "confidence_low", "inference_error"}));
  EXPECT_EQ(rawValuesInCaseOrder<HeadPose>(), (Raws{"forward", "down", "turned_away", "unknown"}));
  EXPECT_EQ(rawValuesInCaseOrder<DisplayAttention>(), (Raws{"on_display", "down", "away", "unknown"}));
  EXPECT_EQ(rawValuesInCaseOrder<StudyMaterialKind>(), (Raws{"book", "notes", "paper"}));
  EXPECT_EQ(rawValuesInCaseOrder<CameraCaptureQuality>(), (Raws{"hd_720p", "hd_1080p"}));
  EXPECT_EQ(rawValuesInCaseOrder<RuleKind>(), (Raws{"domain", "bundle_id", "app_family"}));
  EXPECT_EQ(rawValuesInCaseOrder<RuleMatchType>(), (Raws{"exact", "suffix"}));
  EXPECT_EQ(rawValuesInCaseOrder<RuleClassification>(), (Raws{"productive", "neutral", "distracting"}));
  EXPECT_EQ(rawValuesInCaseOrder<AnalyticsPeriod>(), (Raws{"today", "week", "month"}));
  EXPECT_EQ(rawValuesInCaseOrder<AppDestination>(),
            (Raws{"home", "sessions", "challenges", "analytics", "rules", "privacy", "settings"}));
  EXPECT_EQ(rawValuesInCaseOrder<NotificationPermissionState>(),
            (Raws{"notDetermined", "denied", "authorized", "provisional", "unsupported"}));
  EXPECT_EQ(rawValuesInCaseOrder<CameraPermissionState>(),
            (Raws{"not_determined", "authorized", "denied", "restricted", "unavailable"}));
  EXPECT_EQ(rawValue(AttentionMode::uncalibrated), "uncalibrated");
  EXPECT_EQ(rawValue(AttentionMode::calibrated), "calibrated");
  EXPECT_EQ(rawValue(AttentionMode::disabled), "disabled");
  EXPECT_EQ(rawValue(PhonePolicyPhase::clear), "clear");
  EXPECT_EQ(rawValue(PhonePolicyPhase::pending), "pending");
  EXPECT_EQ(rawValue(PhonePolicyPhase::confirmed), "confirmed");
}

TEST(Vocabularies, TelemetryEventNamesRunFromAnalyticsViewedToDaySevenReturn) {
  const Raws names = rawValuesInCaseOrder<TelemetryEventName>();
  ASSERT_EQ(names.size(), 38u);
  EXPECT_EQ(names.front(), "analytics_viewed");
  EXPECT_EQ(names[4], "browser_extension_connected_first_time");
  EXPECT_EQ(names[30], "session_started");
  EXPECT_EQ(names[31], "result_card_shared");
  EXPECT_EQ(names.back(), "user_day_7_return");
  EXPECT_EQ(std::unordered_set<std::string>(names.begin(), names.end()).size(), 38u);
  EXPECT_EQ(fromRawValue<TelemetryEventName>("user_day_30_return"), std::nullopt);
  EXPECT_EQ(fromRawValue<TelemetryEventName>("Analytics_Viewed"), std::nullopt);
}

TEST(Vocabularies, EveryCaseReadsBackFromItsRawValueAndJson) {
  expectRoundTrips<SessionStatus>();
  expectRoundTrips<SessionOrigin>();
  expectRoundTrips<SessionLifecycleEvent>();
  expectRoundTrips<FocusSessionMode>();
  expectRoundTrips<FocusScoringMode>();
  expectRoundTrips<SamplingMode>();
  expectRoundTrips<SessionState>();
  expectRoundTrips<BucketID>();
  expectRoundTrips<CameraHealth>();
  expectRoundTrips<HeadPose>();
  expectRoundTrips<DisplayAttention>();
  expectRoundTrips<AttentionMode>();
  expectRoundTrips<StudyMaterialKind>();
  expectRoundTrips<CameraCaptureQuality>();
  expectRoundTrips<RuleKind>();
  expectRoundTrips<RuleMatchType>();
  expectRoundTrips<RuleClassification>();
  expectRoundTrips<AnalyticsPeriod>();
  expectRoundTrips<AppDestination>();
  expectRoundTrips<NotificationPermissionState>();
  expectRoundTrips<CameraPermissionState>();
  expectRoundTrips<PhonePolicyPhase>();
  expectRoundTrips<TelemetryEventName>();
}

// What each vocabulary offers is fixed at compile time: no case list where none is
// offered, and no JSON coding for the sidebar destinations and telemetry names.
static_assert(!RawValueCaseList<AttentionMode>);
static_assert(!RawValueCaseList<PhonePolicyPhase>);
static_assert(RawValueCaseList<SessionState> && RawValueCaseList<TelemetryEventName>);
static_assert(!RawValueJsonEnum<AppDestination>);
static_assert(!RawValueJsonEnum<TelemetryEventName>);
static_assert(RawValueJsonEnum<NotificationPermissionState>);
static_assert(identity(RuleKind::bundleID) == "bundle_id");
static_assert(identity(CameraCaptureQuality::hd1080p) == "hd_1080p");

TEST(Vocabularies, FromRawValueIsExact) {
  for (const char* text : {"Focused", " focused", "focused ", "FOCUSED", "", "attention-required"})
    EXPECT_EQ(fromRawValue<SessionState>(text), std::nullopt) << '"' << text << '"';
  EXPECT_EQ(fromRawValue<NotificationPermissionState>("not_determined"), std::nullopt);
  EXPECT_EQ(fromRawValue<NotificationPermissionState>("notDetermined"), NotificationPermissionState::notDetermined);
  EXPECT_EQ(fromRawValue<BucketID>("raw_camera"), std::nullopt);
}

TEST(Vocabularies, CasesHashLikeTheirRawValues) {
  EXPECT_EQ(RawValueHash{}(SessionState::phoneDistraction), std::hash<std::string_view>{}("phone_distraction"));
  std::unordered_set<BucketID, RawValueHash> buckets{BucketID::rawIdle, BucketID::rawIdle, BucketID::rawCamera};
  EXPECT_EQ(buckets.size(), 2u);
}

TEST(FocusSessionMode, StoredValueAcceptsTheLegacyOffscreenMode) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<FocusSessionMode> mode;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"screen_focus", FocusSessionMode::screenFocus},
      {"mixed_study", FocusSessionMode::mixedStudy},
      {"offscreen_study", FocusSessionMode::mixedStudy},
      {"strict_accountability", FocusSessionMode::strictAccountability},
      {"camera_less", FocusSessionMode::cameraLess},
      {"Offscreen_study", std::nullopt},
      {" camera_less", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(focusSessionModeFromStoredValue(c.text), c.mode) << c.text.value_or("<none>");
  EXPECT_EQ(fromRawValue<FocusSessionMode>("offscreen_study"), std::nullopt);
}

TEST(FocusSessionMode, JsonReadsLegacyTextAndWritesTheCurrentOne) {
  const auto mode = decodeJsonText<FocusSessionMode>(R"("offscreen_study")");
  EXPECT_EQ(mode, FocusSessionMode::mixedStudy);
  EXPECT_EQ(encodeJsonText(mode), R"("mixed_study")");
}

TEST(FocusSessionMode, UnsupportedTextFailsWithItsOwnDescription) {
  for (std::string text : {"Screen_focus", " screen_focus", "screen_focus\n", "", "deep_work"}) {
    try {
      decodeJsonText<FocusSessionMode>(writeJson(Json(text)));
      ADD_FAILURE() << "read \"" << text << '"';
    } catch (const JsonError& error) {
      EXPECT_EQ(std::string(error.what()), "Unsupported session mode: " + text);
    }
  }
}

TEST(Vocabularies, JsonReadingRequiresAKnownString) {
  for (const char* text : {R"(1)", R"(null)", R"({})", R"(["away"])", R"(true)", R"("Away")", R"("gone")"})
    EXPECT_THROW(decodeJsonText<SessionState>(text), JsonError) << text;
  for (const char* text : {R"(0)", R"(null)"}) EXPECT_THROW(decodeJsonText<FocusSessionMode>(text), JsonError) << text;
}

TEST(SupportedBrowsers, ExactBundleIdentifiersOnly) {
  const auto& names = supportedBrowserNames();
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names.at("com.google.Chrome"), "Chrome");
  EXPECT_EQ(names.at("com.apple.Safari"), "Safari");
  EXPECT_EQ(names.at("com.openai.atlas"), "Atlas");
  EXPECT_FALSE(names.contains("com.apple.safari"));
  EXPECT_FALSE(names.contains("org.mozilla.firefox"));
  EXPECT_EQ(&names, &supportedBrowserNames());
}

}  // namespace
}  // namespace lanternmoss
