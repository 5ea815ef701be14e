#pragma once

// One session mode as its selectable card shows it: the title, symbol and short description,
// whether it is the chosen one, and the labels of the card and of its info button.

#include <string>
#include <vector>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct SessionModeCardPresentation {
  FocusSessionMode mode = FocusSessionMode::screenFocus;
  std::string title{};
  std::string symbolName{};
  std::string description{};
  bool isSelected = false;
  // Hover help and accessible name of the card and of its info button.
  std::string selectLabel{};
  std::string infoLabel{};

  static SessionModeCardPresentation make(FocusSessionMode mode, bool isSelected);
  // Every mode in the order the grids show them, `selected` marked.
  static std::vector<SessionModeCardPresentation> all(FocusSessionMode selected);
  // The mode's symbol, shared with the explainer's header.
  static std::string symbolNameOf(FocusSessionMode mode);

  bool operator==(const SessionModeCardPresentation&) const = default;
};

// The order of the mode grids.
const std::vector<FocusSessionMode>& sessionModesInOrder();

}  // namespace lanternmoss
