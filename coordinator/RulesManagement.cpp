#include "coordinator/RulesManagement.hpp"

namespace lanternmoss {

std::map<std::string, std::string> notificationRuleTargetUserInfo(const RuleTarget& target) {
  return {{std::string(RuleTargetUserInfoKey::kind), std::string(rawValue(target.kind))},
          {std::string(RuleTargetUserInfoKey::matchValue), target.matchValue},
          {std::string(RuleTargetUserInfoKey::displayLabel), target.displayLabel}};
}

std::string capitalizedClassification(RuleClassification classification) {
  std::string word(rawValue(classification));
  // The raw values are lower-case ASCII words.
  if (!word.empty()) word.front() = static_cast<char>(word.front() - 'a' + 'A');
  return word;
}

std::string classificationBanner(const RuleTarget& target, RuleClassification classification) {
  return "Marked " + target.displayLabel + " as " + capitalizedClassification(classification) + ".";
}

std::string_view ruleCatalogTemplateDisplayName(RuleCatalogTemplate catalogTemplate) {
  switch (catalogTemplate) {
    case RuleCatalogTemplate::default_:
      return "Default";
    case RuleCatalogTemplate::minimal:
      return "Minimal";
    case RuleCatalogTemplate::developer:
      return "Developer";
    case RuleCatalogTemplate::student:
      return "Student";
    case RuleCatalogTemplate::knowledgeWork:
      return "Knowledge Work";
  }
  return "";
}

std::string ruleSetExportFileName(FocusScoringMode scoringMode) {
  return "Lanternmoss-" + std::string(rawValue(scoringMode)) + ".lanternmossrules.json";
}

}  // namespace lanternmoss
