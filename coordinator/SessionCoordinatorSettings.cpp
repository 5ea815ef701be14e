// The settings screen's setters and the attention baseline. Each setter changes its property
// first and stores the value second, then applies what the change needs. A refused write is
// reported and shown, and the property returns to the value still stored, so no control shows
// a setting the next launch would not have (the login switch also takes back its entry).

#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/AppSettingKeys.hpp"
#include "services/TelemetryPreference.hpp"

namespace lanternmoss {

namespace {

using Key = TelemetryPropertyKey;

constexpr std::string_view kEnableAttentionFirst = "Enable attention checks before setting a baseline.";
constexpr std::string_view kWaitForFaceSample = "Wait for a clear face sample before calibrating.";
constexpr std::string_view kAttentionReferenceSaved = "Saved a local attention reference for this computer.";
constexpr std::string_view kAttentionReferenceCleared = "Cleared the local attention reference.";

// Passes the write's outcome on; a refused write puts the previous value back.
template <class T>
bool keptOrRestored(bool stored, Property<T>& property, const T& previous) {
  if (!stored) property.set(previous);
  return stored;
}

}  // namespace

void SessionCoordinator::setSamplingMode(SamplingMode mode) {
  const SamplingMode previous = settings.samplingMode.get();
  settings.samplingMode.set(mode);
  if (!keptOrRestored(succeedsOrShowsFailure([&] { store_->setSamplingMode(mode); }), settings.samplingMode, previous))
    return;
  // The reload brings the watchers' intervals in line.
  succeedsOrShowsFailure([&] { reloadFromStore(); });
}

void SessionCoordinator::setCameraCaptureQuality(CameraCaptureQuality quality) {
  const CameraCaptureQuality previous = settings.cameraCaptureQuality.get();
  settings.cameraCaptureQuality.set(quality);
  if (!keptOrRestored(succeedsOrShowsFailure([&] { store_->setCameraCaptureQuality(quality); }),
                      settings.cameraCaptureQuality, previous))
    return;
  cameraWatcher_->setCaptureQuality(quality);
}

void SessionCoordinator::setScoringMode(FocusScoringMode mode) {
  const FocusScoringMode previous = settings.scoringMode.get();
  settings.scoringMode.set(mode);
  if (!keptOrRestored(succeedsOrShowsFailure([&] { store_->setFocusScoringMode(mode); }), settings.scoringMode,
                      previous))
    return;
  succeedsOrShowsFailure([&] {
    reloadFromStore();
    // The live session is judged again under the new scoring.
    evaluateLiveState();
  });
}

void SessionCoordinator::setRequiresAttentionForFocusByDefault(bool required) {
  const bool previous = settings.requiresAttentionForFocusByDefault.get();
  settings.requiresAttentionForFocusByDefault.set(required);
  keptOrRestored(succeedsOrShowsFailure(
                     [&] { store_->setBoolSetting(AppSettingKey::requiresAttentionForFocusByDefault.key, required); }),
                 settings.requiresAttentionForFocusByDefault, previous);
}

void SessionCoordinator::setTelemetryEnabled(bool enabled) {
  const bool previous = settings.telemetryEnabled.get();
  if (enabled == previous) return;
  const bool previousResolved = settings.telemetryConsentResolved.get();
  const std::optional<TelemetryPreferenceSource> previousSource = settings.telemetryPreferenceSource.get();
  // Turning off is reported while consent still holds, so the event can leave.
  if (previous) trackTelemetryPreferenceChange(true, false);
  if (!succeedsOrShowsFailure([&] { applyTelemetryConsent(enabled, true, true); })) {
    // The clients are told only after the consent is stored, so they still run as before.
    settings.telemetryConsentResolved.set(previousResolved);
    settings.telemetryPreferenceSource.set(previousSource);
    settings.telemetryEnabled.set(previous);
    return;
  }
  if (!previous && settings.telemetryEnabled.get()) trackTelemetryPreferenceChange(false, true);
}

void SessionCoordinator::applyTelemetryConsent(bool enabled, bool resolved, bool chosenByUser) {
  const TelemetryPolicy& policy = dependencies_.telemetryPolicy;
  const bool effective = enabled && resolved && (policy.sentryEnabled || policy.postHogEnabled);
  const TelemetryPreferenceSource source =
      chosenByUser ? TelemetryPreferenceSource::userChoice : TelemetryPreferenceSource::policyDefault;
  settings.telemetryConsentResolved.set(resolved);
  settings.telemetryPreferenceSource.set(source);
  settings.telemetryEnabled.set(effective);

  // The request is stored as asked, not as the build lets it take effect.
  store_->setBoolSetting(AppSettingKey::telemetryEnabled.key, enabled);
  store_->setBoolSetting(AppSettingKey::telemetryConsentResolved.key, resolved);
  store_->setSetting(AppSettingKey::telemetryPreferenceSource, rawValue(source));

  sentry_->setEnabled(effective);
  PostHogTracking& postHog = *postHog_;
  postHog.setEnabled(effective);
  postHog.setupIfNeeded();
  if (postHog.didSetup()) {
    if (effective)
      postHog.optIn();
    else
      postHog.optOut();
  }
  if (!effective) return;

  if (policy.experimentsEnabled && experimentService_->closures().isTelemetryEnabled())
    experimentService_->closures().flagReloader();
  refreshVisibleExperimentExposures();
  telemetry_->trackLaunchRetention(false);
}

void SessionCoordinator::trackTelemetryPreferenceChange(bool previous, bool next) {
  telemetry_->capture(
      TelemetryEventName::telemetryPreferenceChanged,
      {{Key::changeSource, std::string("user_choice")}, {Key::newState, next}, {Key::previousState, previous}});
}

void SessionCoordinator::setLiveNotificationsEnabled(bool enabled) {
  if (enabled == settings.liveNotificationsEnabled.get()) return;
  settings.liveNotificationsEnabled.set(enabled);
  if (!keptOrRestored(
          succeedsOrShowsFailure([&] { store_->setBoolSetting(AppSettingKey::liveNotificationsEnabled.key, enabled); }),
          settings.liveNotificationsEnabled, !enabled))
    return;
  if (enabled) {
    mainLoop_.post([weak = weak_from_this()] {
      if (const auto coordinator = weak.lock()) coordinator->liveNotifications_->requestNotificationAuthorization();
    });
  } else {
    // A notice held back for permission is dropped with the switch.
    liveNotifications_->pendingLiveNotification.reset();
  }
  refreshNotificationStatusFacts();
}

void SessionCoordinator::setAutomaticSessionOnLoginEnabled(bool enabled) {
  if (!succeedsOrShowsFailure([&] { setLaunchAtLoginRegistration(enabled); })) return;
  const bool previous = settings.automaticSessionOnLoginEnabled.get();
  settings.automaticSessionOnLoginEnabled.set(enabled);
  if (!succeedsOrShowsFailure(
          [&] { store_->setBoolSetting(AppSettingKey::automaticSessionOnLoginEnabled.key, enabled); })) {
    // The entry goes back to what the stored setting says, so a login launch matches the switch.
    try {
      setLaunchAtLoginRegistration(previous);
    } catch (const std::exception& error) {
      reportError(error);
    }
    settings.automaticSessionOnLoginEnabled.set(previous);
    return;
  }
  // An autostart entry takes effect as written: no approval is ever pending, so no
  // sentence asks for one.
  interface.warningBanner.set(std::nullopt);
}

void SessionCoordinator::setAttentionSignalsEnabled(bool enabled) {
  const bool previous = settings.attentionSignalsEnabled.get();
  settings.attentionSignalsEnabled.set(enabled);
  if (!keptOrRestored(
          succeedsOrShowsFailure([&] { store_->setBoolSetting(AppSettingKey::attentionSignalsEnabled.key, enabled); }),
          settings.attentionSignalsEnabled, previous))
    return;
  // The saved calibration stays stored, and returns to the watcher when checks are back on.
  cameraWatcher_->setAttentionSignals(enabled, enabled ? settings.attentionCalibration.get() : std::nullopt);
  if (enabled) return;
  inputs.liveHeadPose.set(std::nullopt);
  inputs.liveHeadPoseConfidence.set(std::nullopt);
  inputs.liveDisplayAttention.set(std::nullopt);
  inputs.liveDisplayAttentionConfidence.set(std::nullopt);
  inputs.liveAttentionMode.set(AttentionMode::disabled);
  inputs.liveAttentionEvidence.set(std::nullopt);
  inputs.lastAttentionInference.reset();
}

void SessionCoordinator::saveAttentionReference() {
  if (!settings.attentionSignalsEnabled.get()) {
    interface.warningBanner.set(std::string(kEnableAttentionFirst));
    return;
  }
  if (!inputs.lastAttentionInference) {
    interface.warningBanner.set(std::string(kWaitForFaceSample));
    return;
  }
  const AttentionMetrics& metrics = inputs.lastAttentionInference->metrics;
  AttentionCalibration calibration;
  calibration.capturedAt = live.now.get();
  calibration.baselinePitchDegrees = metrics.pitchDegrees;
  calibration.baselineYawDegrees = metrics.yawDegrees;
  calibration.baselineRollDegrees = metrics.rollDegrees;
  calibration.baselineEyeMidY = metrics.eyeMidY;
  const std::optional<AttentionCalibration> previous = settings.attentionCalibration.get();
  settings.attentionCalibration.set(calibration);
  if (!keptOrRestored(succeedsOrShowsFailure([&] { store_->setAttentionCalibration(calibration); }),
                      settings.attentionCalibration, previous))
    return;
  cameraWatcher_->setAttentionSignals(settings.attentionSignalsEnabled.get(), calibration);
  showConfirmation(std::string(kAttentionReferenceSaved));
  telemetry_->capture(TelemetryEventName::attentionBaselineCaptured, {});
}

void SessionCoordinator::clearAttentionReference() {
  const std::optional<AttentionCalibration> previous = settings.attentionCalibration.get();
  settings.attentionCalibration.set(std::nullopt);
  if (!keptOrRestored(succeedsOrShowsFailure([&] { store_->setAttentionCalibration(std::nullopt); }),
                      settings.attentionCalibration, previous))
    return;
  cameraWatcher_->setAttentionSignals(settings.attentionSignalsEnabled.get(), std::nullopt);
  showConfirmation(std::string(kAttentionReferenceCleared));
}

void SessionCoordinator::loadTelemetrySettings() {
  const TelemetryPreference preference = loadTelemetryPreference(*store_, dependencies_.telemetryPolicy);
  settings.telemetryConsentResolved.set(preference.consentResolved);
  settings.telemetryPreferenceSource.set(preference.source);
  settings.telemetryEnabled.set(preference.enabled);
}

}  // namespace lanternmoss
