#pragma once

// The keys of app_settings, one text value each. A key without a row has no value; each
// reader turns that into its default, and nothing writes defaults into the table.

#include <string_view>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

// A boolean setting's key with what it reads as while it has no row.
struct BoolSettingKey {
  std::string_view key;
  bool absentValue;
};

namespace AppSettingKey {

inline constexpr std::string_view samplingMode = "sampling_mode";
inline constexpr std::string_view cameraCaptureQuality = "camera_capture_quality";
inline constexpr std::string_view focusScoringMode = "focus_scoring_mode";
inline constexpr std::string_view attentionCalibration = "attention_calibration";
inline constexpr BoolSettingKey telemetryEnabled{"telemetry_enabled", false};
inline constexpr BoolSettingKey telemetryConsentResolved{"telemetry_consent_resolved", false};
// "user_choice" or "policy_default".
inline constexpr std::string_view telemetryPreferenceSource = "telemetry_preference_source";
inline constexpr BoolSettingKey attentionSignalsEnabled{"attention_signals_enabled", true};
inline constexpr BoolSettingKey requiresAttentionForFocusByDefault{"requires_attention_for_focus_by_default", true};
inline constexpr BoolSettingKey browserOnboardingCompleted{"browser_onboarding_completed", false};
// A FocusSessionMode raw value; the legacy "offscreen_study" reads as mixed_study.
inline constexpr std::string_view rememberedSessionStartMode = "remembered_session_start_mode";
inline constexpr FocusSessionMode rememberedSessionStartModeAbsentValue = FocusSessionMode::mixedStudy;
inline constexpr BoolSettingKey rememberedCameraTrackingEnabled{"remembered_camera_tracking_enabled", true};
inline constexpr BoolSettingKey rememberedPhoneDetectionEnabled{"remembered_phone_detection_enabled", false};
inline constexpr BoolSettingKey automaticSessionOnLoginEnabled{"automatic_session_on_login_enabled", false};
inline constexpr BoolSettingKey liveNotificationsEnabled{"live_notifications_enabled", true};
// First-open onboarding counts as done only while the stored text equals the current version.
inline constexpr std::string_view firstOpenOnboardingCompletedVersion = "first_open_onboarding_completed_version";
inline constexpr std::string_view currentFirstOpenOnboardingVersion = "2026_03_app_v1";
inline constexpr std::string_view catalogBootstrapVersion = "catalog_bootstrap_version";
inline constexpr std::string_view currentCatalogBootstrapVersion = "shared_games_v1";

// Dates: seconds since 1970 as the shortest decimal text that reads back the same double.
inline constexpr std::string_view firstLaunchAt = "first_launch_at";
inline constexpr std::string_view telemetryInstallTrackedAt = "telemetry_install_tracked_at";
inline constexpr std::string_view telemetryDay1ReturnTrackedAt = "telemetry_day1_return_tracked_at";
inline constexpr std::string_view telemetryDay7ReturnTrackedAt = "telemetry_day7_return_tracked_at";
inline constexpr std::string_view telemetryBrowserConnectedSafariTrackedAt =
    "telemetry_browser_connected_safari_tracked_at";
inline constexpr std::string_view telemetryBrowserConnectedChromeTrackedAt =
    "telemetry_browser_connected_chrome_tracked_at";

// "website", "app_store", "debug" or "internal".
inline constexpr std::string_view installAttributionDistributionChannel = "install_attribution_distribution_channel";
inline constexpr std::string_view installAttributionAcquisitionHint = "install_attribution_acquisition_hint";
inline constexpr std::string_view installAttributionDecisionID = "install_attribution_decision_id";
inline constexpr std::string_view installAttributionUTMSource = "install_attribution_utm_source";
inline constexpr std::string_view installAttributionUTMMedium = "install_attribution_utm_medium";
inline constexpr std::string_view installAttributionUTMCampaign = "install_attribution_utm_campaign";
inline constexpr std::string_view installAttributionUTMContent = "install_attribution_utm_content";
inline constexpr std::string_view installAttributionIssuedAt = "install_attribution_issued_at";
inline constexpr std::string_view installAttributionExpiresAt = "install_attribution_expires_at";
inline constexpr std::string_view installAttributionReceivedAt = "install_attribution_received_at";

}  // namespace AppSettingKey

}  // namespace lanternmoss
