#pragma once

// The main window's toolbar status: the values the toolbar summary is given.

#include <optional>
#include <string>

#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

class SessionCoordinator;

struct ToolbarStatusPresentation {
  double cornerRadius = 22;
  SessionState state = SessionState::focused;
  std::string title;
  bool isManualPause = false;
  std::optional<std::string> systemImageOverride;
  std::optional<NamedColor> tintOverride;
  bool showsSessionControls = false;
  // What the summary draws until the state pill's own table arrives: the override, else the
  // menu-bar symbol and tint.
  std::string symbolName;
  NamedColor tint = NamedColor::primary;

  static ToolbarStatusPresentation make(const SessionCoordinator& coordinator);

  bool operator==(const ToolbarStatusPresentation&) const = default;
};

}  // namespace lanternmoss
