#pragma once

// The texts of the rules screen's "Catalogs and Transfer" card: the scoring-mode line and one
// card per catalog template, in the order the card shows them; and which template the stored
// rules are, the one its card shows as chosen.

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
};

}  // namespace lanternmoss
