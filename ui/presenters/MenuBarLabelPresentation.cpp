#include "ui/presenters/MenuBarLabelPresentation.hpp"

#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

MenuBarLabelPresentation MenuBarLabelPresentation::make(const ShellFacts& facts) {
  MenuBarLabelPresentation label;
  label.tint = menuBarTint(facts);
  if (facts.isTestHost) {
    label.title = "Tests";
    label.symbolName = "checkmark.circle"_symbol;
    label.accessibilityLabel = "Lanternmoss test host";
  } else if (facts.hasCoordinator) {
    label.title = facts.menuBarStateLabel;
    if (facts.currentSession) label.timer = facts.elapsedText;
    label.symbolName = facts.statusSymbolName;
    label.accessibilityLabel = facts.menuBarTitle;
  } else if (facts.launchError) {
    label.title = "Error";
    label.symbolName = "exclamationmark.triangle.fill"_symbol;
    label.accessibilityLabel = "Lanternmoss launch error";
  } else {
    label.title = "Starting";
    label.symbolName = "hourglass"_symbol;
    label.accessibilityLabel = "Starting Lanternmoss";
  }
  return label;
}

std::string MenuBarLabelPresentation::toolTip() const {
  std::string text = title;
  if (timer) text += " " + *timer;
  if (accessibilityLabel != text) text += "\n" + accessibilityLabel;
  return text;
}

NamedColor menuBarTint(const ShellFacts& facts) {
  if (!facts.hasCoordinator) return facts.launchError ? NamedColor::red : NamedColor::primary;
  if (!facts.currentSession) return NamedColor::primary;
  if (isManualPause(facts.currentSession)) return NamedColor::yellow;
  if (!facts.lastSegmentState) return NamedColor::gray;
  switch (*facts.lastSegmentState) {
    case SessionState::focused:
      return NamedColor::green;
    case SessionState::neutral:
      return NamedColor::blue;
    case SessionState::attentionRequired:
      return NamedColor::orange;
    case SessionState::digitalDistraction:
    case SessionState::phoneDistraction:
      return NamedColor::red;
    case SessionState::away:
      return NamedColor::yellow;
    case SessionState::unknown:
      return NamedColor::gray;
  }
  return NamedColor::gray;
}

}  // namespace lanternmoss
