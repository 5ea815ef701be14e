#pragma once

// What one row of a source breakdown shows: the normalised name (semibold for a summary
// row), the dominant-state and saved-rule badges, the share of the total and the duration,
// and, where the caller can save rules, the editor's status line.

#include <optional>
#include <string>

#include "ui/presenters/SourceBreakdownRowModel.hpp"

namespace lanternmoss {

struct SourceBreakdownRowPresentation {
  std::string id{};
  std::string nameText{};
  bool nameIsSemibold = false;
  std::optional<SessionState> stateBadge{};
  std::optional<RuleClassification> savedRuleBadge{};
  std::string shareText{};
  std::string durationText{};
  // The rule editor: shown only with a target and a caller that saves rules.
  bool showsRuleEditor = false;
  std::optional<RuleTarget> ruleTarget{};
  std::optional<RuleClassification> savedClassification{};
  std::string editorStatusText{};

  // `canClassify`: the list has a classify action.
  static SourceBreakdownRowPresentation make(const SourceBreakdownRowModel& model, double totalSeconds,
                                             bool canClassify);

  bool operator==(const SourceBreakdownRowPresentation&) const = default;
};

}  // namespace lanternmoss
