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

#define LM_RAW(E, c, raw)          \
  std::pair {                      \
    E::c, std::string_view { raw } \
  }

template <>
struct RawValues<SessionStatus> {
  static constexpr std::string_view typeName = "SessionStatus";
  static constexpr std::array table{LM_RAW(SessionStatus, running, "running"), LM_RAW(SessionStatus, paused, "paused"),
                                    LM_RAW(SessionStatus, stopped, "stopped")};
};

template <>
struct RawValues<SessionOrigin> {
  static constexpr std::string_view typeName = "SessionOrigin";
  static constexpr std::array table{LM_RAW(SessionOrigin, manual, "manual"),
                                    LM_RAW(SessionOrigin, autoLogin, "auto_login")};
};

template <>
struct RawValues<SessionLifecycleEvent> {
  static constexpr std::string_view typeName = "SessionLifecycleEvent";
  static constexpr std::array table{
      LM_RAW(SessionLifecycleEvent, start, "start"), LM_RAW(SessionLifecycleEvent, pause, "pause"),
      LM_RAW(SessionLifecycleEvent, resume, "resume"), LM_RAW(SessionLifecycleEvent, stop, "stop")};
};

// Reads a stored mode text, the legacy "offscreen_study" included; exact, no trimming.
std::optional<FocusSessionMode> focusSessionModeFromStoredValue(std::optional<std::string_view> text);

template <>
struct RawValues<FocusSessionMode> {
  static constexpr std::string_view typeName = "FocusSessionMode";
  static constexpr std::array table{LM_RAW(FocusSessionMode, screenFocus, "screen_focus"),
                                    LM_RAW(FocusSessionMode, mixedStudy, "mixed_study"),
                                    LM_RAW(FocusSessionMode, strictAccountability, "strict_accountability"),
                                    LM_RAW(FocusSessionMode, cameraLess, "camera_less")};
  static std::optional<FocusSessionMode> read(std::string_view text) { return focusSessionModeFromStoredValue(text); }
  // The whole description of the reading error (the JSON layer puts no key in front of it).
  static std::string readFailure(std::string_view text) { return "Unsupported session mode: " + std::string(text); }
};
template <>
inline constexpr bool kHasRawValueIdentity<FocusSessionMode> = true;

template <>
struct RawValues<FocusScoringMode> {
  static constexpr std::string_view typeName = "FocusScoringMode";
  static constexpr std::array table{LM_RAW(FocusScoringMode, permissive, "permissive"),
                                    LM_RAW(FocusScoringMode, strict, "strict")};
};
template <>
inline constexpr bool kHasRawValueIdentity<FocusScoringMode> = true;

template <>
struct RawValues<SamplingMode> {
  static constexpr std::string_view typeName = "SamplingMode";
  static constexpr std::array table{LM_RAW(SamplingMode, standard, "standard"),
                                    LM_RAW(SamplingMode, balanced, "balanced"),
                                    LM_RAW(SamplingMode, batterySaver, "battery_saver")};
};
template <>
inline constexpr bool kHasRawValueIdentity<SamplingMode> = true;

template <>
struct RawValues<SessionState> {
  static constexpr std::string_view typeName = "SessionState";
  static constexpr std::array table{LM_RAW(SessionState, focused, "focused"),
                                    LM_RAW(SessionState, neutral, "neutral"),
                                    LM_RAW(SessionState, attentionRequired, "attention_required"),
                                    LM_RAW(SessionState, digitalDistraction, "digital_distraction"),
                                    LM_RAW(SessionState, phoneDistraction, "phone_distraction"),
                                    LM_RAW(SessionState, away, "away"),
                                    LM_RAW(SessionState, unknown, "unknown")};
};
template <>
inline constexpr bool kHasRawValueIdentity<SessionState> = true;

template <>
struct RawValues<BucketID> {
  static constexpr std::string_view typeName = "BucketID";
  static constexpr std::array table{LM_RAW(BucketID, rawCamera, "raw.camera"),
                                    LM_RAW(BucketID, rawFrontmostApp, "raw.frontmost_app"),
                                    LM_RAW(BucketID, rawBrowserDomain, "raw.browser_domain"),
                                    LM_RAW(BucketID, rawIdle, "raw.idle"),
                                    LM_RAW(BucketID, rawSession, "raw.session"),
                                    LM_RAW(BucketID, rawOverride, "raw.override"),
                                    LM_RAW(BucketID, derivedState, "derived.state")};
};

template <>
struct RawValues<CameraHealth> {
  static constexpr std::string_view typeName = "CameraHealth";
  static constexpr std::array table{LM_RAW(CameraHealth, ok, "ok"), LM_RAW(CameraHealth, unavailable, "unavailable"),
                                    LM_RAW(CameraHealth, permissionDenied, "permission_denied"),
                                    LM_RAW(CameraHealth, confidenceLow, "confidence_low"),
                                    LM_RAW(CameraHealth, inferenceError, "inference_error")};
};

template <>
struct RawValues<HeadPose> {
  static constexpr std::string_view typeName = "HeadPose";
  static constexpr std::array table{LM_RAW(HeadPose, forward, "forward"), LM_RAW(HeadPose, down, "down"),
                                    LM_RAW(HeadPose, turnedAway, "turned_away"), LM_RAW(HeadPose, unknown, "unknown")};
};

template <>
struct RawValues<DisplayAttention> {
  static constexpr std::string_view typeName = "DisplayAttention";
  static constexpr std::array table{LM_RAW(DisplayAttention, onDisplay, "on_display"),
                                    LM_RAW(DisplayAttention, down, "down"), LM_RAW(DisplayAttention, away, "away"),
                                    LM_RAW(DisplayAttention, unknown, "unknown")};
};

template <>
struct RawValues<AttentionMode> {
  static constexpr std::string_view typeName = "AttentionMode";
  static constexpr std::array table{LM_RAW(AttentionMode, uncalibrated, "uncalibrated"),
                                    LM_RAW(AttentionMode, calibrated, "calibrated"),
                                    LM_RAW(AttentionMode, disabled, "disabled")};
  static constexpr bool withoutCaseList = true;
};

template <>
struct RawValues<StudyMaterialKind> {
  static constexpr std::string_view typeName = "StudyMaterialKind";
  static constexpr std::array table{LM_RAW(StudyMaterialKind, book, "book"), LM_RAW(StudyMaterialKind, notes, "notes"),
                                    LM_RAW(StudyMaterialKind, paper, "paper")};
};

template <>
struct RawValues<CameraCaptureQuality> {
  static constexpr std::string_view typeName = "CameraCaptureQuality";
  static constexpr std::array table{LM_RAW(CameraCaptureQuality, hd720p, "hd_720p"),
                                    LM_RAW(CameraCaptureQuality, hd1080p, "hd_1080p")};
};
template <>
inline constexpr bool kHasRawValueIdentity<CameraCaptureQuality> = true;

template <>
struct RawValues<RuleKind> {
  static constexpr std::string_view typeName = "RuleKind";
  static constexpr std::array table{LM_RAW(RuleKind, domain, "domain"), LM_RAW(RuleKind, bundleID, "bundle_id"),
                                    LM_RAW(RuleKind, appFamily, "app_family")};
};
template <>
inline constexpr bool kHasRawValueIdentity<RuleKind> = true;

template <>
struct RawValues<RuleMatchType> {
  static constexpr std::string_view typeName = "RuleMatchType";
  static constexpr std::array table{LM_RAW(RuleMatchType, exact, "exact"), LM_RAW(RuleMatchType, suffix, "suffix")};
};
template <>
inline constexpr bool kHasRawValueIdentity<RuleMatchType> = true;

template <>
struct RawValues<RuleClassification> {
  static constexpr std::string_view typeName = "RuleClassification";
  static constexpr std::array table{LM_RAW(RuleClassification, productive, "productive"),
                                    LM_RAW(RuleClassification, neutral, "neutral"),
                                    LM_RAW(RuleClassification, distracting, "distracting")};
};
template <>
inline constexpr bool kHasRawValueIdentity<RuleClassification> = true;

template <>
struct RawValues<AnalyticsPeriod> {
  static constexpr std::string_view typeName = "AnalyticsPeriod";
  static constexpr std::array table{LM_RAW(AnalyticsPeriod, today, "today"), LM_RAW(AnalyticsPeriod, week, "week"),
                                    LM_RAW(AnalyticsPeriod, month, "month")};
};
template <>
inline constexpr bool kHasRawValueIdentity<AnalyticsPeriod> = true;

template <>
struct RawValues<AppDestination> {
  static constexpr std::string_view typeName = "AppDestination";
  static constexpr std::array table{LM_RAW(AppDestination, home, "home"),
                                    LM_RAW(AppDestination, sessions, "sessions"),
                                    LM_RAW(AppDestination, challenges, "challenges"),
                                    LM_RAW(AppDestination, analytics, "analytics"),
                                    LM_RAW(AppDestination, rules, "rules"),
                                    LM_RAW(AppDestination, privacy, "privacy"),
                                    LM_RAW(AppDestination, settings, "settings")};
  static constexpr bool withoutJsonCoding = true;
};
template <>
inline constexpr bool kHasRawValueIdentity<AppDestination> = true;

template <>
struct RawValues<NotificationPermissionState> {
  static constexpr std::string_view typeName = "NotificationPermissionState";
  static constexpr std::array table{LM_RAW(NotificationPermissionState, notDetermined, "notDetermined"),
                                    LM_RAW(NotificationPermissionState, denied, "denied"),
                                    LM_RAW(NotificationPermissionState, authorized, "authorized"),
                                    LM_RAW(NotificationPermissionState, provisional, "provisional"),
                                    LM_RAW(NotificationPermissionState, unsupported, "unsupported")};
};

template <>
struct RawValues<PhonePolicyPhase> {
  static constexpr std::string_view typeName = "PhonePolicyPhase";
  static constexpr std::array table{LM_RAW(PhonePolicyPhase, clear, "clear"),
                                    LM_RAW(PhonePolicyPhase, pending, "pending"),
                                    LM_RAW(PhonePolicyPhase, confirmed, "confirmed")};
  static constexpr bool withoutCaseList = true;
};

template <>
struct RawValues<TelemetryEventName> {
  static constexpr std::string_view typeName = "TelemetryEventName";
  static constexpr std::array table{
      LM_RAW(TelemetryEventName, analyticsViewed, "analytics_viewed"),
      LM_RAW(TelemetryEventName, attentionBaselineCaptured, "attention_baseline_captured"),
      LM_RAW(TelemetryEventName, appInstalled, "app_installed"),
      LM_RAW(TelemetryEventName, appOpened, "app_opened"),
      LM_RAW(TelemetryEventName, browserExtensionConnectedFirstTime, "browser_extension_connected_first_time"),
      LM_RAW(TelemetryEventName, browserWarningCardClicked, "browser_warning_card_clicked"),
      LM_RAW(TelemetryEventName, browserSetupDismissed, "browser_setup_dismissed"),
      LM_RAW(TelemetryEventName, browserSetupViewed, "browser_setup_viewed"),
      LM_RAW(TelemetryEventName, challengeCompleted, "challenge_completed"),
      LM_RAW(TelemetryEventName, challengeCreated, "challenge_created"),
      LM_RAW(TelemetryEventName, challengeJoined, "challenge_joined"),
      LM_RAW(TelemetryEventName, challengesTabViewed, "challenges_tab_viewed"),
      LM_RAW(TelemetryEventName, experimentExposed, "experiment_exposed"),
      LM_RAW(TelemetryEventName, exportUsed, "export_used"),
      LM_RAW(TelemetryEventName, falsePositiveMarked, "false_positive_marked"),
      LM_RAW(TelemetryEventName, firstOpenOnboardingCompleted, "first_open_onboarding_completed"),
      LM_RAW(TelemetryEventName, firstOpenOnboardingContinueClicked, "first_open_onboarding_continue_clicked"),
      LM_RAW(TelemetryEventName, firstOpenOnboardingViewed, "first_open_onboarding_viewed"),
      LM_RAW(TelemetryEventName, groupSessionCreated, "group_session_created"),
      LM_RAW(TelemetryEventName, ignoreOnceUsed, "ignore_once_used"),
      LM_RAW(TelemetryEventName, notificationDelivered, "notification_delivered"),
      LM_RAW(TelemetryEventName, permissionStatusResolved, "permission_status_resolved"),
      LM_RAW(TelemetryEventName, ruleCatalogApplied, "rule_catalog_applied"),
      LM_RAW(TelemetryEventName, sessionCompleted, "session_completed"),
      LM_RAW(TelemetryEventName, sessionModeSelected, "session_mode_selected"),
      LM_RAW(TelemetryEventName, sessionPaused, "session_paused"),
      LM_RAW(TelemetryEventName, sessionResumed, "session_resumed"),
      LM_RAW(TelemetryEventName, sessionStartedFromChallenge, "session_started_from_challenge"),
      LM_RAW(TelemetryEventName, sessionStartIntentClicked, "session_start_intent_clicked"),
      LM_RAW(TelemetryEventName, sessionStartPromptViewed, "session_start_prompt_viewed"),
      LM_RAW(TelemetryEventName, sessionStarted, "session_started"),
      LM_RAW(TelemetryEventName, resultCardShared, "result_card_shared"),
      LM_RAW(TelemetryEventName, resultUploaded, "result_uploaded"),
      LM_RAW(TelemetryEventName, rematchClicked, "rematch_clicked"),
      LM_RAW(TelemetryEventName, sharedSessionCreated, "shared_session_created"),
      LM_RAW(TelemetryEventName, telemetryPreferenceChanged, "telemetry_preference_changed"),
      LM_RAW(TelemetryEventName, userDay1Return, "user_day_1_return"),
      LM_RAW(TelemetryEventName, userDay7Return, "user_day_7_return")};
  static constexpr bool withoutJsonCoding = true;
};

#undef LM_RAW

// ---- tables and texts that belong to the vocabularies -------------------------------

// The label of a state without one of the special reasons: "Focused", "Neutral", ...
std::string_view displayLabel(SessionState state);

// The label shown for a state with its reason: "camera_warmup" shows "Setup", the two
// attention-required reasons show "Attention Required", whatever the state.
std::string stateDisplayLabel(std::string_view reason, SessionState state);

// The five texts of the mode explainer sheet.
struct SessionModeExplainerContent {
  std::string summary{};
  std::string bestWhen{};
  std::string paysAttentionTo{};
  std::string whatIsOkay{};
  std::string pickAnotherModeIf{};
};

const SessionModeExplainerContent& explainerContent(FocusSessionMode mode);

// User-defaults key of the boolean that records that the mode explained itself on its first tap.
std::string firstTapExplainerKey(FocusSessionMode mode);

// The message shown instead of saving a rule whose match value is blank; none otherwise.
std::optional<std::string> validationMessage(RuleKind kind, std::string_view matchValue);

// Browsers whose tab domain can be attributed to the frontmost application:
// bundle identifier (exact) to browser name.
const std::map<std::string, std::string, std::less<>>& supportedBrowserNames();

}  // namespace lanternmoss
