#pragma once

// The fixed texts and values of rules management: a rule target packed for a notification,
// the classification banner, the catalog templates' names, the rule-set file's suggested name,
// and the export types that telemetry names. Pure functions.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "model/RawValue.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "model/catalog/RuleCatalogLibrary.hpp"

namespace lanternmoss {

// What a file export was, as the "export_used" event names it.
enum class ExportType { ruleSet, archiveJSON, sessionsCSV, stateTimelineCSV };

template <>
struct RawValues<ExportType> {
  static constexpr std::string_view typeName = "ExportType";
  static constexpr std::array table{
      rawCase(ExportType::ruleSet, "rule_set"), rawCase(ExportType::archiveJSON, "archive_json"),
      rawCase(ExportType::sessionsCSV, "sessions_csv"), rawCase(ExportType::stateTimelineCSV, "state_timeline_csv")};
  static constexpr bool withoutJsonCoding = true;
};

// The user-info keys of a rule target inside a notification.
namespace RuleTargetUserInfoKey {
inline constexpr std::string_view kind = "rule_target_kind";
inline constexpr std::string_view matchValue = "rule_target_match_value";
inline constexpr std::string_view displayLabel = "rule_target_display_label";
}  // namespace RuleTargetUserInfoKey

// Exactly the three entries: the kind's raw value, the match value, the display label.
std::map<std::string, std::string> notificationRuleTargetUserInfo(const RuleTarget& target);

// "Productive", "Neutral", "Distracting".
std::string capitalizedClassification(RuleClassification classification);

// "Marked github.com as Productive."
std::string classificationBanner(const RuleTarget& target, RuleClassification classification);

// "Default", "Minimal", "Developer", "Student", "Knowledge Work".
std::string_view ruleCatalogTemplateDisplayName(RuleCatalogTemplate catalogTemplate);

// "Lanternmoss-strict.lanternmossrules.json".
std::string ruleSetExportFileName(FocusScoringMode scoringMode);

}  // namespace lanternmoss
