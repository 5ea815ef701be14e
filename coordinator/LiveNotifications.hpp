#pragma once

// Live notifications: when a decision is worth a notice, when it waits (for the permission or
// the cool-down) and when it is dropped; the quick actions that classify the notice's source;
// and the notification permission that gates it all. Owned by the coordinator; never fails: a
// failed request is reported, a classification shows its outcome. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coordinator/LiveNotificationAction.hpp"
#include "coordinator/LiveNotificationContent.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
#include "model/StateEngineTypes.hpp"
#include "platform/Subscription.hpp"
#include "platform/UserNotificationCenter.hpp"

namespace lanternmoss {

class SessionCoordinator;

// A live notification waiting for permission or for the next tick.
struct PendingLiveNotification {
  std::string sessionID;
  std::int64_t segmentID = 0;
  StateEngineDecision decision;

  bool operator==(const PendingLiveNotification&) const = default;
};

class LiveNotifications {
 public:
  // The coordinator owns the part and outlives it.
  explicit LiveNotifications(SessionCoordinator& coordinator) : coordinator_(coordinator) {}
  LiveNotifications(const LiveNotifications&) = delete;
  LiveNotifications& operator=(const LiveNotifications&) = delete;

  // The category and the relay of chosen actions, handed to the notification center
  // (construction).
  void registerLiveNotificationHandling();
  // The one category of quick actions.
  std::vector<UserNotificationCategory> registerLiveNotificationCategory() const;
  // Scheduled by the evaluation, delivered by the tick.
  void scheduleLiveNotification(const StateEngineDecision& decision, const std::string& sessionID,
                                const StateSegmentRecord& segment);
  void deliverPendingLiveNotification();
  // Forgets the notice held and the key last posted; all of it, the cool-down too, when full.
  void resetLiveNotificationState(bool fullReset);
  // The permission: read at construction, asked for at a start with notices on.
  void refreshNotificationAuthorization();
  void requestNotificationAuthorization();
  // "notification_delivered" for a notice just requested.
  void trackNotificationDelivered(LiveNotificationKind kind, SessionOrigin origin);
  // The relay of a chosen action (the notification's user info with the action identifier):
  // classifies in a task of its own.
  void handleLiveNotificationAction(const NotificationUserInfo& relayUserInfo);
  // Mark Productive and Mark Neutral classify the notice's source; anything else is ignored.
  void classifyTargetFromNotification(const std::string& actionIdentifier, const NotificationUserInfo& userInfo);
  // The desktop's answer becomes notificationPermissionState; a held notice is delivered or
  // dropped by it.
  void applyNotificationAuthorization(UserNotificationAuthorizationStatus status);

  // What was last posted, and what waits.
  std::optional<std::string> lastNotificationKey;
  std::optional<Date> lastNotificationAt;
  std::optional<std::string> lastNotificationSessionID;
  std::optional<std::string> lastNegativeNotificationSessionID;
  std::optional<PendingLiveNotification> pendingLiveNotification;

 private:
  // The permission's answer when no notification center was given.
  void answerWithoutNotificationCenter();

  SessionCoordinator& coordinator_;
  // The relay of chosen actions, for the coordinator's life.
  Subscription liveNotificationActionObserver_;
};

}  // namespace lanternmoss
