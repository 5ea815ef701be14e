#include "ui/presenters/HomeStartCardPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

HomeStartCardPresentation HomeStartCardPresentation::make(const SessionView& coordinator,
                                                          std::optional<FocusSessionMode> selected) {
  HomeStartCardPresentation card;
  for (FocusSessionMode mode : sessionModesInOrder())
    card.cards.push_back(SessionModeCardPresentation::make(mode, selected == mode));
  if (!selected) return card;
  HomeStartModePanel panel;
  panel.mode = *selected;
  panel.title = std::string(displayTitle(*selected));
  panel.symbolName = SessionModeCardPresentation::symbolNameOf(*selected);
  panel.startTitle = "Start " + panel.title;
  panel.goalText = coordinator.interface.sessionStartGoalText.get();
  for (const std::string& title : SessionStartPromptPresentation::suggestionTitles())
    panel.suggestions.push_back({title, panel.goalText == title});
  card.panel = std::move(panel);
  return card;
}

}  // namespace lanternmoss
