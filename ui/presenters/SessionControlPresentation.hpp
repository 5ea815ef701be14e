#pragma once

// The session control buttons: the one look of every start, pause, resume and stop button
// (a tone and a prominence, and the colours they give in each scheme), and the toolbar's set
// of buttons for the coordinator's session, with their help texts, accessible names and
// enabled states.

#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

class SessionView;

enum class SessionControlTone { start, pause, stop };
enum class SessionControlProminence { prominent, secondary };

// What a session button does.
enum class SessionAction { start, pause, resume, stop };

// A named colour at an opacity.
struct ColorValue {
  NamedColor color = NamedColor::clear;
  double opacity = 1;

  bool operator==(const ColorValue&) const = default;
};

struct SessionControlColors {
  ColorValue foreground;
  // A linear gradient from the top-leading to the bottom-trailing corner when `fillEnd` is
  // present, else one colour.
  ColorValue fill;
  std::optional<ColorValue> fillEnd{};
  ColorValue stroke;

  bool operator==(const SessionControlColors&) const = default;
};

SessionControlColors sessionControlColors(SessionControlTone tone, SessionControlProminence prominence, bool dark);

// A disabled control is drawn at this opacity, in its own colours.
inline constexpr double kDisabledControlOpacity = 0.46;

struct SessionControlButtonPresentation {
  SessionAction action = SessionAction::start;
  std::string systemImage{};
  SessionControlTone tone = SessionControlTone::start;
  SessionControlProminence prominence = SessionControlProminence::prominent;
  std::string helpText{};
  std::string accessibilityLabel{};
  bool enabled = true;

  bool operator==(const SessionControlButtonPresentation&) const = default;
};

// Left to right: Start without a session; Pause and Stop while it runs; Resume and Stop
// otherwise, Resume enabled only while the coordinator allows it.
std::vector<SessionControlButtonPresentation> sessionControlButtons(const SessionView& coordinator);

}  // namespace lanternmoss
