#include "ui/presenters/SessionModeExplainerPresentation.hpp"

#include "model/VocabularyTexts.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

SessionModeExplainerPresentation SessionModeExplainerPresentation::make(FocusSessionMode mode) {
  const SessionModeExplainerContent& content = explainerContent(mode);
  const std::string title(displayTitle(mode));
  SessionModeExplainerPresentation explainer;
  explainer.mode = mode;
  explainer.title = title;
  explainer.symbolName = SessionModeCardPresentation::symbolNameOf(mode);
  explainer.summary = content.summary;
  explainer.summaryNote = "You can switch to a different mode any time before you start.";
  explainer.rows = {
      {"Best when", content.bestWhen, "target"_symbol, NamedColor::accent},
      {"What it pays attention to", content.paysAttentionTo, "eye"_symbol, NamedColor::accent},
      {"What is okay", content.whatIsOkay, "checkmark.circle"_symbol, NamedColor::green},
      {"Pick another mode if", content.pickAnotherModeIf, "arrow.triangle.swap"_symbol, NamedColor::orange},
  };
  explainer.closeTitle = "Close";
  explainer.continueTitle = "Use " + title;
  explainer.closeButtonLabel = "Close Session Mode Explainer";
  return explainer;
}

}  // namespace lanternmoss
