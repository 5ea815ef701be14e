// The two sheets the coordinator drives: the first-open onboarding, shown once per onboarding
// version, and the session-start prompt's own actions, switches and copy.

#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/AppSettingKeys.hpp"

namespace lanternmoss {

namespace {

using Key = TelemetryPropertyKey;

TelemetryPropertyValues onboardingVersionProperty() {
  return {{Key::onboardingVersion, std::string(AppSettingKey::currentFirstOpenOnboardingVersion)}};
}

FocusScoringMode startScoringMode(FocusSessionMode mode, FocusScoringMode setting) {
  return mode == FocusSessionMode::mixedStudy ? FocusScoringMode::permissive : setting;
}

}  // namespace

void SessionCoordinator::completeFirstOpenOnboarding() {
  telemetry_->capture(TelemetryEventName::firstOpenOnboardingContinueClicked, onboardingVersionProperty());
  // On a failure the sheet stays open, so the user can try again.
  if (!succeedsOrShowsFailure([&] {
        store_->setSetting(AppSettingKey::firstOpenOnboardingCompletedVersion,
                           AppSettingKey::currentFirstOpenOnboardingVersion);
      }))
    return;
  interface.showsFirstOpenOnboarding.set(false);
  telemetry_->capture(TelemetryEventName::firstOpenOnboardingCompleted, onboardingVersionProperty());
}

void SessionCoordinator::confirmSessionStart(std::string_view surfaceID) {
  const FocusSessionMode mode = interface.sessionStartMode.get();
  telemetry_->trackSessionStartConfiguration(mode, surfaceID);
  confirmSessionStartPrompt(interface.sessionStartGoalText.get(), interface.sessionStartRequiresAttentionForFocus.get(),
                            startScoringMode(mode, settings.scoringMode.get()), mode, std::string(surfaceID));
}

void SessionCoordinator::dismissSessionStartPrompt() {
  interface.sessionStartGoalText.set("");
  interface.sessionStartShowsModePicker.set(true);
  interface.showsSessionStartPrompt.set(false);
  syncWatchersToSession();
}

void SessionCoordinator::updateSessionStartCameraTracking(bool enabled) {
  interface.sessionStartCameraTrackingEnabled.set(enabled);
  const FocusSessionMode mode = interface.sessionStartMode.get();
  if (mode == FocusSessionMode::cameraLess) {
    interface.sessionStartCameraTrackingEnabled.set(false);
    interface.sessionStartPhoneDetectionEnabled.set(false);
    interface.sessionStartRequiresAttentionForFocus.set(false);
  } else if (enabled) {
    const bool attention = settings.attentionSignalsEnabled.get();
    interface.sessionStartPhoneDetectionEnabled.set(mode != FocusSessionMode::screenFocus);
    interface.sessionStartRequiresAttentionForFocus.set(mode == FocusSessionMode::mixedStudy ? false : attention);
  } else {
    interface.sessionStartPhoneDetectionEnabled.set(false);
    interface.sessionStartRequiresAttentionForFocus.set(false);
  }
  // The camera preview follows the switch.
  syncWatchersToSession();
}

void SessionCoordinator::updateSessionStartRequiresAttention(bool required) {
  interface.sessionStartRequiresAttentionForFocus.set(required && interface.sessionStartCameraTrackingEnabled.get() &&
                                                      settings.attentionSignalsEnabled.get());
}

void SessionCoordinator::updateSessionStartPhoneDetection(bool enabled) {
  interface.sessionStartPhoneDetectionEnabled.set(enabled && interface.sessionStartCameraTrackingEnabled.get());
}

std::string SessionCoordinator::experimentCopy(ExperimentKey key, AppCopyField field) {
  // Views showing copy observe the refresh token, which new copy raises.
  [[maybe_unused]] const std::int64_t token = interface.experimentCopyRefreshToken.get();
  return experimentService_->copyString(key, field);
}

std::string SessionCoordinator::sessionStartPromptTitleCopy() {
  return experimentCopy(ExperimentKey::sessionStartCopyV1, AppCopyField::sessionStartPromptTitle);
}

std::string SessionCoordinator::sessionStartPromptHeadlineCopy() {
  return experimentCopy(ExperimentKey::sessionStartCopyV1, AppCopyField::sessionStartPromptHeadline);
}

std::string SessionCoordinator::sessionStartPromptDetailCopy() {
  return experimentCopy(ExperimentKey::sessionStartCopyV1, AppCopyField::sessionStartPromptDetail);
}

}  // namespace lanternmoss
