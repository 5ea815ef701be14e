#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coordinator/LiveNotificationAction.hpp"
#include "coordinator/RulesManagement.hpp"

namespace lanternmoss {
namespace {

TEST(LiveNotificationAction, ATargetSurvivesTheTripThroughTheUserInfo) {
  for (const RuleTarget& target : {RuleTarget{RuleKind::domain, "example.org", "Example"},
                                   RuleTarget{RuleKind::bundleID, "com.example.chat", "Chat · Work"},
                                   RuleTarget{RuleKind::appFamily, "games", "Games"}}) {
    NotificationUserInfo userInfo = notificationRuleTargetUserInfo(target);
    userInfo["something_else"] = "kept apart";
    EXPECT_EQ(ruleTargetFromNotificationUserInfo(userInfo), target) << target.matchValue;
  }
}

TEST(LiveNotificationAction, AUserInfoWithoutAUsableTargetGivesNone) {
  const NotificationUserInfo whole{{"rule_target_kind", "domain"},
                                   {"rule_target_match_value", "example.org"},
                                   {"rule_target_display_label", "Example"}};
  struct Case {
    std::string name;
    std::string key;
    std::optional<std::string> value;  // none: the entry is removed
  };
  const std::vector<Case> cases{
      {"no kind", "rule_target_kind", std::nullopt},
      {"unknown kind", "rule_target_kind", "website"},
      {"kind in another case", "rule_target_kind", "Domain"},
      {"no match value", "rule_target_match_value", std::nullopt},
      {"empty match value", "rule_target_match_value", ""},
      {"no label", "rule_target_display_label", std::nullopt},
      {"empty label", "rule_target_display_label", ""},
  };
  for (const Case& c : cases) {
    NotificationUserInfo userInfo = whole;
    if (c.value)
      userInfo[c.key] = *c.value;
    else
      userInfo.erase(c.key);
    EXPECT_EQ(ruleTargetFromNotificationUserInfo(userInfo), std::nullopt) << c.name;
  }
  EXPECT_TRUE(ruleTargetFromNotificationUserInfo(whole));
}

TEST(LiveNotificationAction, TheRelayCarriesTheChosenActionBesideTheUserInfo) {
  const NotificationUserInfo userInfo{{"rule_target_kind", "domain"},
                                      {"notification_action_identifier", "planted by the notice"}};
  const NotificationUserInfo relay = insertNotificationActionIdentifier("mark_neutral", userInfo);
  EXPECT_EQ(relay.at("notification_action_identifier"), "mark_neutral");  // the response's wins
  EXPECT_EQ(liveNotificationActionPayload(relay),
            (LiveNotificationActionPayload{"mark_neutral", {{"rule_target_kind", "domain"}}}));
  EXPECT_EQ(liveNotificationActionPayload({{"rule_target_kind", "domain"}}), std::nullopt);
}

TEST(LiveNotificationAction, OnlyTheTwoQuickActionsClassify) {
  EXPECT_EQ(classificationForNotificationAction("mark_productive"), RuleClassification::productive);
  EXPECT_EQ(classificationForNotificationAction("mark_neutral"), RuleClassification::neutral);
  for (const char* other : {"default", "mark_distracting", "Mark_Neutral", ""})
    EXPECT_EQ(classificationForNotificationAction(other), std::nullopt) << other;
}

}  // namespace
}  // namespace lanternmoss
