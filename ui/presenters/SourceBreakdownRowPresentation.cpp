#include "ui/presenters/SourceBreakdownRowPresentation.hpp"

#include <algorithm>

#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/FormattingSourceNames.hpp"

namespace lanternmoss {

SourceBreakdownRowPresentation SourceBreakdownRowPresentation::make(const SourceBreakdownRowModel& model,
                                                                    double totalSeconds, bool canClassify) {
  SourceBreakdownRowPresentation row;
  row.id = model.id();
  row.nameText = normalizedSourceLabel(model.name);
  row.nameIsSemibold = model.isAggregate;
  if (model.dominantState && !model.isAggregate) row.stateBadge = model.dominantState;
  if (model.showsRuleEditor && model.savedClassification) row.savedRuleBadge = model.savedClassification;
  // Not capped: a source larger than the total shows more than 100 %.
  row.shareText = totalSeconds > 0 ? percentText(model.seconds / totalSeconds) : "0%";
  row.durationText = clockDurationText(model.seconds);
  row.showsRuleEditor = model.showsRuleEditor && model.ruleTarget && canClassify;
  if (row.showsRuleEditor) {
    row.ruleTarget = model.ruleTarget;
    row.savedClassification = model.savedClassification;
    row.editorStatusText = model.savedClassification
                               ? "Currently " + std::string(rawValue(*model.savedClassification)) + "."
                               : "No saved override yet.";
  }
  return row;
}

}  // namespace lanternmoss
