#include "ui/presenters/RuleEditorPresentation.hpp"

#include "model/FormattingUnicode.hpp"
#include "model/RawValue.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

std::string_view ruleValuePrompt(RuleKind kind) {
  switch (kind) {
    case RuleKind::domain:
      return RuleEditorPresentation::exampleDomain;
    case RuleKind::bundleID:
      return "org.mozilla.firefox";
    case RuleKind::appFamily:
      return "Firefox";
  }
  return RuleEditorPresentation::exampleDomain;
}

std::string_view ruleTechnicalName(RuleKind kind) {
  switch (kind) {
    case RuleKind::domain:
      return "Domain Rule";
    case RuleKind::bundleID:
      return "App ID Rule";
    case RuleKind::appFamily:
      return "App Family Rule";
  }
  return "Domain Rule";
}

std::string ruleKindSentence(RuleKind kind) {
  switch (kind) {
    case RuleKind::domain:
      return "Website rules store raw domain values such as " + std::string(RuleEditorPresentation::exampleDomain) +
             ".";
    case RuleKind::bundleID:
      return "App rules store the app's application ID under the hood.";
    case RuleKind::appFamily:
      return "App group rules keep the raw grouped matcher value used by the rule engine.";
  }
  return {};
}

std::string_view ruleMatchExplanation(RuleKind kind, RuleMatchType matchType) {
  const bool exact = matchType == RuleMatchType::exact;
  switch (kind) {
    case RuleKind::domain:
      return exact ? "Use this for one specific website." : "Use this to cover a website and its subdomains.";
    case RuleKind::bundleID:
      return exact ? "Use this for one specific app. Choose an app to show its name here while storing the "
                     "application ID under the hood."
                   : "Use this when related apps share the same ending.";
    case RuleKind::appFamily:
      return "Use this only for advanced grouped app matching.";
  }
  return {};
}

RuleEditorPresentation RuleEditorPresentation::make(const RuleEditorState& state,
                                                    const AppDisplayNameLookup& appDisplayName) {
  const RuleEditorDraft& draft = state.draft();
  const std::string trimmed = draft.trimmedValue();
  RuleEditorPresentation presentation;
  presentation.showsChosenApp = draft.kind == RuleKind::bundleID && draft.matchType == RuleMatchType::exact;
  presentation.chosenAppIsPlaceholder = trimmed.empty();
  if (trimmed.empty()) {
    presentation.chosenAppLabel = noChosenApp;
  } else {
    const std::optional<std::string> name = appDisplayName ? appDisplayName(trimmed) : std::nullopt;
    presentation.chosenAppLabel = name.value_or(trimmed);
  }
  presentation.valueLabel = ruleKindLabel(draft.kind);
  presentation.valuePrompt = ruleValuePrompt(draft.kind);
  presentation.showsChooseApp = draft.kind == RuleKind::bundleID;
  presentation.matchExplanation = ruleMatchExplanation(draft.kind, draft.matchType);
  presentation.detailsChevronSymbol = state.showsTechnicalDetails() ? "chevron.up"_symbol : "chevron.down"_symbol;
  presentation.technicalSummary =
      std::string(ruleTechnicalName(draft.kind)) + " \u2022 " + uppercasingFirstCharacter(rawValue(draft.matchType));
  presentation.kindSentence = ruleKindSentence(draft.kind);
  if (!trimmed.empty()) presentation.storedValue = trimmed;
  presentation.deleteEnabled = state.selectedRuleID().has_value();
  presentation.saveEnabled = !draft.validationMessage().has_value();
  return presentation;
}

}  // namespace lanternmoss
