#include "ui/presenters/SessionModeCardPresentation.hpp"

#include "model/VocabularyTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

std::string cardDescription(FocusSessionMode mode) {
  switch (mode) {
    case FocusSessionMode::screenFocus:
      return "Best when the work stays on your computer. Brief look-aways are okay, and phone checks stay off.";
    case FocusSessionMode::mixedStudy:
      return "Best when you switch between your screen and other materials. It assumes focus unless Lanternmoss "
             "sees a clear break. Phone checks only work when the phone enters the webcam frame.";
    case FocusSessionMode::strictAccountability:
      return "The strictest option. Stay present, keep your phone out of the webcam frame, and keep your eyes on "
             "screen.";
    case FocusSessionMode::cameraLess:
      return "Keeps the camera off and tracks focus from app, browser, and idle activity.";
  }
  return {};
}

}  // namespace

const std::vector<FocusSessionMode>& sessionModesInOrder() {
  static const std::vector<FocusSessionMode> order{FocusSessionMode::screenFocus, FocusSessionMode::mixedStudy,
                                                   FocusSessionMode::strictAccountability,
                                                   FocusSessionMode::cameraLess};
  return order;
}

std::string SessionModeCardPresentation::symbolNameOf(FocusSessionMode mode) {
  switch (mode) {
    case FocusSessionMode::screenFocus:
      return "display"_symbol;
    case FocusSessionMode::mixedStudy:
      return "square.stack.3d.up"_symbol;
    case FocusSessionMode::strictAccountability:
      return "shield"_symbol;
    case FocusSessionMode::cameraLess:
      return "video.slash"_symbol;
  }
  return "display"_symbol;
}

SessionModeCardPresentation SessionModeCardPresentation::make(FocusSessionMode mode, bool isSelected) {
  const std::string title(displayTitle(mode));
  return {
      mode, title, symbolNameOf(mode), cardDescription(mode), isSelected, "Choose " + title, "Learn about " + title};
}

std::vector<SessionModeCardPresentation> SessionModeCardPresentation::all(FocusSessionMode selected) {
  std::vector<SessionModeCardPresentation> cards;
  for (FocusSessionMode mode : sessionModesInOrder()) cards.push_back(make(mode, mode == selected));
  return cards;
}

}  // namespace lanternmoss
