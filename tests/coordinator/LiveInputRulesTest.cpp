#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coordinator/LiveInputRules.hpp"
#include "coordinator/RulesManagement.hpp"

namespace lanternmoss {
namespace {

TEST(LiveInputRules, OnlyTheBrowserInFrontMayReport) {
  EXPECT_EQ(browserNameInFront("com.apple.Safari"), "Safari");
  EXPECT_EQ(browserNameInFront("com.google.Chrome"), "Chrome");
  EXPECT_EQ(browserNameInFront("com.openai.atlas"), "Chrome");  // Atlas runs Chrome's extension
  EXPECT_EQ(browserNameInFront("com.apple.safari"), std::nullopt);
  EXPECT_EQ(browserNameInFront("org.mozilla.firefox"), std::nullopt);
  EXPECT_EQ(browserNameInFront(""), std::nullopt);
}

TEST(LiveInputRules, TheLatestDateIsTheLatestOfAll) {
  EXPECT_EQ(latestDate(5, 3, 4), 5);
  EXPECT_EQ(latestDate(3, 5, 4), 5);
  EXPECT_EQ(latestDate(3, 4, 9), 9);
  EXPECT_EQ(latestDate(3, 4, 1, {2, 8, 6}), 8);
}

TEST(LiveInputRules, TheBannerOfADecisionByItsReason) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"person_missing", "Person Missing"},
      {"auto_pause_person_missing", "Person Missing"},
      {"idle_afk", "Away"},
      {"phone_visible", "Phone Visible"},
      {"auto_pause_phone_visible", "Phone Visible"},
      {"distracting_domain", "Distracting Domain"},
      {"auto_pause_distracting_domain", "Distracting Domain"},
      {"distracting_app", "Distracting App"},
      {"auto_pause_distracting_app", "Distracting App"},
      {"strict_requires_productive_match", "Needs Productive Rule"},
      {"productive_match", std::nullopt},
      {"camera_missing", std::nullopt},
      {"Idle_afk", std::nullopt},
  };
  for (const auto& [reason, label] : cases) {
    StateEngineDecision decision;
    decision.reason = reason;
    EXPECT_EQ(warningLabelForDecision(decision), label) << reason;
  }
}

TEST(RulesManagementTexts, TheFixedTextsOfRuleActions) {
  const RuleTarget target{RuleKind::bundleID, "com.arcade.Game", "Arcade"};
  EXPECT_EQ(notificationRuleTargetUserInfo(target),
            (std::map<std::string, std::string>{{"rule_target_kind", "bundle_id"},
                                                {"rule_target_match_value", "com.arcade.Game"},
                                                {"rule_target_display_label", "Arcade"}}));
  EXPECT_EQ(classificationBanner(target, RuleClassification::neutral), "Marked Arcade as Neutral.");
  EXPECT_EQ(classificationBanner(target, RuleClassification::distracting), "Marked Arcade as Distracting.");
  EXPECT_EQ(ruleCatalogTemplateDisplayName(RuleCatalogTemplate::knowledgeWork), "Knowledge Work");
  EXPECT_EQ(ruleCatalogTemplateDisplayName(RuleCatalogTemplate::default_), "Default");
  EXPECT_EQ(ruleSetExportFileName(FocusScoringMode::permissive), "Lanternmoss-permissive.lanternmossrules.json");
  EXPECT_EQ(ruleSetExportFileName(FocusScoringMode::strict), "Lanternmoss-strict.lanternmossrules.json");
}

}  // namespace
}  // namespace lanternmoss
