#pragma once

// The state table, the one place that says how each session state is titled, drawn and
// coloured, and the state pill's values: its state with the optional title, symbol and tint
// that replace the table's, and the manual-pause look.

#include <optional>
#include <string>

#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/PresentedColor.hpp"

namespace lanternmoss {

struct StateStyle {
  std::string title{};
  std::string symbolName{};
  NamedColor tint = NamedColor::gray;

  bool operator==(const StateStyle&) const = default;
};

// The state's row of the table.
const StateStyle& stateStyle(SessionState state);

// A session paused by hand keeps its state's title but shows this symbol and tint.
inline constexpr const char* kManualPauseSymbolName = "pause.fill";
inline constexpr NamedColor kManualPauseTint = NamedColor::yellow;

struct StatePillPresentation {
  SessionState state = SessionState::unknown;
  std::optional<std::string> labelOverride{};
  bool isManualPause = false;
  std::optional<std::string> systemImageOverride{};
  std::optional<PresentedColor> tintOverride{};

  // The override, else the table's title; an empty override stays empty.
  std::string title() const;
  // The override, else the manual-pause symbol, else the table's.
  std::string systemImage() const;
  // The override, else the manual-pause tint, else the table's.
  PresentedColor tint() const;
  // What the pill animates on: the state, title, symbol and pause kind.
  std::string animationKey() const;

  bool operator==(const StatePillPresentation&) const = default;
};

}  // namespace lanternmoss
