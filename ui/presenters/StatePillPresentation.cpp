#include "ui/presenters/StatePillPresentation.hpp"

#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

const StateStyle& stateStyle(SessionState state) {
  static const StateStyle focused{"Focused", "checkmark.circle.fill"_symbol, NamedColor::green};
  static const StateStyle neutral{"Neutral", "minus.circle.fill"_symbol, NamedColor::blue};
  static const StateStyle attention{"Attention Required", "eyes.inverse"_symbol, NamedColor::orange};
  static const StateStyle distracted{"Distracted", "exclamationmark.triangle.fill"_symbol, NamedColor::red};
  static const StateStyle phone{"Phone Visible", "iphone.gen3.circle.fill"_symbol, NamedColor::red};
  static const StateStyle away{"Away", "person.crop.circle.badge.exclamationmark"_symbol, NamedColor::yellow};
  static const StateStyle unknown{"Unknown", "questionmark.circle.fill"_symbol, NamedColor::gray};
  switch (state) {
    case SessionState::focused:
      return focused;
    case SessionState::neutral:
      return neutral;
    case SessionState::attentionRequired:
      return attention;
    case SessionState::digitalDistraction:
      return distracted;
    case SessionState::phoneDistraction:
      return phone;
    case SessionState::away:
      return away;
    case SessionState::unknown:
      return unknown;
  }
  return unknown;
}

std::string StatePillPresentation::title() const { return labelOverride.value_or(stateStyle(state).title); }

std::string StatePillPresentation::systemImage() const {
  if (systemImageOverride) return *systemImageOverride;
  if (isManualPause) return "pause.fill"_symbol;
  return stateStyle(state).symbolName;
}

PresentedColor StatePillPresentation::tint() const {
  if (tintOverride) return *tintOverride;
  if (isManualPause) return kManualPauseTint;
  return stateStyle(state).tint;
}

std::string StatePillPresentation::animationKey() const {
  return std::string(rawValue(state)) + "|" + title() + "|" + systemImage() + "|" + (isManualPause ? "manual" : "auto");
}

}  // namespace lanternmoss
