#pragma once

// What the home hero shows of a live session beside its state and its clock: the goal in the
// details box and in the compact details, the start time, the settings and source lines of the
// controls column, the card's subtitle, and the session buttons with their help texts.

#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/SessionControlPresentation.hpp"

namespace lanternmoss {

class SessionView;

struct LiveSessionDetails {
  // The details box's goal: "Study" when the session has none.
  std::string detailsGoal = "Study";
  // The compact details' goal: trimmed; none when empty.
  std::optional<std::string> compactGoal{};
  // "Started " and the start time; none without a session.
  std::optional<std::string> startedText{};
  std::optional<std::string> settingsLine{};
  std::optional<std::string> sourceLine{};
  // The hero card's subtitle: the start prompt's line without a session, none in the steady
  // focus layout, else the settings line (when there is one), " • " and the start time.
  std::optional<std::string> heroSubtitle{};
  std::vector<SessionControlButtonPresentation> buttons{};

  static LiveSessionDetails of(const SessionView& coordinator, bool steadyFocusLayout);

  bool operator==(const LiveSessionDetails&) const = default;
};

// A running session whose last segment is focused, while no recovery form shows.
bool showsSteadyFocusLayout(const SessionView& coordinator, bool showsRecoveryCallout);

}  // namespace lanternmoss
