#pragma once

// What the rule editor shows for the screen's state: the value row (a field, or the chosen
// application's name for an exact app rule), the chooser button, the explanation of the kind
// and match type, the technical details, and which of its buttons can be pressed.

#include <optional>
#include <string>
#include <string_view>

#include "ui/presenters/RuleEditorState.hpp"
#include "ui/presenters/RuleListPresentation.hpp"

namespace lanternmoss {

struct RuleEditorPresentation {
  static constexpr std::string_view title = "Rule Editor";
  static constexpr std::string_view subtitle = "Decide what counts as productive, neutral, or distracting.";
  static constexpr std::string_view kindPickerLabel = "Rule Type";
  static constexpr std::string_view matchPickerLabel = "How It Matches";
  static constexpr std::string_view classificationPickerLabel = "Classification";
  static constexpr std::string_view enabledLabel = "Enabled";
  static constexpr std::string_view chosenAppLabelTitle = "App";
  static constexpr std::string_view chooseAppTitle = "Choose App\u2026";
  static constexpr std::string_view noChosenApp = "Choose an app";
  static constexpr std::string_view technicalDetailsTitle = "Technical Details";
  static constexpr std::string_view storedValueLabel = "Stored Value";
  static constexpr std::string_view newRuleTitle = "New Rule";
  static constexpr std::string_view deleteRuleTitle = "Delete Rule";
  static constexpr std::string_view saveRuleTitle = "Save Rule";
  // The well-known domain of the website prompt and the website sentence.
  static constexpr std::string_view exampleDomain = "youtube.com";

  // An exact app rule shows the chosen application instead of a field.
  bool showsChosenApp = false;
  std::string chosenAppLabel{};
  // Drawn in the secondary colour while nothing is chosen.
  bool chosenAppIsPlaceholder = true;
  // The field's label and its prompt while empty.
  std::string valueLabel{};
  std::string valuePrompt{};
  bool showsChooseApp = false;
  std::string matchExplanation{};
  std::string detailsChevronSymbol{};
  // The open details: "App ID Rule • Suffix", the kind's sentence, the stored value.
  std::string technicalSummary{};
  std::string kindSentence{};
  std::optional<std::string> storedValue{};
  bool deleteEnabled = false;
  bool saveEnabled = false;

  bool operator==(const RuleEditorPresentation&) const = default;

  static RuleEditorPresentation make(const RuleEditorState& state, const AppDisplayNameLookup& appDisplayName);
};

std::string_view ruleValuePrompt(RuleKind kind);
std::string_view ruleTechnicalName(RuleKind kind);
std::string ruleKindSentence(RuleKind kind);
std::string_view ruleMatchExplanation(RuleKind kind, RuleMatchType matchType);

}  // namespace lanternmoss
