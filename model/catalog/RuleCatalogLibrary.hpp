#pragma once

// The built-in knowledge of which applications, application families and web domains
// count as productive, neutral or distracting: constant seed lists, assembled into five
// templates, each of which turns into a sorted list of rules whose ids begin "catalog.".

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/LocaleContext.hpp"
#include "model/RawValue.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// Case order is also the order in which templates are listed. `default` is a C++ keyword,
// hence the trailing underscore on that one case.
enum class RuleCatalogTemplate { default_, minimal, developer, student, knowledgeWork };

template <>
struct RawValues<RuleCatalogTemplate> {
  static constexpr std::string_view typeName = "RuleCatalogTemplate";
  static constexpr std::array table{
      std::pair{RuleCatalogTemplate::default_, std::string_view{"default"}},
      std::pair{RuleCatalogTemplate::minimal, std::string_view{"minimal"}},
      std::pair{RuleCatalogTemplate::developer, std::string_view{"developer"}},
      std::pair{RuleCatalogTemplate::student, std::string_view{"student"}},
      std::pair{RuleCatalogTemplate::knowledgeWork, std::string_view{"knowledge_work"}},
  };
};
// The rules screen lists one card per template, identified by its raw value.
template <>
inline constexpr bool kHasRawValueIdentity<RuleCatalogTemplate> = true;

namespace RuleCatalogLibrary {

// Prefix of every catalog rule id; rule resolution tells catalog rules from the user's own by it.
inline constexpr std::string_view kRuleIDPrefix = "catalog.";

// One catalog entry before it becomes a rule.
struct RuleSeed {
  RuleKind kind = RuleKind::bundleID;
  RuleMatchType matchType = RuleMatchType::exact;
  std::string matchValue;
  RuleClassification classification = RuleClassification::neutral;
  bool enabled = true;

  bool operator==(const RuleSeed&) const = default;
};

// One seed per value, in the given order.
std::vector<RuleSeed> seeds(const std::vector<std::string>& values, RuleClassification classification, bool enabled,
                            RuleKind kind, RuleMatchType matchType);

// "catalog." + kind + "." + match type + "." + the value lowercased (locale-independent
// Unicode default case mapping) with every blank turned into "-"; nothing trimmed.
std::string ruleID(RuleKind kind, RuleMatchType matchType, std::string_view matchValue);

bool isCatalogRuleID(std::string_view id);

// Later seeds with the same id replace earlier ones; the result is in rule order (sortInRuleOrder).
std::vector<RuleRecord> rulesFromSeeds(const std::vector<RuleSeed>& seeds, const LocaleContext& locale);

// A fresh list of the template's rules: rulesFromSeeds(templateSeeds(t)).
std::vector<RuleRecord> rules(RuleCatalogTemplate catalogTemplate, const LocaleContext& locale);

// Sorts stably by the kind's raw value (byte order: "app_family", "bundle_id", "domain"),
// then by match value compared case-insensitively by the collation of the given locale.
void sortInRuleOrder(std::vector<RuleRecord>& rules, const LocaleContext& locale);

// The composed lists, built once on first use.
const std::vector<RuleSeed>& coreSeeds();
const std::vector<RuleSeed>& baseSeeds();
const std::vector<RuleSeed>& defaultSeeds();
const std::vector<RuleSeed>& minimalSeeds();
// The 20 game families (app_family, exact, distracting): the store's "shared_games_v1" bootstrap.
const std::vector<RuleSeed>& sharedGameFamilies();
// The seeds of a template, in composition order.
const std::vector<RuleSeed>& templateSeeds(RuleCatalogTemplate catalogTemplate);

// Every one of the 29 seed lists by name, in the order they are declared.
struct NamedSeedList {
  std::string_view name;
  std::vector<RuleSeed> seeds;
};
const std::vector<NamedSeedList>& seedLists();
// The named list; throws std::out_of_range for an unknown name.
const std::vector<RuleSeed>& seedList(std::string_view name);

}  // namespace RuleCatalogLibrary
}  // namespace lanternmoss
