#pragma once

// The main window's toolbar status: the values the toolbar summary is given (its pill and
// whether it shows the session controls) and its buttons. The elapsed time it shows ticks
// apart (TickingFigures).

#include <optional>
#include <string>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/SessionControlPresentation.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

class SessionView;

struct ToolbarStatusPresentation {
  double cornerRadius = 22;
  SessionState state = SessionState::focused;
  std::string title{};
  bool isManualPause = false;
  std::optional<std::string> systemImageOverride{};
  std::optional<NamedColor> tintOverride{};
  bool showsSessionControls = false;
  // Only while `showsSessionControls`.
  std::vector<SessionControlButtonPresentation> controls{};

  StatePillPresentation pill() const { return {state, title, isManualPause, systemImageOverride, tintOverride}; }

  static ToolbarStatusPresentation make(const SessionView& coordinator);

  bool operator==(const ToolbarStatusPresentation&) const = default;
};

}  // namespace lanternmoss
