#pragma once

// The texts of the rules screen's "Catalogs and Transfer" card: the scoring-mode line and one
// card per catalog template, in the order the card shows them; and which template the stored
// rules are, the one its card shows as chosen.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"

namespace lanternmoss {

struct RuleTemplateCardPresentation {
  RuleCatalogTemplate catalogTemplate = RuleCatalogTemplate::default_;
  std::string name{};
  std::string description{};

  bool operator==(const RuleTemplateCardPresentation&) const = default;
};

struct RuleCatalogPresentation {
  static constexpr std::string_view title = "Catalogs and Transfer";
  static constexpr std::string_view subtitle = "Start with curated defaults, then tune them to fit how you work.";
  static constexpr std::string_view starterNote =
      "These rules are starter guesses. If Lanternmoss gets an app or site wrong, change it here anytime.";
  static constexpr std::string_view importTitle = "Import Rule Set";
  static constexpr std::string_view exportTitle = "Export Rule Set";

  // "Current scoring mode: Strict."
  static std::string scoringModeLine(FocusScoringMode mode);
  // Default, Minimal, Developer, Student, Knowledge Work.
  static const std::vector<RuleTemplateCardPresentation>& templates();
  // The template whose rules the stored rules are, each as the template made it (its id, kind,
  // match, value, classification and enabled flag), in any order; none once a rule was added,
  // changed or deleted, or another rule set imported.
  static std::optional<RuleCatalogTemplate> appliedTemplate(const std::vector<RuleRecord>& rules,
                                                            const LocaleContext& locale);

  // How many of the rules are the user's own: added, or a catalog rule changed (reclassified,
  // turned off). A template replaces every rule, so these are what applying one loses; a catalog
  // rule as some template made it comes back with that template.
  static std::size_t ownRuleCount(const std::vector<RuleRecord>& rules, const LocaleContext& locale);

  // The question asked before a template replaces rules of the user's own.
  static constexpr std::string_view confirmationTitle = "Replace Your Rules?";
  static constexpr std::string_view cancelTitle = "Cancel";
  static constexpr std::string_view replaceTitle = "Replace Rules";
  // "Applying the Minimal catalog replaces every rule. 1 rule you added or changed yourself will
  // be lost unless you export the rule set first."
  static std::string confirmationMessage(RuleCatalogTemplate catalogTemplate, std::size_t ownRules);
};

}  // namespace lanternmoss
