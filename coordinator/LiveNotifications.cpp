#include "coordinator/LiveNotifications.hpp"

#include "coordinator/NotificationPermission.hpp"
#include "coordinator/RulesManagement.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kNoTargetBanner = "No supported app or site was attached to that notification.";

bool mayPost(NotificationPermissionState state) {
  return state == NotificationPermissionState::authorized || state == NotificationPermissionState::provisional;
}

}  // namespace

// ---- construction --------------------------------------------------------------------------

std::vector<UserNotificationCategory> LiveNotifications::registerLiveNotificationCategory() const {
  return {liveNotificationCategory()};
}

void LiveNotifications::registerLiveNotificationHandling() {
  if (!coordinator_.dependencies_.userNotificationCenter) return;
  UserNotificationCenter& center = *coordinator_.dependencies_.userNotificationCenter;
  center.setCategories(registerLiveNotificationCategory());
  // The relay: every answer, a plain tap included, comes back as a task of its own with the
  // chosen action beside the notification's user info.
  liveNotificationActionObserver_ =
      center.observeResponses([weak = coordinator_.weak_from_this()](const UserNotificationResponse& response) {
        if (const auto coordinator = weak.lock())
          coordinator->liveNotifications_->handleLiveNotificationAction(
              insertNotificationActionIdentifier(response.actionIdentifier, response.userInfo));
      });
}

// ---- scheduling and delivery ---------------------------------------------------------------

void LiveNotifications::scheduleLiveNotification(const StateEngineDecision& decision, const std::string& sessionID,
                                                 const StateSegmentRecord& segment) {
  if (!coordinator_.settings.liveNotificationsEnabled.get()) {
    pendingLiveNotification.reset();
    return;
  }
  const std::optional<LiveNotificationKind> kind = liveNotificationKind(decision);
  if (!kind) {
    pendingLiveNotification.reset();
    // Back to work (or nothing known): the same notice may come again for this segment.
    if (decision.state == SessionState::focused || decision.state == SessionState::unknown) lastNotificationKey.reset();
    return;
  }
  const auto hold = [&] { pendingLiveNotification = PendingLiveNotification{sessionID, segment.id, decision}; };
  switch (coordinator_.notifications.notificationPermissionState.get()) {
    case NotificationPermissionState::notDetermined:
      hold();
      return;
    case NotificationPermissionState::denied:
    case NotificationPermissionState::unsupported:
      pendingLiveNotification.reset();
      return;
    case NotificationPermissionState::authorized:
    case NotificationPermissionState::provisional:
      break;
  }

  const std::string key = liveNotificationKey(sessionID, *kind, segment.id);
  if (key == lastNotificationKey) {
    pendingLiveNotification.reset();
    return;
  }
  // A session's first notice, and the notice of an automatic pause, never wait.
  const bool bypass = decision.shouldAutoPause || lastNegativeNotificationSessionID != sessionID;
  if (isWithinLiveNotificationCooldown(sessionID, coordinator_.live.now.get(), lastNotificationAt,
                                       lastNotificationSessionID, bypass)) {
    hold();
    return;
  }

  pendingLiveNotification.reset();
  lastNotificationKey = key;
  lastNotificationAt = coordinator_.live.now.get();
  lastNotificationSessionID = sessionID;
  lastNegativeNotificationSessionID = sessionID;

  UserNotificationRequest request;
  request.identifier = key;
  request.content.title = liveNotificationTitle(*kind, decision);
  request.content.body = liveNotificationBody(*kind);
  request.content.playsDefaultSound = true;
  if (const std::optional<RuleTarget> target = liveNotificationSubtitle(decision)) {
    request.content.subtitle = target->displayLabel;
    request.content.categoryIdentifier = std::string(kLiveNotificationCategoryIdentifier);
    request.content.userInfo = notificationRuleTargetUserInfo(*target);
  }
  if (const std::optional<FocusSessionRecord>& session = coordinator_.live.currentSession.get())
    trackNotificationDelivered(*kind, session->sessionOrigin);
  coordinator_.notificationLogger().notice("Scheduling local notification: " + key);

  // Handed over in a task of its own, so the evaluation does not wait for the desktop. A
  // failure is reported, not retried: the key stays taken.
  coordinator_.mainLoop_.post([weak = coordinator_.weak_from_this(), request = std::move(request)] {
    const auto coordinator = weak.lock();
    if (!coordinator) return;
    coordinator->dependencies_.userNotificationCenter->add(
        request, [weak, key = request.identifier](const std::optional<std::string>& error) {
          const auto self = weak.lock();
          if (!self) return;
          if (error)
            self->sentry_->capture(UserNotificationError(*error), {{"component", "notifications"}});
          else
            self->notificationLogger().notice("Scheduled local notification: " + key);
        });
  });
}

void LiveNotifications::deliverPendingLiveNotification() {
  if (!coordinator_.settings.liveNotificationsEnabled.get()) {
    pendingLiveNotification.reset();
    return;
  }
  if (!mayPost(coordinator_.notifications.notificationPermissionState.get()) || !pendingLiveNotification) return;
  const PendingLiveNotification held = *pendingLiveNotification;
  const std::optional<FocusSessionRecord>& session = coordinator_.live.currentSession.get();
  const std::vector<StateSegmentRecord>& segments = coordinator_.live.currentSegments.get();
  // Only a notice about what is still going on is worth showing.
  if (!session || session->id != held.sessionID || session->status != SessionStatus::running || segments.empty() ||
      segments.back().id != held.segmentID) {
    pendingLiveNotification.reset();
    return;
  }
  scheduleLiveNotification(held.decision, held.sessionID, segments.back());
}

void LiveNotifications::trackNotificationDelivered(LiveNotificationKind kind, SessionOrigin origin) {
  coordinator_.telemetry_->capture(TelemetryEventName::notificationDelivered,
                                   {{TelemetryPropertyKey::notificationType, std::string(rawValue(kind))},
                                    {TelemetryPropertyKey::sessionOrigin, std::string(rawValue(origin))}});
}

// ---- quick actions -------------------------------------------------------------------------

void LiveNotifications::handleLiveNotificationAction(const NotificationUserInfo& relayUserInfo) {
  std::optional<LiveNotificationActionPayload> payload = liveNotificationActionPayload(relayUserInfo);
  if (!payload) return;
  coordinator_.mainLoop_.post([weak = coordinator_.weak_from_this(), payload = std::move(*payload)] {
    if (const auto coordinator = weak.lock())
      coordinator->liveNotifications_->classifyTargetFromNotification(payload.actionIdentifier, payload.userInfo);
  });
}

void LiveNotifications::classifyTargetFromNotification(const std::string& actionIdentifier,
                                                       const NotificationUserInfo& userInfo) {
  const std::optional<RuleClassification> classification = classificationForNotificationAction(actionIdentifier);
  if (!classification) return;
  const std::optional<RuleTarget> target = ruleTargetFromNotificationUserInfo(userInfo);
  if (!target) {
    coordinator_.interface.warningBanner.set(std::string(kNoTargetBanner));
    return;
  }
  coordinator_.classifyTarget(*target, *classification);
}

// ---- permission ----------------------------------------------------------------------------

// Built without a notification center, the desktop has none to offer; answered later, as a
// center would.
void LiveNotifications::answerWithoutNotificationCenter() {
  coordinator_.mainLoop_.post([weak = coordinator_.weak_from_this()] {
    if (const auto coordinator = weak.lock())
      coordinator->liveNotifications_->applyNotificationAuthorization(UserNotificationAuthorizationStatus::unavailable);
  });
}

void LiveNotifications::refreshNotificationAuthorization() {
  if (!coordinator_.dependencies_.userNotificationCenter) return answerWithoutNotificationCenter();
  coordinator_.dependencies_.userNotificationCenter->authorizationStatus(
      [weak = coordinator_.weak_from_this()](UserNotificationAuthorizationStatus status) {
        if (const auto coordinator = weak.lock())
          coordinator->liveNotifications_->applyNotificationAuthorization(status);
      });
}

void LiveNotifications::requestNotificationAuthorization() {
  if (!coordinator_.dependencies_.userNotificationCenter) return answerWithoutNotificationCenter();
  coordinator_.dependencies_.userNotificationCenter->authorizationStatus(
      [weak = coordinator_.weak_from_this()](UserNotificationAuthorizationStatus status) {
        const auto coordinator = weak.lock();
        if (!coordinator) return;
        // Only a question never answered is asked.
        if (status != UserNotificationAuthorizationStatus::notDetermined) {
          coordinator->liveNotifications_->applyNotificationAuthorization(status);
          return;
        }
        coordinator->dependencies_.userNotificationCenter->requestAuthorization(
            [weak](const std::optional<std::string>& error) {
              const auto self = weak.lock();
              if (!self) return;
              if (error) self->reportError(UserNotificationError(*error));
              self->liveNotifications_->refreshNotificationAuthorization();
            });
      });
}

void LiveNotifications::applyNotificationAuthorization(UserNotificationAuthorizationStatus status) {
  const NotificationPermissionState previous = coordinator_.notifications.notificationPermissionState.get();
  const NotificationPermissionState current = notificationPermissionState(status);
  coordinator_.notifications.notificationPermissionState.set(current);
  coordinator_.refreshNotificationStatusFacts();
  if (mayPost(current))
    deliverPendingLiveNotification();
  else if (current != NotificationPermissionState::notDetermined)
    pendingLiveNotification.reset();
  coordinator_.notificationLogger().notice("Notification authorization updated: " + std::string(rawValue(current)));
  coordinator_.telemetry_->trackPermissionChange("notifications", notificationPermissionTelemetryValue(current),
                                                 notificationPermissionTelemetryValue(previous));
}

void LiveNotifications::resetLiveNotificationState(bool fullReset) {
  lastNotificationKey.reset();
  pendingLiveNotification.reset();
  if (!fullReset) return;
  lastNotificationAt.reset();
  lastNotificationSessionID.reset();
  lastNegativeNotificationSessionID.reset();
}

}  // namespace lanternmoss
