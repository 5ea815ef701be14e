#pragma once

// What the rules screen's list shows: the rules that match the search (a rule's value, or an
// app rule's name, containing the trimmed search text whatever its case), the count line
// under the card's title, and one row per listed rule with its title, subtitle, "Off" mark
// and classification.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LocaleContext.hpp"
#include "model/Records.hpp"

namespace lanternmoss {

// The name of the installed application with a bundle identifier; none when none is installed.
using AppDisplayNameLookup = std::function<std::optional<std::string>(const std::string& bundleID)>;

struct RuleRowPresentation {
  std::string id{};
  std::string title{};
  std::string subtitle{};
  // "Off" before the chip, for a disabled rule.
  bool showsOff = false;
  RuleClassification classification = RuleClassification::neutral;

  bool operator==(const RuleRowPresentation&) const = default;
};

struct RuleListPresentation {
  static constexpr std::string_view title = "Rule List";
  static constexpr std::string_view searchPlaceholder = "Search apps or sites";
  static constexpr std::string_view clearAccessibilityLabel = "Clear Rule Search";
  static constexpr std::string_view offText = "Off";

  std::string summary{};
  // Tests the untrimmed text: a search of blanks still offers to clear it.
  bool showsClearButton = false;
  std::vector<RuleRowPresentation> rows{};

  bool operator==(const RuleListPresentation&) const = default;

  static RuleListPresentation make(const std::vector<RuleRecord>& rules, const std::string& searchText,
                                   const AppDisplayNameLookup& appDisplayName, const LocaleContext& locale);
};

// The rules the list shows, in the given order: all of them for a blank search.
std::vector<RuleRecord> filteredRules(const std::vector<RuleRecord>& rules, const std::string& searchText,
                                      const AppDisplayNameLookup& appDisplayName, const LocaleContext& locale);
// "3 of 764 rules match the current search." while searching, else "764 rules in the active catalog.".
std::string ruleListSummary(std::size_t total, std::size_t shown, std::string_view searchText);
// An app rule is titled by its application's name, any other rule by its value.
std::string ruleTitle(const RuleRecord& rule, const AppDisplayNameLookup& appDisplayName);
// "Website • Matches Exactly"; an app rule starts with its identifier.
std::string ruleSubtitle(const RuleRecord& rule);

// The words of the editor and the list.
std::string_view ruleKindLabel(RuleKind kind);
std::string_view ruleMatchTypeLabel(RuleMatchType matchType);
std::string_view ruleClassificationLabel(RuleClassification classification);

}  // namespace lanternmoss
