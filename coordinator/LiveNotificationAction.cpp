#include "coordinator/LiveNotificationAction.hpp"

#include "coordinator/RulesManagement.hpp"
#include "model/RawValue.hpp"

namespace lanternmoss {

namespace {

UserNotificationAction markAction(std::string_view identifier, RuleClassification classification) {
  return {std::string(identifier), "Mark " + capitalizedClassification(classification)};
}

const std::string* entry(const NotificationUserInfo& userInfo, std::string_view key) {
  const auto found = userInfo.find(std::string(key));
  return found == userInfo.end() ? nullptr : &found->second;
}

}  // namespace

UserNotificationCategory liveNotificationCategory() {
  return {std::string(kLiveNotificationCategoryIdentifier),
          {markAction(kMarkProductiveActionIdentifier, RuleClassification::productive),
           markAction(kMarkNeutralActionIdentifier, RuleClassification::neutral)}};
}

std::optional<RuleTarget> ruleTargetFromNotificationUserInfo(const NotificationUserInfo& userInfo) {
  const std::string* kindText = entry(userInfo, RuleTargetUserInfoKey::kind);
  const std::string* matchValue = entry(userInfo, RuleTargetUserInfoKey::matchValue);
  const std::string* displayLabel = entry(userInfo, RuleTargetUserInfoKey::displayLabel);
  if (kindText == nullptr || matchValue == nullptr || displayLabel == nullptr) return std::nullopt;
  const std::optional<RuleKind> kind = fromRawValue<RuleKind>(*kindText);
  if (!kind || matchValue->empty() || displayLabel->empty()) return std::nullopt;
  return RuleTarget{*kind, *matchValue, *displayLabel};
}

NotificationUserInfo insertNotificationActionIdentifier(std::string_view actionIdentifier,
                                                        NotificationUserInfo userInfo) {
  userInfo.insert_or_assign(std::string(kNotificationActionIdentifierKey), std::string(actionIdentifier));
  return userInfo;
}

NotificationUserInfo stringDictionaryFromObserverUserInfo(NotificationUserInfo userInfo) {
  userInfo.erase(std::string(kNotificationActionIdentifierKey));
  return userInfo;
}

std::optional<LiveNotificationActionPayload> liveNotificationActionPayload(const NotificationUserInfo& relayUserInfo) {
  const std::string* actionIdentifier = entry(relayUserInfo, kNotificationActionIdentifierKey);
  if (actionIdentifier == nullptr) return std::nullopt;
  return LiveNotificationActionPayload{*actionIdentifier, stringDictionaryFromObserverUserInfo(relayUserInfo)};
}

std::optional<RuleClassification> classificationForNotificationAction(std::string_view actionIdentifier) {
  if (actionIdentifier == kMarkProductiveActionIdentifier) return RuleClassification::productive;
  if (actionIdentifier == kMarkNeutralActionIdentifier) return RuleClassification::neutral;
  return std::nullopt;
}

}  // namespace lanternmoss
