#pragma once

// The telemetry vocabulary: the property keys, which keys each event may carry, and the
// kinds of values that may leave the machine. Nothing outside these lists is sent.

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Json.hpp"
#include "model/RawValue.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

enum class TelemetryPropertyKey {
  acquisitionDecisionID,
  acquisitionHint,
  analyticsPeriod,
  appBuild,
  appVersion,
  assignmentSource,
  awaySeconds,
  browserExtensionConnectedDuringSession,
  browserKind,
  cameraTrackingEnabled,
  changeSource,
  daysSinceInstall,
  distractionSeconds,
  dismissAction,
  distributionChannel,
  experimentKey,
  exportAction,
  exportType,
  focusRate,
  focusSeconds,
  interruptions,
  isFirstCompletedSession,
  isFirstStartedSession,
  launchContext,
  machineArch,
  neutralSeconds,
  newState,
  notificationType,
  onboardingVersion,
  osMajorVersion,
  pauseKind,
  pauseReason,
  permissionKind,
  permissionStatus,
  phoneDetectionEnabled,
  phoneSeconds,
  previousState,
  releaseTrack,
  requiresAttentionForFocus,
  resumeReason,
  ruleCatalogTemplate,
  samplingMode,
  scoringMode,
  sessionDurationSeconds,
  sessionMode,
  sessionOrigin,
  stopReason,
  surfaceID,
  telemetryMode,
  unknownSeconds,
  utmCampaign,
  utmContent,
  utmMedium,
  utmSource,
  variantKey,
};

template <>
struct RawValues<TelemetryPropertyKey> {
  static constexpr std::string_view typeName = "TelemetryPropertyKey";
  static constexpr std::array table{
      rawCase(TelemetryPropertyKey::acquisitionDecisionID, "acquisition_decision_id"),
      rawCase(TelemetryPropertyKey::acquisitionHint, "acquisition_hint"),
      rawCase(TelemetryPropertyKey::analyticsPeriod, "analytics_period"),
      rawCase(TelemetryPropertyKey::appBuild, "app_build"),
      rawCase(TelemetryPropertyKey::appVersion, "app_version"),
      rawCase(TelemetryPropertyKey::assignmentSource, "assignment_source"),
      rawCase(TelemetryPropertyKey::awaySeconds, "away_seconds"),
      rawCase(TelemetryPropertyKey::browserExtensionConnectedDuringSession,
              "browser_extension_connected_during_session"),
      rawCase(TelemetryPropertyKey::browserKind, "browser_kind"),
      rawCase(TelemetryPropertyKey::cameraTrackingEnabled, "camera_tracking_enabled"),
      rawCase(TelemetryPropertyKey::changeSource, "change_source"),
      rawCase(TelemetryPropertyKey::daysSinceInstall, "days_since_install"),
      rawCase(TelemetryPropertyKey::distractionSeconds, "distraction_seconds"),
      rawCase(TelemetryPropertyKey::dismissAction, "dismiss_action"),
      rawCase(TelemetryPropertyKey::distributionChannel, "distribution_channel"),
      rawCase(TelemetryPropertyKey::experimentKey, "experiment_key"),
      rawCase(TelemetryPropertyKey::exportAction, "export_action"),
      rawCase(TelemetryPropertyKey::exportType, "export_type"),
      rawCase(TelemetryPropertyKey::focusRate, "focus_rate"),
      rawCase(TelemetryPropertyKey::focusSeconds, "focus_seconds"),
      rawCase(TelemetryPropertyKey::interruptions, "interruptions"),
      rawCase(TelemetryPropertyKey::isFirstCompletedSession, "is_first_completed_session"),
      rawCase(TelemetryPropertyKey::isFirstStartedSession, "is_first_started_session"),
      rawCase(TelemetryPropertyKey::launchContext, "launch_context"),
      rawCase(TelemetryPropertyKey::machineArch, "machine_arch"),
      rawCase(TelemetryPropertyKey::neutralSeconds, "neutral_seconds"),
      rawCase(TelemetryPropertyKey::newState, "new_state"),
      rawCase(TelemetryPropertyKey::notificationType, "notification_type"),
      rawCase(TelemetryPropertyKey::onboardingVersion, "onboarding_version"),
      rawCase(TelemetryPropertyKey::osMajorVersion, "os_major_version"),
      rawCase(TelemetryPropertyKey::pauseKind, "pause_kind"),
      rawCase(TelemetryPropertyKey::pauseReason, "pause_reason"),
      rawCase(TelemetryPropertyKey::permissionKind, "permission_kind"),
      rawCase(TelemetryPropertyKey::permissionStatus, "permission_status"),
      rawCase(TelemetryPropertyKey::phoneDetectionEnabled, "phone_detection_enabled"),
      rawCase(TelemetryPropertyKey::phoneSeconds, "phone_seconds"),
      rawCase(TelemetryPropertyKey::previousState, "previous_state"),
      rawCase(TelemetryPropertyKey::releaseTrack, "release_track"),
      rawCase(TelemetryPropertyKey::requiresAttentionForFocus, "requires_attention_for_focus"),
      rawCase(TelemetryPropertyKey::resumeReason, "resume_reason"),
      rawCase(TelemetryPropertyKey::ruleCatalogTemplate, "rule_catalog_template"),
      rawCase(TelemetryPropertyKey::samplingMode, "sampling_mode"),
      rawCase(TelemetryPropertyKey::scoringMode, "scoring_mode"),
      rawCase(TelemetryPropertyKey::sessionDurationSeconds, "session_duration_seconds"),
      rawCase(TelemetryPropertyKey::sessionMode, "session_mode"),
      rawCase(TelemetryPropertyKey::sessionOrigin, "session_origin"),
      rawCase(TelemetryPropertyKey::stopReason, "stop_reason"),
      rawCase(TelemetryPropertyKey::surfaceID, "surface_id"),
      rawCase(TelemetryPropertyKey::telemetryMode, "telemetry_mode"),
      rawCase(TelemetryPropertyKey::unknownSeconds, "unknown_seconds"),
      rawCase(TelemetryPropertyKey::utmCampaign, "utm_campaign"),
      rawCase(TelemetryPropertyKey::utmContent, "utm_content"),
      rawCase(TelemetryPropertyKey::utmMedium, "utm_medium"),
      rawCase(TelemetryPropertyKey::utmSource, "utm_source"),
      rawCase(TelemetryPropertyKey::variantKey, "variant_key")};
  static constexpr bool withoutJsonCoding = true;
};

// A property's value. Only text, Booleans, integers and finite numbers are sent
// (isAllowedTelemetryValue); anything else is dropped wherever it turns up.
using TelemetryValue = Json;
using TelemetryPropertyValues = std::map<TelemetryPropertyKey, TelemetryValue>;
// What the analytics client receives: values under the keys' raw values.
using TelemetryPayload = std::map<std::string, TelemetryValue>;

struct TelemetryEventDefinition {
  TelemetryEventName name;
  // The base keys and the event's own.
  std::set<TelemetryPropertyKey> allowedProperties;

  // The event's definition; every event has one.
  static const TelemetryEventDefinition& lookup(TelemetryEventName event);

  bool operator==(const TelemetryEventDefinition&) const = default;
};

// One definition per event, in the events' case order.
const std::vector<TelemetryEventDefinition>& telemetryEventDefinitions();

// The 14 keys every event may carry: exactly those of the common properties.
const std::set<TelemetryPropertyKey>& baseTelemetryPropertyKeys();

// Text, a Boolean, an integer that fits in 64 signed bits, or a finite number.
bool isAllowedTelemetryValue(const TelemetryValue& value);

// The payload with every property whose key is allowed and whose value is of an allowed kind
// added under the key's raw value (replacing an entry of that name); every other property is
// left out without a message.
TelemetryPayload appendAllowedTelemetryProperties(TelemetryPayload payload, const TelemetryPropertyValues& properties,
                                                  const std::set<TelemetryPropertyKey>& allowedKeys);

}  // namespace lanternmoss
