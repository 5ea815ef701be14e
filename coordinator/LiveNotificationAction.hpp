#pragma once

// The quick actions of a distracting notice: its category, the rule target carried in its
// user info, and the relay that brings the user's choice back to the coordinator. Pure
// functions, no state.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "platform/UserNotificationCenter.hpp"

namespace lanternmoss {

using NotificationUserInfo = std::map<std::string, std::string>;

inline constexpr std::string_view kLiveNotificationCategoryIdentifier = "LIVE_DISTRACTING_CLASSIFICATION";
inline constexpr std::string_view kMarkProductiveActionIdentifier = "mark_productive";
inline constexpr std::string_view kMarkNeutralActionIdentifier = "mark_neutral";
// The relay's entry naming the chosen action.
inline constexpr std::string_view kNotificationActionIdentifierKey = "notification_action_identifier";

// What the coordinator needs of a chosen action.
struct LiveNotificationActionPayload {
  std::string actionIdentifier;
  // The notification's entries other than the action identifier.
  NotificationUserInfo userInfo;

  bool operator==(const LiveNotificationActionPayload&) const = default;
};

// "LIVE_DISTRACTING_CLASSIFICATION" with Mark Productive and Mark Neutral, in that order.
UserNotificationCategory liveNotificationCategory();

// The target of a notification's user info (as notificationRuleTargetUserInfo packs it): a
// known kind and a non-empty value and label.
std::optional<RuleTarget> ruleTargetFromNotificationUserInfo(const NotificationUserInfo& userInfo);

// The relay's user info: the notification's, with the action identifier set.
NotificationUserInfo insertNotificationActionIdentifier(std::string_view actionIdentifier,
                                                        NotificationUserInfo userInfo);

// The relay's user info without the action identifier.
NotificationUserInfo stringDictionaryFromObserverUserInfo(NotificationUserInfo userInfo);

// The payload of a relayed action; none when the relay names no action.
std::optional<LiveNotificationActionPayload> liveNotificationActionPayload(const NotificationUserInfo& relayUserInfo);

// Productive or neutral for the two quick actions; none for anything else (a plain tap).
std::optional<RuleClassification> classificationForNotificationAction(std::string_view actionIdentifier);

}  // namespace lanternmoss
