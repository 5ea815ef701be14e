// The facts the signal rows are worded from (the camera's part of the last segment, the attention
// reference, the setup browsers' presence, the window's trust remedy, the application in front),
// the notification switch's stored sentence, and the one-click classification of the current
// activity. The rows' words are the presenters' (ui/presenters/SignalTexts).

#include "coordinator/BrowserSetup.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "model/ApplicationIdentity.hpp"

namespace lanternmoss {

// ---- camera ----------------------------------------------------------------------------------

std::optional<CameraStateSnapshot> SessionCoordinator::cameraSessionContext() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session || !isLiveSession(*session)) return std::nullopt;
  const StateSegmentRecord* last = lastCurrentSegment();
  return last ? last->payload.camera : std::nullopt;
}

bool SessionCoordinator::liveCameraDiffersFromSegment() const {
  const std::optional<CameraStateSnapshot> snapshot = cameraSessionContext();
  if (!snapshot) return false;
  const std::optional<CameraHealth>& health = inputs.liveCameraHealth.get();
  const std::optional<bool>& person = inputs.liveCameraPersonPresent.get();
  const std::optional<bool>& phone = inputs.liveCameraPhoneVisible.get();
  return health != snapshot->health || (person && *person != snapshot->person) || (phone && *phone != snapshot->phone);
}

// ---- attention -------------------------------------------------------------------------------

bool SessionCoordinator::canSaveAttentionReference() const {
  return settings.attentionSignalsEnabled.get() && inputs.liveCameraHealth.get() == CameraHealth::ok &&
         inputs.liveCameraPersonPresent.get() == true && inputs.lastAttentionInference.has_value();
}

// ---- setup browsers --------------------------------------------------------------------------

std::string SessionCoordinator::browserSetupBannerDetailCopy() {
  return experimentCopy(ExperimentKey::browserSetupCopyV1, AppCopyField::browserSetupBannerDetail);
}

// ---- notifications ---------------------------------------------------------------------------

void SessionCoordinator::refreshNotificationStatusFacts() {
  notifications.notificationStatusFacts.set(NotificationStatusFacts{settings.liveNotificationsEnabled.get(),
                                                                    notifications.notificationPermissionState.get()});
}

// ---- app activity ----------------------------------------------------------------------------

TrustRemedy SessionCoordinator::windowTrustRemedy() const { return dependencies_.activeWindowSource->trustRemedy(); }

bool SessionCoordinator::isOtherAppFrontmost() const {
  return inputs.liveFrontmostAppBundleID.get() != kOwnApplicationBundleID;
}

// ---- the one-click classification of the current activity -----------------------------------

bool SessionCoordinator::classifyCurrentActivity(RuleClassification classification) {
  const std::optional<RuleTarget> target = currentClassificationTarget();
  if (!target) {
    interface.warningBanner.set("No supported app or site is available to classify right now.");
    return false;
  }
  return classifyTarget(*target, classification);
}

// ---- live read-outs --------------------------------------------------------------------------

std::vector<SessionStateSourceStat> SessionCoordinator::currentStateSourceSummaries(SessionState state) const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  return AnalyticsBuilder::stateSourceSummaries(
      state, live.currentSegments.get(), session ? std::optional(session->status) : std::nullopt, live.now.get());
}

}  // namespace lanternmoss
