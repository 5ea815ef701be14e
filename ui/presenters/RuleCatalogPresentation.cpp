#include "ui/presenters/RuleCatalogPresentation.hpp"

#include <algorithm>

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
