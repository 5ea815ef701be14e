#include "ui/presenters/RuleListPresentation.hpp"

#include "model/FormattingSourceNames.hpp"
#include "model/FormattingUnicode.hpp"
#include "model/LocalizedTextComparison.hpp"
#include "ui/presenters/ClassificationStyle.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kBullet = " \u2022 ";

}  // namespace

std::string_view ruleKindLabel(RuleKind kind) {
  switch (kind) {
    case RuleKind::domain:
      return "Website";
    case RuleKind::bundleID:
      return "App";
    case RuleKind::appFamily:
      return "App Group";
  }
  return "Website";
}

std::string_view ruleMatchTypeLabel(RuleMatchType matchType) {
  return matchType == RuleMatchType::suffix ? "Ends With" : "Matches Exactly";
}

std::string_view ruleClassificationLabel(RuleClassification classification) {
  return classificationStyle(classification).title;
}

std::string ruleTitle(const RuleRecord& rule, const AppDisplayNameLookup& appDisplayName) {
  if (rule.kind != RuleKind::bundleID) return rule.matchValue;
  return displayNameForBundleID(rule.matchValue, appDisplayName ? appDisplayName(rule.matchValue) : std::nullopt);
}

std::string ruleSubtitle(const RuleRecord& rule) {
  std::string subtitle;
  if (rule.kind == RuleKind::bundleID) subtitle = rule.matchValue + std::string(kBullet);
  subtitle += ruleKindLabel(rule.kind);
  subtitle += kBullet;
  subtitle += ruleMatchTypeLabel(rule.matchType);
  return subtitle;
}

std::vector<RuleRecord> filteredRules(const std::vector<RuleRecord>& rules, const std::string& searchText,
                                      const AppDisplayNameLookup& appDisplayName, const LocaleContext& locale) {
  const std::string query = trimmingWhitespaceAndNewlines(searchText);
  if (query.empty()) return rules;
  const LocalizedCaseInsensitiveSearch search(query, locale);
  std::vector<RuleRecord> shown;
  for (const RuleRecord& rule : rules) {
    // Website and app-group rules match on their value alone.
    if (search.isFoundIn(rule.matchValue) ||
        (rule.kind == RuleKind::bundleID && search.isFoundIn(ruleTitle(rule, appDisplayName))))
      shown.push_back(rule);
  }
  return shown;
}

std::string ruleListSummary(std::size_t total, std::size_t shown, std::string_view searchText) {
  if (trimmingWhitespaceAndNewlines(searchText).empty()) return std::to_string(total) + " rules in the active catalog.";
  return std::to_string(shown) + " of " + std::to_string(total) + " rules match the current search.";
}

RuleListPresentation RuleListPresentation::make(const std::vector<RuleRecord>& rules, const std::string& searchText,
                                                const AppDisplayNameLookup& appDisplayName,
                                                const LocaleContext& locale) {
  RuleListPresentation presentation;
  const std::vector<RuleRecord> shown = filteredRules(rules, searchText, appDisplayName, locale);
  presentation.summary = ruleListSummary(rules.size(), shown.size(), searchText);
  presentation.showsClearButton = !searchText.empty();
  presentation.rows.reserve(shown.size());
  for (const RuleRecord& rule : shown)
    presentation.rows.push_back(
        {rule.id, ruleTitle(rule, appDisplayName), ruleSubtitle(rule), !rule.enabled, rule.classification});
  return presentation;
}

}  // namespace lanternmoss
