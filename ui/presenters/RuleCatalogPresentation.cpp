#include "ui/presenters/RuleCatalogPresentation.hpp"

namespace lanternmoss {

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

}  // namespace lanternmoss
