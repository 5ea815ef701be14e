#pragma once

// The home screen's start-session card: the four mode cards (only the picked one marked), and
// either the prompt row (nothing picked) or the picked mode's panel with its goal, the goal
// suggestions and the start button.

#include <optional>
#include <string>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"
#include "ui/presenters/SessionStartPromptPresentation.hpp"

namespace lanternmoss {

class SessionView;

struct HomeStartModePanel {
  FocusSessionMode mode = FocusSessionMode::screenFocus;
  std::string title{};
  std::string symbolName{};
  // "Start " and the mode's title.
  std::string startTitle{};
  std::string goalText{};
  std::vector<SessionStartSuggestionChip> suggestions{};

  bool operator==(const HomeStartModePanel&) const = default;
};

struct HomeStartCardPresentation {
  static constexpr const char* kPromptText = "Pick a session style to add an optional goal and start from here.";
  static constexpr const char* kGoalPlaceholder = "Optional: What are you working on?";
  static constexpr const char* kSurfaceID = "home";

  std::vector<SessionModeCardPresentation> cards{};
  // None while no mode is picked: the prompt row shows instead.
  std::optional<HomeStartModePanel> panel{};

  static HomeStartCardPresentation make(const SessionView& coordinator, std::optional<FocusSessionMode> selected);

  bool operator==(const HomeStartCardPresentation&) const = default;
};

}  // namespace lanternmoss
