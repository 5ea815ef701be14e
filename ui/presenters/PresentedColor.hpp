#pragma once

// A colour as a presenter names it: one of the named system colours (which take their light or
// dark value when drawn), or a fixed sRGB colour that is the same in both schemes.

#include <optional>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct SrgbColor {
  double red = 0;
  double green = 0;
  double blue = 0;

  bool operator==(const SrgbColor&) const = default;
};

struct PresentedColor {
  // Implicit, so that a named colour stands wherever a presented one is asked for.
  PresentedColor(NamedColor color = NamedColor::clear) : named(color) {}  // NOLINT(google-explicit-constructor)
  PresentedColor(SrgbColor color) : srgb(color) {}                        // NOLINT(google-explicit-constructor)

  // Exactly one of the two is set.
  std::optional<NamedColor> named{};
  std::optional<SrgbColor> srgb{};

  bool operator==(const PresentedColor&) const = default;
};

}  // namespace lanternmoss
