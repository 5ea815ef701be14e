#pragma once

// The closed vocabularies of the system. The raw value of a case is its stored, JSON
// and sent form; each enumeration has exactly one table of raw values, in declared order.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/RawValue.hpp"

namespace lanternmoss {

enum class SessionStatus { running, paused, stopped };
enum class SessionOrigin { manual, autoLogin };
enum class SessionLifecycleEvent { start, pause, resume, stop };
enum class FocusSessionMode { screenFocus, mixedStudy, strictAccountability, cameraLess };
enum class FocusScoringMode { permissive, strict };
enum class SamplingMode { standard, balanced, batterySaver };
enum class SessionState { focused, neutral, attentionRequired, digitalDistraction, phoneDistraction, away, unknown };
enum class BucketID { rawCamera, rawFrontmostApp, rawBrowserDomain, rawIdle, rawSession, rawOverride, derivedState };
enum class CameraHealth { ok, unavailable, permissionDenied, confidenceLow, inferenceError };
enum class HeadPose { forward, down, turnedAway, unknown };
enum class DisplayAttention { onDisplay, down, away, unknown };
enum class AttentionMode { uncalibrated, calibrated, disabled };
enum class StudyMaterialKind { book, notes, paper };
enum class CameraCaptureQuality { hd720p, hd1080p };
enum class RuleKind { domain, bundleID, appFamily };
enum class RuleMatchType { exact, suffix };
enum class RuleClassification { productive, neutral, distracting };
enum class AnalyticsPeriod { today, week, month };
enum class AppDestination { home, sessions, challenges, analytics, rules, privacy, settings };
enum class NotificationPermissionState { notDetermined, denied, authorized, provisional, unsupported };
enum class CameraPermissionState { notDetermined, authorized, denied, restricted, unavailable };
enum class PhonePolicyPhase { clear, pending, confirmed };
enum class TelemetryEventName {
  analyticsViewed,
  attentionBaselineCaptured,
  appInstalled,
  appOpened,
  browserExtensionConnectedFirstTime,
  browserWarningCardClicked,
  browserSetupDismissed,
  browserSetupViewed,
  challengeCompleted,
  challengeCreated,
  challengeJoined,
  challengesTabViewed,
  experimentExposed,
  exportUsed,
  falsePositiveMarked,
  firstOpenOnboardingCompleted,
  firstOpenOnboardingContinueClicked,
  firstOpenOnboardingViewed,
  groupSessionCreated,
  ignoreOnceUsed,
  notificationDelivered,
  permissionStatusResolved,
  ruleCatalogApplied,
  sessionCompleted,
  sessionModeSelected,
  sessionPaused,
  sessionResumed,
  sessionStartedFromChallenge,
  sessionStartIntentClicked,
  sessionStartPromptViewed,
  sessionStarted,
  resultCardShared,
  resultUploaded,
  rematchClicked,
  sharedSessionCreated,
  telemetryPreferenceChanged,
  userDay1Return,
  userDay7Return,
};

// Enumerations whose values are list rows or picker items: their identity is the raw value.
template <class E>
inline constexpr bool kHasRawValueIdentity = false;

template <RawValueEnum E>
requires kHasRawValueIdentity<E>
constexpr std::string_view identity(E value) { return rawValue(value); }

template <>
struct RawValues<SessionStatus> {
  static constexpr std::string_view typeName = "SessionStatus";
  static constexpr std::array table{rawCase(SessionStatus::running, "running"),
                                    rawCase(SessionStatus::paused, "paused"),
                                    rawCase(SessionStatus::stopped, "stopped")};
};

template <>
struct RawValues<SessionOrigin> {
  static constexpr std::string_view typeName = "SessionOrigin";
  static constexpr std::array table{rawCase(SessionOrigin::manual, "manual"),
                                    rawCase(SessionOrigin::autoLogin, "auto_login")};
};

template <>
struct RawValues<SessionLifecycleEvent> {
  static constexpr std::string_view typeName = "SessionLifecycleEvent";
  static constexpr std::array table{
      rawCase(SessionLifecycleEvent::start, "start"), rawCase(SessionLifecycleEvent::pause, "pause"),
      rawCase(SessionLifecycleEvent::resume, "resume"), rawCase(SessionLifecycleEvent::stop, "stop")};
};

// Reads a stored mode text, the legacy "offscreen_study" included; exact, no trimming.
std::optional<FocusSessionMode> focusSessionModeFromStoredValue(std::optional<std::string_view> text);

template <>
struct RawValues<FocusSessionMode> {
  static constexpr std::string_view typeName = "FocusSessionMode";
  static constexpr std::array table{rawCase(FocusSessionMode::screenFocus, "screen_focus"),
                                    rawCase(FocusSessionMode::mixedStudy, "mixed_study"),
                                    rawCase(FocusSessionMode::strictAccountability, "strict_accountability"),
                                    rawCase(FocusSessionMode::cameraLess, "camera_less")};
  static std::optional<FocusSessionMode> read(std::string_view text) { return focusSessionModeFromStoredValue(text); }
  // The whole description of the reading error (the JSON layer puts no key in front of it).
  static std::string readFailure(std::string_view text) { return "Unsupported session mode: " + std::string(text); }
};
template <>
inline constexpr bool kHasRawValueIdentity<FocusSessionMode> = true;

template <>
struct RawValues<FocusScoringMode> {
  static constexpr std::string_view typeName = "FocusScoringMode";
  static constexpr std::array table{rawCase(FocusScoringMode::permissive, "permissive"),
                                    rawCase(FocusScoringMode::strict, "strict")};
};
template <>
inline constexpr bool kHasRawValueIdentity<FocusScoringMode> = true;

template <>
struct RawValues<SamplingMode> {
  static constexpr std::string_view typeName = "SamplingMode";
  static constexpr std::array table{rawCase(SamplingMode::standard, "standard"),
                                    rawCase(SamplingMode::balanced, "balanced"),
                                    rawCase(SamplingMode::batterySaver, "battery_saver")};
};
template <>
inline constexpr bool kHasRawValueIdentity<SamplingMode> = true;

template <>
struct RawValues<SessionState> {
  static constexpr std::string_view typeName = "SessionState";
  static constexpr std::array table{rawCase(SessionState::focused, "focused"),
                                    rawCase(SessionState::neutral, "neutral"),
                                    rawCase(SessionState::attentionRequired, "attention_required"),
                                    rawCase(SessionState::digitalDistraction, "digital_distraction"),
                                    rawCase(SessionState::phoneDistraction, "phone_distraction"),
                                    rawCase(SessionState::away, "away"),
                                    rawCase(SessionState::unknown, "unknown")};
};
template <>
inline constexpr bool kHasRawValueIdentity<SessionState> = true;

template <>
struct RawValues<BucketID> {
  static constexpr std::string_view typeName = "BucketID";
  static constexpr std::array table{rawCase(BucketID::rawCamera, "raw.camera"),
                                    rawCase(BucketID::rawFrontmostApp, "raw.frontmost_app"),
                                    rawCase(BucketID::rawBrowserDomain, "raw.browser_domain"),
                                    rawCase(BucketID::rawIdle, "raw.idle"),
                                    rawCase(BucketID::rawSession, "raw.session"),
                                    rawCase(BucketID::rawOverride, "raw.override"),
                                    rawCase(BucketID::derivedState, "derived.state")};
};

template <>
struct RawValues<CameraHealth> {
  static constexpr std::string_view typeName = "CameraHealth";
  static constexpr std::array table{rawCase(CameraHealth::ok, "ok"), rawCase(CameraHealth::unavailable, "unavailable"),
                                    rawCase(CameraHealth::permissionDenied, "permission_denied"),
                                    rawCase(CameraHealth::confidenceLow, "confidence_low"),
                                    rawCase(CameraHealth::inferenceError, "inference_error")};
};

template <>
struct RawValues<HeadPose> {
  static constexpr std::string_view typeName = "HeadPose";
  static constexpr std::array table{rawCase(HeadPose::forward, "forward"), rawCase(HeadPose::down, "down"),
                                    rawCase(HeadPose::turnedAway, "turned_away"),
                                    rawCase(HeadPose::unknown, "unknown")};
};

template <>
struct RawValues<DisplayAttention> {
  static constexpr std::string_view typeName = "DisplayAttention";
  static constexpr std::array table{rawCase(DisplayAttention::onDisplay, "on_display"),
                                    rawCase(DisplayAttention::down, "down"), rawCase(DisplayAttention::away, "away"),
                                    rawCase(DisplayAttention::unknown, "unknown")};
};

template <>
struct RawValues<AttentionMode> {
  static constexpr std::string_view typeName = "AttentionMode";
  static constexpr std::array table{rawCase(AttentionMode::uncalibrated, "uncalibrated"),
                                    rawCase(AttentionMode::calibrated, "calibrated"),
                                    rawCase(AttentionMode::disabled, "disabled")};
  static constexpr bool withoutCaseList = true;
};

template <>
struct RawValues<StudyMaterialKind> {
  static constexpr std::string_view typeName = "StudyMaterialKind";
  static constexpr std::array table{rawCase(StudyMaterialKind::book, "book"),
                                    rawCase(StudyMaterialKind::notes, "notes"),
                                    rawCase(StudyMaterialKind::paper, "paper")};
};

template <>
struct RawValues<CameraCaptureQuality> {
  static constexpr std::string_view typeName = "CameraCaptureQuality";
  static constexpr std::array table{rawCase(CameraCaptureQuality::hd720p, "hd_720p"),
                                    rawCase(CameraCaptureQuality::hd1080p, "hd_1080p")};
};
template <>
inline constexpr bool kHasRawValueIdentity<CameraCaptureQuality> = true;

template <>
struct RawValues<RuleKind> {
  static constexpr std::string_view typeName = "RuleKind";
  static constexpr std::array table{rawCase(RuleKind::domain, "domain"), rawCase(RuleKind::bundleID, "bundle_id"),
                                    rawCase(RuleKind::appFamily, "app_family")};
};
template <>
inline constexpr bool kHasRawValueIdentity<RuleKind> = true;

template <>
struct RawValues<RuleMatchType> {
  static constexpr std::string_view typeName = "RuleMatchType";
  static constexpr std::array table{rawCase(RuleMatchType::exact, "exact"), rawCase(RuleMatchType::suffix, "suffix")};
};
template <>
inline constexpr bool kHasRawValueIdentity<RuleMatchType> = true;

template <>
struct RawValues<RuleClassification> {
  static constexpr std::string_view typeName = "RuleClassification";
  static constexpr std::array table{rawCase(RuleClassification::productive, "productive"),
                                    rawCase(RuleClassification::neutral, "neutral"),
                                    rawCase(RuleClassification::distracting, "distracting")};
};
template <>
inline constexpr bool kHasRawValueIdentity<RuleClassification> = true;

template <>
struct RawValues<AnalyticsPeriod> {
  static constexpr std::string_view typeName = "AnalyticsPeriod";
  static constexpr std::array table{rawCase(AnalyticsPeriod::today, "today"), rawCase(AnalyticsPeriod::week, "week"),
                                    rawCase(AnalyticsPeriod::month, "month")};
};
template <>
inline constexpr bool kHasRawValueIdentity<AnalyticsPeriod> = true;

template <>
struct RawValues<AppDestination> {
  static constexpr std::string_view typeName = "AppDestination";
  static constexpr std::array table{rawCase(AppDestination::home, "home"),
                                    rawCase(AppDestination::sessions, "sessions"),
                                    rawCase(AppDestination::challenges, "challenges"),
                                    rawCase(AppDestination::analytics, "analytics"),
                                    rawCase(AppDestination::rules, "rules"),
                                    rawCase(AppDestination::privacy, "privacy"),
                                    rawCase(AppDestination::settings, "settings")};
  static constexpr bool withoutJsonCoding = true;
};
template <>
inline constexpr bool kHasRawValueIdentity<AppDestination> = true;

template <>
struct RawValues<NotificationPermissionState> {
  static constexpr std::string_view typeName = "NotificationPermissionState";
  static constexpr std::array table{rawCase(NotificationPermissionState::notDetermined, "notDetermined"),
                                    rawCase(NotificationPermissionState::denied, "denied"),
                                    rawCase(NotificationPermissionState::authorized, "authorized"),
                                    rawCase(NotificationPermissionState::provisional, "provisional"),
                                    rawCase(NotificationPermissionState::unsupported, "unsupported")};
};

template <>
struct RawValues<CameraPermissionState> {
  static constexpr std::string_view typeName = "CameraPermissionState";
  static constexpr std::array table{rawCase(CameraPermissionState::notDetermined, "not_determined"),
                                    rawCase(CameraPermissionState::authorized, "authorized"),
                                    rawCase(CameraPermissionState::denied, "denied"),
                                    rawCase(CameraPermissionState::restricted, "restricted"),
                                    rawCase(CameraPermissionState::unavailable, "unavailable")};
};

template <>
struct RawValues<PhonePolicyPhase> {
  static constexpr std::string_view typeName = "PhonePolicyPhase";
  static constexpr std::array table{rawCase(PhonePolicyPhase::clear, "clear"),
                                    rawCase(PhonePolicyPhase::pending, "pending"),
                                    rawCase(PhonePolicyPhase::confirmed, "confirmed")};
  static constexpr bool withoutCaseList = true;
};

template <>
struct RawValues<TelemetryEventName> {
  static constexpr std::string_view typeName = "TelemetryEventName";
  static constexpr std::array table{
      rawCase(TelemetryEventName::analyticsViewed, "analytics_viewed"),
      rawCase(TelemetryEventName::attentionBaselineCaptured, "attention_baseline_captured"),
      rawCase(TelemetryEventName::appInstalled, "app_installed"),
      rawCase(TelemetryEventName::appOpened, "app_opened"),
      rawCase(TelemetryEventName::browserExtensionConnectedFirstTime, "browser_extension_connected_first_time"),
      rawCase(TelemetryEventName::browserWarningCardClicked, "browser_warning_card_clicked"),
      rawCase(TelemetryEventName::browserSetupDismissed, "browser_setup_dismissed"),
      rawCase(TelemetryEventName::browserSetupViewed, "browser_setup_viewed"),
      rawCase(TelemetryEventName::challengeCompleted, "challenge_completed"),
      rawCase(TelemetryEventName::challengeCreated, "challenge_created"),
      rawCase(TelemetryEventName::challengeJoined, "challenge_joined"),
      rawCase(TelemetryEventName::challengesTabViewed, "challenges_tab_viewed"),
      rawCase(TelemetryEventName::experimentExposed, "experiment_exposed"),
      rawCase(TelemetryEventName::exportUsed, "export_used"),
      rawCase(TelemetryEventName::falsePositiveMarked, "false_positive_marked"),
      rawCase(TelemetryEventName::firstOpenOnboardingCompleted, "first_open_onboarding_completed"),
      rawCase(TelemetryEventName::firstOpenOnboardingContinueClicked, "first_open_onboarding_continue_clicked"),
      rawCase(TelemetryEventName::firstOpenOnboardingViewed, "first_open_onboarding_viewed"),
      rawCase(TelemetryEventName::groupSessionCreated, "group_session_created"),
      rawCase(TelemetryEventName::ignoreOnceUsed, "ignore_once_used"),
      rawCase(TelemetryEventName::notificationDelivered, "notification_delivered"),
      rawCase(TelemetryEventName::permissionStatusResolved, "permission_status_resolved"),
      rawCase(TelemetryEventName::ruleCatalogApplied, "rule_catalog_applied"),
      rawCase(TelemetryEventName::sessionCompleted, "session_completed"),
      rawCase(TelemetryEventName::sessionModeSelected, "session_mode_selected"),
      rawCase(TelemetryEventName::sessionPaused, "session_paused"),
      rawCase(TelemetryEventName::sessionResumed, "session_resumed"),
      rawCase(TelemetryEventName::sessionStartedFromChallenge, "session_started_from_challenge"),
      rawCase(TelemetryEventName::sessionStartIntentClicked, "session_start_intent_clicked"),
      rawCase(TelemetryEventName::sessionStartPromptViewed, "session_start_prompt_viewed"),
      rawCase(TelemetryEventName::sessionStarted, "session_started"),
      rawCase(TelemetryEventName::resultCardShared, "result_card_shared"),
      rawCase(TelemetryEventName::resultUploaded, "result_uploaded"),
      rawCase(TelemetryEventName::rematchClicked, "rematch_clicked"),
      rawCase(TelemetryEventName::sharedSessionCreated, "shared_session_created"),
      rawCase(TelemetryEventName::telemetryPreferenceChanged, "telemetry_preference_changed"),
      rawCase(TelemetryEventName::userDay1Return, "user_day_1_return"),
      rawCase(TelemetryEventName::userDay7Return, "user_day_7_return")};
  static constexpr bool withoutJsonCoding = true;
};

// Browsers whose tab domain can be attributed to the frontmost application:
// bundle identifier (exact) to browser name.
const std::map<std::string, std::string, std::less<>>& supportedBrowserNames();

}  // namespace lanternmoss
