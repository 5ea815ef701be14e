#pragma once

// The named colours in their light and dark values, which keep each colour's role and meet
// WCAG AA for text, and the colour scheme: the desktop palette's lightness, unless
// LANTERNMOSS_APPEARANCE=light|dark says otherwise.

#include <QColor>
#include <optional>
#include <vector>

#include "ui/presenters/NamedColor.hpp"
#include "ui/presenters/PresentedColor.hpp"

namespace lanternmoss {

enum class Appearance { light, dark };

// The colours that draw the parts of a control, opaque, so that each stands 3:1 or more from what
// is beside it (WCAG AA for non-text contrast): a switch's track when it is off and its knob, a
// segmented picker's track and its border, and its selected segment and that one's border, the
// edge of a button that is not filled, and a text field's or a pop-up picker's inside and edge.
enum class ControlPart {
  switchTrackOff,
  switchKnob,
  pickerTrack,
  pickerBorder,
  pickerSelection,
  pickerSelectionBorder,
  buttonBorder,
  fieldBackground,
  fieldBorder
};

class Palette {
 public:
  // The scheme in force: the override, else the environment's, else the desktop's.
  static Appearance appearance();
  // A process-wide override (the screenshot program draws both schemes); none restores the rule.
  static void setAppearanceOverride(std::optional<Appearance> appearance);

  // Gives the standard widgets (buttons, lists, fields) the scheme's colours.
  static void applyToApplication(Appearance appearance);

  static QColor color(NamedColor name, Appearance appearance);
  // The colour with its alpha multiplied by `opacity` (not clamped above by the caller's
  // arithmetic; Qt clamps to 1).
  static QColor color(NamedColor name, Appearance appearance, double opacity);
  static QColor color(NamedColor name) { return color(name, appearance()); }
  // The colour as a surface under white text or a white mark (a prominent button, a switch
  // that is on): the colour itself, or a deeper shade of it where white on it would stand less
  // than 4.5:1.
  static QColor fill(NamedColor name, Appearance appearance, double opacity = 1);
  // A named colour as above; an sRGB colour as it is in either scheme.
  static QColor color(const PresentedColor& color, Appearance appearance, double opacity = 1);
  static QColor color(NamedColor name, double opacity) { return color(name, appearance(), opacity); }
  static QColor control(ControlPart part, Appearance appearance);
  // WCAG's contrast ratio of two opaque colours (1 to 21).
  static double contrast(const QColor& a, const QColor& b);
  // `ink` as text on `fill` (a tint's faint capsule, a button's fill, a row's), wherever that
  // lies: on the window or a card of the scheme, and, given a `hueWash`, on one already washed
  // with the ink's own hue at that strength (a state's pill on the state's panel). The ink itself
  // where it stands 4.5:1 there, else the ink taken further from the ground (deeper on a lighter
  // one, lighter on a darker one) until it does.
  static QColor textOn(const QColor& ink, const QColor& fill, Appearance appearance, double hueWash = 0);
};

// `color` with its alpha multiplied by `opacity`, clamped to [0, 1].
QColor withOpacity(QColor color, double opacity);

// A colour's channels (red, green, blue, alpha, each 0 to 1), the form in which it animates,
// and the colour of the four channels from `first` on (clamped).
std::vector<double> channelsOf(QColor color);
QColor colorOfChannels(const std::vector<double>& channels, std::size_t first = 0);

}  // namespace lanternmoss
