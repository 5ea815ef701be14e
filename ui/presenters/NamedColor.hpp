#pragma once

namespace lanternmoss {

// The named system colours the interface paints with; ui/kit/Palette holds their light and
// dark values. Presenters name a colour, views look it up.
enum class NamedColor {
  primary,
  secondary,
  green,
  blue,
  orange,
  red,
  yellow,
  gray,
  teal,
  mint,
  indigo,
  cyan,
  white,
  black,
  clear,
  accent,
  windowBackground,
  controlBackground,
  underPageBackground,
};

}  // namespace lanternmoss
