#include "coordinator/SessionTelemetry.hpp"

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/ValidationTelemetryLaunchPlan.hpp"
#include "model/AppSettingKeys.hpp"
#include "services/TelemetryCommonProperties.hpp"
#include "services/TelemetryPreference.hpp"

namespace lanternmoss {

namespace {

using Key = TelemetryPropertyKey;

std::string text(std::string_view value) { return std::string(value); }

}  // namespace

SessionTelemetry::SessionTelemetry(SessionCoordinator& coordinator) : coordinator_(coordinator) {
  destinationTracking_ =
      coordinator_.interface.selectedDestination.subscribe([this](const AppDestination& destination) {
        const AppDestination previous = reportedDestination_;
        reportedDestination_ = destination;
        trackDestinationChange(previous, destination);
      });
}

void SessionTelemetry::capture(TelemetryEventName event, const TelemetryPropertyValues& properties,
                               std::optional<Date> firstLaunchAt) {
  PostHogTracking& postHog = coordinator_.postHog();
  postHog.setupIfNeeded();
  if (!postHog.isEnabled() || !postHog.didSetup()) return;
  TelemetryPropertyValues merged;
  try {
    merged = commonTelemetryProperties(coordinator_.live.now.get(), firstLaunchAt);
  } catch (const std::exception& error) {
    coordinator_.reportError(error);
    return;
  }
  // The event's own values win over the common ones.
  for (const auto& [key, value] : properties) merged[key] = value;
  postHog.setupIfNeeded();
  if (!postHog.isEnabled() || !postHog.didSetup()) return;
  postHog.capture(rawValue(event), appendAllowedTelemetryProperties(
                                       {}, merged, TelemetryEventDefinition::lookup(event).allowedProperties));
  postHog.flush();
}

TelemetryPropertyValues SessionTelemetry::commonTelemetryProperties(Date now, std::optional<Date> firstLaunchAt) {
  if (!firstLaunchAt) firstLaunchAt = coordinator_.store().dateSetting(AppSettingKey::firstLaunchAt);
  const std::optional<InstallAttributionRecord> attribution = loadInstallAttribution();
  const TelemetryPolicy& policy = coordinator_.dependencies_.telemetryPolicy;
  TelemetryCommonInputs common;
  common.distributionChannel = policy.distributionChannel;
  common.telemetryMode = policy.telemetryMode;
  common.releaseTrack = policy.releaseTrack;
  common.firstLaunchDate = firstLaunchAt;
  common.now = now;
  if (attribution) {
    common.acquisitionDecisionID = attribution->decisionID;
    common.acquisitionHint = attribution->acquisitionHint;
    common.utmSource = attribution->utmSource;
    common.utmMedium = attribution->utmMedium;
    common.utmCampaign = attribution->utmCampaign;
    common.utmContent = attribution->utmContent;
  }
  common.arm64Machine = hasArm64Machine(*coordinator_.dependencies_.systemInfo);
  common.osMajorVersion = operatingSystemMajorVersion(*coordinator_.dependencies_.systemInfo);
  return telemetryCommonProperties(common, coordinator_.startOfDay(), *coordinator_.dependencies_.bundle);
}

std::optional<InstallAttributionRecord> SessionTelemetry::loadInstallAttribution() {
  BucketStore& store = coordinator_.store();
  InstallAttributionRecord record;
  const std::optional<std::string> channel = store.stringSetting(AppSettingKey::installAttributionDistributionChannel);
  const std::optional<DistributionChannel> parsed = channel ? parseDistributionChannel(*channel) : std::nullopt;
  if (!parsed) return std::nullopt;
  record.distributionChannel = *parsed;
  std::optional<std::string> hint = store.stringSetting(AppSettingKey::installAttributionAcquisitionHint);
  if (!hint) return std::nullopt;
  record.acquisitionHint = std::move(*hint);
  std::optional<std::string> decision = store.stringSetting(AppSettingKey::installAttributionDecisionID);
  if (!decision) return std::nullopt;
  record.decisionID = std::move(*decision);
  const std::optional<Date> issuedAt = store.dateSetting(AppSettingKey::installAttributionIssuedAt);
  if (!issuedAt) return std::nullopt;
  record.issuedAt = *issuedAt;
  const std::optional<Date> expiresAt = store.dateSetting(AppSettingKey::installAttributionExpiresAt);
  if (!expiresAt) return std::nullopt;
  record.expiresAt = *expiresAt;
  record.utmSource = store.stringSetting(AppSettingKey::installAttributionUTMSource);
  record.utmMedium = store.stringSetting(AppSettingKey::installAttributionUTMMedium);
  record.utmCampaign = store.stringSetting(AppSettingKey::installAttributionUTMCampaign);
  record.utmContent = store.stringSetting(AppSettingKey::installAttributionUTMContent);
  // An expired record still loads: its dates are not checked here.
  return record;
}

void SessionTelemetry::trackLaunchRetention(bool includeAppOpened) {
  BucketStore& store = coordinator_.store();
  const Date now = coordinator_.live.now.get();
  const ValidationTelemetryLaunchPlan plan = ValidationTelemetryLaunchPlan::make(
      store.dateSetting(AppSettingKey::firstLaunchAt), store.dateSetting(AppSettingKey::telemetryInstallTrackedAt),
      store.dateSetting(AppSettingKey::telemetryDay1ReturnTrackedAt),
      store.dateSetting(AppSettingKey::telemetryDay7ReturnTrackedAt), now, coordinator_.startOfDay());
  // The first launch is stamped whether or not telemetry is on.
  if (!store.dateSetting(AppSettingKey::firstLaunchAt))
    store.setDateSetting(AppSettingKey::firstLaunchAt, plan.firstLaunchAt);

  // With the client off the markers stay unwritten, so the events go out once it is on.
  coordinator_.postHog().setupIfNeeded();
  if (!coordinator_.postHog().isEnabled() || !coordinator_.postHog().didSetup()) return;
  if (includeAppOpened)
    capture(TelemetryEventName::appOpened,
            {{Key::launchContext,
              text(coordinator_.dependencies_.launchContext.launchedAsLoginItem ? "login_item" : "standard")}},
            plan.firstLaunchAt);
  if (plan.shouldTrackInstall) {
    capture(TelemetryEventName::appInstalled, {}, plan.firstLaunchAt);
    store.setDateSetting(AppSettingKey::telemetryInstallTrackedAt, now);
  }
  if (plan.shouldTrackDay1Return) {
    capture(TelemetryEventName::userDay1Return, {}, plan.firstLaunchAt);
    store.setDateSetting(AppSettingKey::telemetryDay1ReturnTrackedAt, now);
  }
  if (plan.shouldTrackDay7Return) {
    capture(TelemetryEventName::userDay7Return, {}, plan.firstLaunchAt);
    store.setDateSetting(AppSettingKey::telemetryDay7ReturnTrackedAt, now);
  }
}

TelemetryPropertyValues SessionTelemetry::sessionEndTelemetryProperties(const FocusSessionRecord& session,
                                                                        const SessionCompletedSummary& summary,
                                                                        std::string_view stopReason) {
  // The session being finished is not stopped in the store yet.
  std::int64_t stoppedBefore = 0;
  try {
    stoppedBefore = coordinator_.store().stoppedSessionCount();
  } catch (const std::exception&) {
  }
  bool browserConnected = false;
  try {
    browserConnected = coordinator_.store().hasBrowserDomainEvents(session.id);
  } catch (const std::exception&) {
  }
  return {
      {Key::sessionDurationSeconds, summary.durationSeconds},
      {Key::focusSeconds, summary.focusedSeconds},
      {Key::neutralSeconds, summary.neutralSeconds},
      {Key::phoneSeconds, summary.phoneSeconds},
      {Key::distractionSeconds, summary.distractionSeconds},
      {Key::awaySeconds, summary.awaySeconds},
      {Key::unknownSeconds, summary.unknownSeconds},
      {Key::interruptions, summary.interruptions},
      {Key::focusRate, summary.focusRate},
      {Key::browserExtensionConnectedDuringSession, browserConnected},
      {Key::isFirstCompletedSession, stoppedBefore == 0},
      {Key::requiresAttentionForFocus, session.requiresAttentionForFocus},
      {Key::samplingMode, text(rawValue(session.samplingMode))},
      {Key::scoringMode, text(rawValue(session.scoringMode))},
      {Key::sessionMode, text(rawValue(session.sessionMode))},
      {Key::sessionOrigin, text(rawValue(session.sessionOrigin))},
      {Key::stopReason, stopReasonTelemetryValue(stopReason, session.sessionOrigin)},
  };
}

void SessionTelemetry::trackSessionPaused(std::string_view reason) {
  capture(TelemetryEventName::sessionPaused,
          {{Key::pauseKind, pauseKindTelemetryValue(reason)}, {Key::pauseReason, pauseReasonTelemetryValue(reason)}});
}

void SessionTelemetry::trackSessionResumed(std::string_view source) {
  capture(TelemetryEventName::sessionResumed, {{Key::resumeReason, resumeReasonTelemetryValue(source)}});
}

void SessionTelemetry::trackSessionModeEvent(FocusSessionMode mode, std::string_view surfaceID,
                                             TelemetryEventName event) {
  capture(event, {{Key::sessionMode, text(rawValue(mode))}, {Key::surfaceID, text(surfaceID)}});
}

void SessionTelemetry::trackSessionStarted(bool firstStartedSession, SessionOrigin origin, FocusSessionMode sessionMode,
                                           bool requiresAttentionForFocus, FocusScoringMode scoringMode,
                                           bool cameraTrackingEnabled, bool phoneDetectionEnabled,
                                           const std::optional<std::string>& surfaceID) {
  TelemetryPropertyValues properties{
      {Key::isFirstStartedSession, firstStartedSession},
      {Key::requiresAttentionForFocus, requiresAttentionForFocus},
      {Key::samplingMode, std::string(rawValue(coordinator_.settings.samplingMode.get()))},
      {Key::scoringMode, std::string(scoringMode == FocusScoringMode::strict ? "strict" : "permissive")},
      {Key::sessionMode, std::string(rawValue(sessionMode))},
      {Key::sessionOrigin, std::string(rawValue(origin))},
      {Key::cameraTrackingEnabled, cameraTrackingEnabled},
      {Key::phoneDetectionEnabled, phoneDetectionEnabled},
  };
  if (surfaceID) properties[Key::surfaceID] = *surfaceID;
  capture(TelemetryEventName::sessionStarted, properties);
}

void SessionTelemetry::trackSessionStartConfiguration(FocusSessionMode mode, std::string_view surfaceID) {
  const FocusScoringMode scoring =
      mode == FocusSessionMode::mixedStudy ? FocusScoringMode::permissive : coordinator_.settings.scoringMode.get();
  capture(TelemetryEventName::sessionStartIntentClicked,
          {{Key::cameraTrackingEnabled, coordinator_.interface.sessionStartCameraTrackingEnabled.get()},
           {Key::phoneDetectionEnabled, coordinator_.interface.sessionStartPhoneDetectionEnabled.get()},
           {Key::requiresAttentionForFocus, coordinator_.interface.sessionStartRequiresAttentionForFocus.get()},
           {Key::samplingMode, text(rawValue(coordinator_.settings.samplingMode.get()))},
           {Key::scoringMode, text(rawValue(scoring))},
           {Key::sessionMode, text(rawValue(mode))},
           {Key::surfaceID, text(surfaceID)}});
}

void SessionTelemetry::trackPermissionChange(std::string_view kind, std::string_view newStatus,
                                             std::string_view previousStatus) {
  if (newStatus == previousStatus) return;
  capture(TelemetryEventName::permissionStatusResolved,
          {{Key::permissionKind, text(kind)}, {Key::permissionStatus, text(newStatus)}});
}

void SessionTelemetry::trackDestinationChange(AppDestination previous, AppDestination next) {
  if (previous == next) return;
  if (next == AppDestination::challenges)
    capture(TelemetryEventName::challengesTabViewed, {{Key::surfaceID, text("sidebar")}});
  else if (next == AppDestination::analytics)
    capture(TelemetryEventName::analyticsViewed,
            {{Key::analyticsPeriod, text(rawValue(coordinator_.history.analyticsPeriod.get()))}});
}

ExperimentAssignment SessionTelemetry::resolveExperimentAssignment(ExperimentKey key) {
  PostHogTracking& postHog = coordinator_.postHog();
  postHog.setupIfNeeded();
  if (!coordinator_.dependencies_.telemetryPolicy.experimentsEnabled)
    return {key, ExperimentVariant::control, ExperimentAssignmentSource::experimentsDisabled};
  const bool sending = postHog.isEnabled() && postHog.didSetup();
  std::optional<std::string> variant;
  if (sending)
    if (const std::optional<PostHogFeatureFlag> flag = postHog.featureFlagResult(rawValue(key)))
      variant = flag->variant;
  return experimentAssignmentFromFlag(key, sending, variant);
}

void SessionTelemetry::trackExperimentExposure(const ExperimentAssignment& assignment, std::string_view surfaceID) {
  PostHogTracking& postHog = coordinator_.postHog();
  postHog.setupIfNeeded();
  if (!postHog.isEnabled() || !postHog.didSetup()) return;
  // The device's own date, not the coordinator's tick, with the stored first launch.
  TelemetryPropertyValues properties;
  try {
    properties = commonTelemetryProperties(coordinator_.clock_.now(), std::nullopt);
  } catch (const std::exception& error) {
    coordinator_.reportError(error);
    return;
  }
  properties[Key::assignmentSource] = text(rawValue(assignment.source));
  properties[Key::experimentKey] = text(rawValue(assignment.key));
  properties[Key::surfaceID] = text(surfaceID);
  properties[Key::variantKey] = text(rawValue(assignment.variant));
  postHog.setupIfNeeded();
  if (!postHog.isEnabled() || !postHog.didSetup()) return;
  const TelemetryEventName event = TelemetryEventName::experimentExposed;
  postHog.capture(rawValue(event), appendAllowedTelemetryProperties(
                                       {}, properties, TelemetryEventDefinition::lookup(event).allowedProperties));
  postHog.flush();
}

void SessionTelemetry::resetAnalyticsIdentity() {
  PostHogTracking& postHog = coordinator_.postHog();
  postHog.setupIfNeeded();
  if (!postHog.didSetup()) return;
  postHog.resetIdentity();
  if (!postHog.isEnabled()) postHog.optOut();
}

}  // namespace lanternmoss
