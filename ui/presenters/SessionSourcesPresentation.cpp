#include "ui/presenters/SessionSourcesPresentation.hpp"

#include "model/RuleTargetKey.hpp"
#include "ui/presenters/SourceDominantState.hpp"

namespace lanternmoss {

std::optional<RuleClassification> SessionSourcesPresentation::savedClassification(
    const std::optional<RuleTarget>& target, const SessionSourceClassificationOverrides& overrides,
    const std::vector<RuleRecord>& rules) {
  if (!target) return std::nullopt;
  if (const auto saved = overrides.find(ruleTargetKey(*target)); saved != overrides.end()) return saved->second;
  for (const RuleRecord& rule : rules)
    if (rule.kind == target->kind && rule.matchType == RuleMatchType::exact && rule.matchValue == target->matchValue)
      return rule.classification;
  return std::nullopt;
}

SessionSourcesPresentation SessionSourcesPresentation::make(const std::optional<SessionUsageSnapshot>& usage,
                                                            SessionSourceTab tab,
                                                            const SessionSourceClassificationOverrides& overrides,
                                                            const std::vector<RuleRecord>& rules) {
  SessionSourcesPresentation sources;
  sources.emptyText =
      tab == SessionSourceTab::websites ? "No website data yet for this session." : "No app data yet for this session.";
  if (!usage) return sources;
  for (const UsageSourceStat& stat : tab == SessionSourceTab::websites ? usage->websiteSources : usage->appSources) {
    sources.rows.push_back({.name = stat.name,
                            .seconds = stat.seconds,
                            .dominantState = dominantState(stat.stateBreakdown),
                            .ruleTarget = stat.ruleTarget,
                            .savedClassification = savedClassification(stat.ruleTarget, overrides, rules),
                            .showsRuleEditor = stat.ruleTarget.has_value(),
                            .isAggregate = false});
    sources.totalSeconds += stat.seconds;
  }
  return sources;
}

}  // namespace lanternmoss
