#include "services/TelemetryEvents.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace lanternmoss {
namespace {

using Key = TelemetryPropertyKey;
using Event = TelemetryEventName;

// Each event's own keys, beyond the base keys.
const std::vector<std::pair<Event, std::vector<Key>>>& ownKeys() {
  static const std::vector<std::pair<Event, std::vector<Key>>> table = {
      {Event::analyticsViewed, {Key::analyticsPeriod}},
      {Event::attentionBaselineCaptured, {}},
      {Event::appInstalled, {}},
      {Event::appOpened, {Key::launchContext}},
      {Event::browserExtensionConnectedFirstTime, {Key::browserKind}},
      {Event::browserWarningCardClicked, {Key::surfaceID}},
      {Event::browserSetupDismissed, {Key::dismissAction, Key::surfaceID}},
      {Event::browserSetupViewed, {Key::surfaceID}},
      {Event::challengeCompleted, {Key::surfaceID}},
      {Event::challengeCreated, {Key::surfaceID}},
      {Event::challengeJoined, {Key::surfaceID}},
      {Event::challengesTabViewed, {Key::surfaceID}},
      {Event::experimentExposed, {Key::assignmentSource, Key::experimentKey, Key::surfaceID, Key::variantKey}},
      {Event::exportUsed, {Key::exportAction, Key::exportType, Key::surfaceID}},
      {Event::falsePositiveMarked, {}},
      {Event::firstOpenOnboardingCompleted, {Key::onboardingVersion}},
      {Event::firstOpenOnboardingContinueClicked, {Key::onboardingVersion}},
      {Event::firstOpenOnboardingViewed, {Key::onboardingVersion}},
      {Event::groupSessionCreated, {Key::surfaceID}},
      {Event::ignoreOnceUsed, {}},
      {Event::notificationDelivered, {Key::notificationType, Key::sessionOrigin}},
      {Event::permissionStatusResolved, {Key::permissionKind, Key::permissionStatus}},
      {Event::ruleCatalogApplied, {Key::ruleCatalogTemplate}},
      {Event::sessionCompleted,
       {Key::awaySeconds, Key::browserExtensionConnectedDuringSession, Key::distractionSeconds, Key::focusRate,
        Key::focusSeconds, Key::interruptions, Key::isFirstCompletedSession, Key::neutralSeconds, Key::phoneSeconds,
        Key::requiresAttentionForFocus, Key::samplingMode, Key::scoringMode, Key::sessionDurationSeconds,
        Key::sessionMode, Key::sessionOrigin, Key::stopReason, Key::unknownSeconds}},
      {Event::sessionModeSelected, {Key::sessionMode, Key::surfaceID}},
      {Event::sessionPaused, {Key::pauseKind, Key::pauseReason}},
      {Event::sessionResumed, {Key::resumeReason}},
      {Event::sessionStartedFromChallenge, {Key::surfaceID}},
      {Event::sessionStartIntentClicked,
       {Key::cameraTrackingEnabled, Key::phoneDetectionEnabled, Key::requiresAttentionForFocus, Key::samplingMode,
        Key::scoringMode, Key::sessionMode, Key::surfaceID}},
      {Event::sessionStartPromptViewed, {Key::sessionMode, Key::surfaceID}},
      {Event::sessionStarted,
       {Key::cameraTrackingEnabled, Key::isFirstStartedSession, Key::phoneDetectionEnabled,
        Key::requiresAttentionForFocus, Key::samplingMode, Key::scoringMode, Key::sessionMode, Key::sessionOrigin,
        Key::surfaceID}},
      {Event::resultCardShared, {Key::surfaceID}},
      {Event::resultUploaded, {Key::surfaceID}},
      {Event::rematchClicked, {Key::surfaceID}},
      {Event::sharedSessionCreated, {Key::surfaceID}},
      {Event::telemetryPreferenceChanged, {Key::changeSource, Key::newState, Key::previousState}},
      {Event::userDay1Return, {}},
      {Event::userDay7Return, {}},
  };
  return table;
}

}  // namespace

const std::set<TelemetryPropertyKey>& baseTelemetryPropertyKeys() {
  static const std::set<TelemetryPropertyKey> keys = {
      Key::acquisitionDecisionID, Key::acquisitionHint, Key::appBuild,       Key::appVersion,   Key::daysSinceInstall,
      Key::distributionChannel,   Key::machineArch,     Key::osMajorVersion, Key::releaseTrack, Key::telemetryMode,
      Key::utmCampaign,           Key::utmContent,      Key::utmMedium,      Key::utmSource};
  return keys;
}

const std::vector<TelemetryEventDefinition>& telemetryEventDefinitions() {
  static const std::vector<TelemetryEventDefinition> definitions = [] {
    std::vector<TelemetryEventDefinition> built;
    for (const auto& [event, own] : ownKeys()) {
      TelemetryEventDefinition definition{event, baseTelemetryPropertyKeys()};
      definition.allowedProperties.insert(own.begin(), own.end());
      built.push_back(std::move(definition));
    }
    return built;
  }();
  return definitions;
}

const TelemetryEventDefinition& TelemetryEventDefinition::lookup(TelemetryEventName event) {
  static const std::unordered_map<TelemetryEventName, const TelemetryEventDefinition*, RawValueHash> byName = [] {
    std::unordered_map<TelemetryEventName, const TelemetryEventDefinition*, RawValueHash> index;
    for (const TelemetryEventDefinition& definition : telemetryEventDefinitions())
      index.emplace(definition.name, &definition);
    return index;
  }();
  return *byName.at(event);
}

bool isAllowedTelemetryValue(const TelemetryValue& value) {
  if (value.is_string() || value.is_boolean()) return true;
  if (value.is_number_unsigned())
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (value.is_number_integer()) return true;
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  return false;
}

TelemetryPayload appendAllowedTelemetryProperties(TelemetryPayload payload, const TelemetryPropertyValues& properties,
                                                  const std::set<TelemetryPropertyKey>& allowedKeys) {
  for (const auto& [key, value] : properties)
    if (allowedKeys.contains(key) && isAllowedTelemetryValue(value))
      payload.insert_or_assign(std::string(rawValue(key)), value);
  return payload;
}

}  // namespace lanternmoss
