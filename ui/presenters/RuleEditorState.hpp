#pragma once

// The rules screen's own state: the rule selected in the list and loaded in the editor, the
// editor's draft of one rule (the screen's only copy of a stored value, changed by nothing
// but the user until it is saved or loaded again), whether the technical details are open,
// and the one-time wish to keep the editor empty after a save. The selection follows the
// rules as the coordinator reloads them (syncSelection).

#include <optional>
#include <string>
#include <vector>

#include "model/Records.hpp"

namespace lanternmoss {

struct RuleEditorDraft {
  // As typed or chosen, not trimmed.
  std::string value{};
  RuleKind kind = RuleKind::domain;
  RuleMatchType matchType = RuleMatchType::exact;
  RuleClassification classification = RuleClassification::neutral;
  bool enabled = true;

  bool operator==(const RuleEditorDraft&) const = default;

  static RuleEditorDraft of(const RuleRecord& rule);
  // The value that is stored: trimmed of white space and new lines.
  std::string trimmedValue() const;
  // The blank value's message, none when the draft can be saved.
  std::optional<std::string> validationMessage() const;
  RuleRecord record(std::string id) const;
};

class RuleEditorState {
 public:
  const std::optional<std::string>& selectedRuleID() const { return selectedRuleID_; }
  const RuleEditorDraft& draft() const { return draft_; }
  RuleEditorDraft& draft() { return draft_; }
  bool showsTechnicalDetails() const { return showsTechnicalDetails_; }
  bool suppressesAutomaticSelectionOnce() const { return suppressAutomaticSelectionOnce_; }

  // The rule's fields become the draft; the selection and the details stay.
  void loadDraft(const RuleRecord& rule);
  // No selection and an empty website rule; the details stay.
  void startNewRule();
  // A click in the list: the id is selected, and its rule loaded when it is among `rules`.
  void select(const std::optional<std::string>& id, const std::vector<RuleRecord>& rules);
  // After the rules changed: the selected rule reloaded while it exists; else (unless a save
  // asked to stay empty once) the first listed rule, the first rule, or a new rule.
  void syncSelection(const std::vector<RuleRecord>& rules, const std::vector<RuleRecord>& listed);
  void toggleTechnicalDetails() { showsTechnicalDetails_ = !showsTechnicalDetails_; }
  // The rule "Save Rule" stores: the selected id, or `newID` for a new rule.
  RuleRecord ruleToSave(const std::string& newID) const;
  // A stored rule empties the editor and keeps it empty through the next synchronisation; a
  // refused one changes nothing.
  void applySaveOutcome(bool stored);

 private:
  std::optional<std::string> selectedRuleID_;
  RuleEditorDraft draft_;
  bool showsTechnicalDetails_ = false;
  bool suppressAutomaticSelectionOnce_ = false;
};

}  // namespace lanternmoss
