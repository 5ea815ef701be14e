#include "ui/presenters/RuleEditorState.hpp"

#include <algorithm>

#include "model/FormattingUnicode.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

namespace {

const RuleRecord* ruleWithID(const std::vector<RuleRecord>& rules, const std::string& id) {
  const auto it = std::find_if(rules.begin(), rules.end(), [&](const RuleRecord& rule) { return rule.id == id; });
  return it == rules.end() ? nullptr : &*it;
}

}  // namespace

RuleEditorDraft RuleEditorDraft::of(const RuleRecord& rule) {
  return {rule.matchValue, rule.kind, rule.matchType, rule.classification, rule.enabled};
}

std::string RuleEditorDraft::trimmedValue() const { return trimmingWhitespaceAndNewlines(value); }

std::optional<std::string> RuleEditorDraft::validationMessage() const {
  return lanternmoss::validationMessage(kind, value);
}

RuleRecord RuleEditorDraft::record(std::string id) const {
  return {std::move(id), kind, matchType, trimmedValue(), classification, enabled};
}

void RuleEditorState::loadDraft(const RuleRecord& rule) { draft_ = RuleEditorDraft::of(rule); }

void RuleEditorState::startNewRule() {
  selectedRuleID_.reset();
  draft_ = RuleEditorDraft{};
}

void RuleEditorState::select(const std::optional<std::string>& id, const std::vector<RuleRecord>& rules) {
  selectedRuleID_ = id;
  if (!id) return;
  if (const RuleRecord* rule = ruleWithID(rules, *id)) loadDraft(*rule);
}

void RuleEditorState::syncSelection(const std::vector<RuleRecord>& rules, const std::vector<RuleRecord>& listed) {
  if (selectedRuleID_) {
    if (const RuleRecord* rule = ruleWithID(rules, *selectedRuleID_)) {
      loadDraft(*rule);
      return;
    }
  }
  if (suppressAutomaticSelectionOnce_) {
    suppressAutomaticSelectionOnce_ = false;
    return;
  }
  const RuleRecord* first = !listed.empty() ? &listed.front() : !rules.empty() ? &rules.front() : nullptr;
  if (!first) {
    startNewRule();
    return;
  }
  selectedRuleID_ = first->id;
  loadDraft(*first);
}

RuleRecord RuleEditorState::ruleToSave(const std::string& newID) const {
  return draft_.record(selectedRuleID_.value_or(newID));
}

void RuleEditorState::applySaveOutcome(bool stored) {
  if (!stored) return;
  suppressAutomaticSelectionOnce_ = true;
  startNewRule();
}

}  // namespace lanternmoss
