#include "ui/presenters/RuleCatalogPresentation.hpp"

#include <algorithm>
#include <set>
#include <tuple>

namespace lanternmoss {

namespace {

std::vector<RuleRecord> byID(std::vector<RuleRecord> rules) {
  std::sort(rules.begin(), rules.end(), [](const RuleRecord& a, const RuleRecord& b) { return a.id < b.id; });
  return rules;
}

}  // namespace

std::string RuleCatalogPresentation::scoringModeLine(FocusScoringMode mode) {
  return std::string("Current scoring mode: ") + (mode == FocusScoringMode::strict ? "Strict" : "Permissive") + ".";
}

const std::vector<RuleTemplateCardPresentation>& RuleCatalogPresentation::templates() {
  static const std::vector<RuleTemplateCardPresentation> cards{
      {RuleCatalogTemplate::default_, "Default",
       "Broad starter coverage for popular desktop apps and sites, leaning neutral when intent is ambiguous."},
      {RuleCatalogTemplate::minimal, "Minimal",
       "A sparse starter set for people who want to define most rules themselves."},
      {RuleCatalogTemplate::developer, "Developer",
       "Default coverage, plus a stronger bias toward code, docs, terminals, and builder tools."},
      {RuleCatalogTemplate::student, "Student",
       "Default coverage, plus more learning, research, and assignment tools marked productive."},
      {RuleCatalogTemplate::knowledgeWork, "Knowledge Work",
       "Default coverage, plus more docs, planning, writing, and team coordination tools."},
  };
  return cards;
}

std::optional<RuleCatalogTemplate> RuleCatalogPresentation::appliedTemplate(const std::vector<RuleRecord>& rules,
                                                                            const LocaleContext& locale) {
  // Only catalog rules can make up a template: a rule of the user's own rules every one out.
  if (rules.empty() || !std::all_of(rules.begin(), rules.end(), [](const RuleRecord& rule) {
        return RuleCatalogLibrary::isCatalogRuleID(rule.id);
      }))
    return std::nullopt;
  const std::vector<RuleRecord> stored = byID(rules);
  for (const RuleTemplateCardPresentation& card : templates()) {
    std::vector<RuleRecord> made = RuleCatalogLibrary::rules(card.catalogTemplate, locale);
    if (made.size() == stored.size() && byID(std::move(made)) == stored) return card.catalogTemplate;
  }
  return std::nullopt;
}

}  // namespace lanternmoss

namespace lanternmoss {

namespace {

auto fields(const RuleRecord& rule) {
  return std::tie(rule.id, rule.kind, rule.matchType, rule.matchValue, rule.classification, rule.enabled);
}

struct ByFields {
  bool operator()(const RuleRecord& a, const RuleRecord& b) const { return fields(a) < fields(b); }
};

}  // namespace

std::size_t RuleCatalogPresentation::ownRuleCount(const std::vector<RuleRecord>& rules, const LocaleContext& locale) {
  // Only a catalog id can be a catalog rule; the others are counted without building any template.
  if (std::none_of(rules.begin(), rules.end(),
                   [](const RuleRecord& rule) { return RuleCatalogLibrary::isCatalogRuleID(rule.id); }))
    return rules.size();
  std::set<RuleRecord, ByFields> made;
  for (const RuleTemplateCardPresentation& card : templates())
    for (RuleRecord& rule : RuleCatalogLibrary::rules(card.catalogTemplate, locale)) made.insert(std::move(rule));
  return static_cast<std::size_t>(
      std::count_if(rules.begin(), rules.end(), [&](const RuleRecord& rule) { return !made.contains(rule); }));
}

std::string RuleCatalogPresentation::confirmationMessage(RuleCatalogTemplate catalogTemplate, std::size_t ownRules) {
  std::string name;
  for (const RuleTemplateCardPresentation& card : templates())
    if (card.catalogTemplate == catalogTemplate) name = card.name;
  const std::string count = std::to_string(ownRules) + (ownRules == 1 ? " rule" : " rules");
  return "Applying the " + name + " catalog replaces every rule. " + count +
         " you added or changed yourself will be lost unless you export the rule set first.";
}

}  // namespace lanternmoss
