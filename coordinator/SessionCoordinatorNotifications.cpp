// Live notifications: when a decision is worth a notice, when it waits (for the permission or
// the cool-down) and when it is dropped; the quick actions that classify the notice's source;
// and the notification permission that gates it all.

#include "coordinator/NotificationPermission.hpp"
#include "coordinator/RulesManagement.hpp"
#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kNoTargetBanner = "No supported app or site was attached to that notification.";

bool mayPost(NotificationPermissionState state) {
  return state == NotificationPermissionState::authorized || state == NotificationPermissionState::provisional;
}

}  // namespace

// ---- construction --------------------------------------------------------------------------

std::vector<UserNotificationCategory> SessionCoordinator::registerLiveNotificationCategory() const {
  return {liveNotificationCategory()};
}

void SessionCoordinator::registerLiveNotificationHandling() {
  if (!dependencies_.userNotificationCenter) return;
  UserNotificationCenter& center = *dependencies_.userNotificationCenter;
  center.setCategories(registerLiveNotificationCategory());
  // The relay: every answer, a plain tap included, comes back as a task of its own with the
  // chosen action beside the notification's user info.
  liveNotificationActionObserver_ =
      center.observeResponses([weak = weak_from_this()](const UserNotificationResponse& response) {
        if (const auto coordinator = weak.lock())
          coordinator->handleLiveNotificationAction(
              insertNotificationActionIdentifier(response.actionIdentifier, response.userInfo));
      });
}

// ---- scheduling and delivery ---------------------------------------------------------------

void SessionCoordinator::scheduleLiveNotification(const StateEngineDecision& decision, const std::string& sessionID,
                                                  const StateSegmentRecord& segment) {
  NotificationState& state = notifications;
  if (!settings.liveNotificationsEnabled.get()) {
    state.pendingLiveNotification.reset();
    return;
  }
  const std::optional<LiveNotificationKind> kind = liveNotificationKind(decision);
  if (!kind) {
    state.pendingLiveNotification.reset();
    // Back to work (or nothing known): the same notice may come again for this segment.
    if (decision.state == SessionState::focused || decision.state == SessionState::unknown)
      state.lastNotificationKey.reset();
    return;
  }
  const auto hold = [&] { state.pendingLiveNotification = PendingLiveNotification{sessionID, segment.id, decision}; };
  switch (state.notificationPermissionState.get()) {
    case NotificationPermissionState::notDetermined:
      hold();
      return;
    case NotificationPermissionState::denied:
    case NotificationPermissionState::unsupported:
      state.pendingLiveNotification.reset();
      return;
    case NotificationPermissionState::authorized:
    case NotificationPermissionState::provisional:
      break;
  }

  const std::string key = liveNotificationKey(sessionID, *kind, segment.id);
  if (key == state.lastNotificationKey) {
    state.pendingLiveNotification.reset();
    return;
  }
  // A session's first notice, and the notice of an automatic pause, never wait.
  const bool bypass = decision.shouldAutoPause || state.lastNegativeNotificationSessionID != sessionID;
  if (isWithinLiveNotificationCooldown(sessionID, live.now.get(), state.lastNotificationAt,
                                       state.lastNotificationSessionID, bypass)) {
    hold();
    return;
  }

  state.pendingLiveNotification.reset();
  state.lastNotificationKey = key;
  state.lastNotificationAt = live.now.get();
  state.lastNotificationSessionID = sessionID;
  state.lastNegativeNotificationSessionID = sessionID;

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
  if (const std::optional<FocusSessionRecord>& session = live.currentSession.get())
    trackNotificationDelivered(*kind, session->sessionOrigin);
  notificationLogger().notice("Scheduling local notification: " + key);

  // Handed over in a task of its own, so the evaluation does not wait for the desktop. A
  // failure is reported, not retried: the key stays taken.
  mainLoop_.post([weak = weak_from_this(), request = std::move(request)] {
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

void SessionCoordinator::deliverPendingLiveNotification() {
  NotificationState& state = notifications;
  if (!settings.liveNotificationsEnabled.get()) {
    state.pendingLiveNotification.reset();
    return;
  }
  if (!mayPost(state.notificationPermissionState.get()) || !state.pendingLiveNotification) return;
  const PendingLiveNotification held = *state.pendingLiveNotification;
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  // Only a notice about what is still going on is worth showing.
  if (!session || session->id != held.sessionID || session->status != SessionStatus::running || segments.empty() ||
      segments.back().id != held.segmentID) {
    state.pendingLiveNotification.reset();
    return;
  }
  scheduleLiveNotification(held.decision, held.sessionID, segments.back());
}

void SessionCoordinator::trackNotificationDelivered(LiveNotificationKind kind, SessionOrigin origin) {
  captureTelemetry(TelemetryEventName::notificationDelivered,
                   {{TelemetryPropertyKey::notificationType, std::string(rawValue(kind))},
                    {TelemetryPropertyKey::sessionOrigin, std::string(rawValue(origin))}});
}

// ---- quick actions -------------------------------------------------------------------------

void SessionCoordinator::handleLiveNotificationAction(const NotificationUserInfo& relayUserInfo) {
  std::optional<LiveNotificationActionPayload> payload = liveNotificationActionPayload(relayUserInfo);
  if (!payload) return;
  mainLoop_.post([weak = weak_from_this(), payload = std::move(*payload)] {
    if (const auto coordinator = weak.lock())
      coordinator->classifyTargetFromNotification(payload.actionIdentifier, payload.userInfo);
  });
}

void SessionCoordinator::classifyTargetFromNotification(const std::string& actionIdentifier,
                                                        const NotificationUserInfo& userInfo) {
  const std::optional<RuleClassification> classification = classificationForNotificationAction(actionIdentifier);
  if (!classification) return;
  const std::optional<RuleTarget> target = ruleTargetFromNotificationUserInfo(userInfo);
  if (!target) {
    interface.warningBanner.set(std::string(kNoTargetBanner));
    return;
  }
  classifyTarget(*target, *classification);
}

// ---- permission ----------------------------------------------------------------------------

// Built without a notification center, the desktop has none to offer; answered later, as a
// center would.
void SessionCoordinator::answerWithoutNotificationCenter() {
  mainLoop_.post([weak = weak_from_this()] {
    if (const auto coordinator = weak.lock())
      coordinator->applyNotificationAuthorization(UserNotificationAuthorizationStatus::unavailable);
  });
}

void SessionCoordinator::refreshNotificationAuthorization() {
  if (!dependencies_.userNotificationCenter) return answerWithoutNotificationCenter();
  dependencies_.userNotificationCenter->authorizationStatus(
      [weak = weak_from_this()](UserNotificationAuthorizationStatus status) {
        if (const auto coordinator = weak.lock()) coordinator->applyNotificationAuthorization(status);
      });
}

void SessionCoordinator::requestNotificationAuthorizationLater() {
  dependencies_.mainLoop->post([weak = weak_from_this()] {
    if (const auto coordinator = weak.lock()) coordinator->requestNotificationAuthorization();
  });
}

void SessionCoordinator::requestNotificationAuthorization() {
  if (!dependencies_.userNotificationCenter) return answerWithoutNotificationCenter();
  dependencies_.userNotificationCenter->authorizationStatus(
      [weak = weak_from_this()](UserNotificationAuthorizationStatus status) {
        const auto coordinator = weak.lock();
        if (!coordinator) return;
        // Only a question never answered is asked.
        if (status != UserNotificationAuthorizationStatus::notDetermined) {
          coordinator->applyNotificationAuthorization(status);
          return;
        }
        coordinator->dependencies_.userNotificationCenter->requestAuthorization(
            [weak](const std::optional<std::string>& error) {
              const auto self = weak.lock();
              if (!self) return;
              if (error) self->reportError(UserNotificationError(*error));
              self->refreshNotificationAuthorization();
            });
      });
}

void SessionCoordinator::applyNotificationAuthorization(UserNotificationAuthorizationStatus status) {
  NotificationState& state = notifications;
  const NotificationPermissionState previous = state.notificationPermissionState.get();
  const NotificationPermissionState current = notificationPermissionState(status);
  state.notificationPermissionState.set(current);
  refreshNotificationStatusFacts();
  if (mayPost(current))
    deliverPendingLiveNotification();
  else if (current != NotificationPermissionState::notDetermined)
    state.pendingLiveNotification.reset();
  notificationLogger().notice("Notification authorization updated: " + std::string(rawValue(current)));
  trackPermissionChange("notifications", notificationPermissionTelemetryValue(current),
                        notificationPermissionTelemetryValue(previous));
}

}  // namespace lanternmoss
