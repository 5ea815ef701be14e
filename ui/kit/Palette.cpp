#include "ui/kit/Palette.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <utility>

namespace lanternmoss {

namespace {

std::optional<Appearance>& appearanceOverride() {
  static std::optional<Appearance> value;
  return value;
}

struct Pair {
  QColor light;
  QColor dark;
};

// The named colours are ours to define: each keeps its hue and role, and is deep enough in the
// light appearance, and light enough in the dark one, that text in it stands 4.5:1 or more from
// the window, the cards and its own faint fill (WCAG AA).
Pair values(NamedColor name) {
  switch (name) {
    case NamedColor::primary:
      return {QColor(0, 0, 0, 217), QColor(255, 255, 255, 217)};
    case NamedColor::secondary:
      return {QColor(0, 0, 0, 153), QColor(255, 255, 255, 170)};
    case NamedColor::green:
      return {QColor(31, 118, 53), QColor(48, 209, 88)};
    case NamedColor::blue:
    case NamedColor::accent:
      return {QColor(0, 98, 205), QColor(113, 184, 255)};
    case NamedColor::orange:
      return {QColor(150, 88, 0), QColor(255, 159, 10)};
    case NamedColor::red:
      return {QColor(191, 44, 36), QColor(255, 151, 145)};
    case NamedColor::yellow:
      return {QColor(125, 100, 0), QColor(255, 214, 10)};
    case NamedColor::gray:
      return {QColor(103, 103, 107), QColor(181, 181, 184)};
    case NamedColor::teal:
      return {QColor(30, 112, 126), QColor(64, 200, 224)};
    case NamedColor::mint:
      return {QColor(0, 115, 110), QColor(99, 230, 226)};
    case NamedColor::indigo:
      return {QColor(88, 86, 214), QColor(175, 174, 242)};
    case NamedColor::cyan:
      return {QColor(32, 110, 146), QColor(100, 210, 255)};
    case NamedColor::white:
      return {QColor(255, 255, 255), QColor(255, 255, 255)};
    case NamedColor::black:
      return {QColor(0, 0, 0), QColor(0, 0, 0)};
    case NamedColor::clear:
      return {QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)};
    case NamedColor::windowBackground:
      return {QColor(236, 236, 236), QColor(50, 50, 50)};
    case NamedColor::controlBackground:
      return {QColor(255, 255, 255), QColor(30, 30, 30)};
    case NamedColor::underPageBackground:
      return {QColor(150, 150, 150, 230), QColor(40, 40, 40)};
  }
  return {QColor(0, 0, 0), QColor(255, 255, 255)};
}

// In the dark appearance, the colours that are too light for white text on them as a surface,
// deepened until it stands 4.5:1; in the light appearance every colour already is.
std::optional<QColor> darkFill(NamedColor name) {
  switch (name) {
    case NamedColor::green:
      return QColor(31, 136, 57);
    case NamedColor::blue:
    case NamedColor::accent:
      return QColor(9, 117, 227);
    case NamedColor::orange:
      return QColor(167, 104, 7);
    case NamedColor::red:
      return QColor(218, 59, 50);
    case NamedColor::yellow:
      return QColor(139, 117, 5);
    case NamedColor::gray:
      return QColor(118, 118, 122);
    case NamedColor::teal:
      return QColor(41, 129, 144);
    case NamedColor::mint:
      return QColor(55, 129, 127);
    case NamedColor::indigo:
      return QColor(94, 92, 230);
    case NamedColor::cyan:
      return QColor(60, 126, 153);
    default:
      return std::nullopt;
  }
}

}  // namespace

Appearance Palette::appearance() {
  if (appearanceOverride()) return *appearanceOverride();
  if (const char* value = std::getenv("LANTERNMOSS_APPEARANCE")) {
    const std::string_view text(value);
    if (text == "dark") return Appearance::dark;
    if (text == "light") return Appearance::light;
  }
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
    return Appearance::dark;
  return Appearance::light;
}

void Palette::setAppearanceOverride(std::optional<Appearance> appearance) { appearanceOverride() = appearance; }

void Palette::applyToApplication(Appearance appearance) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QPalette palette;
  const bool dark = appearance == Appearance::dark;
  const QColor text = dark ? QColor(235, 235, 240) : QColor(29, 29, 31);
  palette.setColor(QPalette::Window, color(NamedColor::windowBackground, appearance));
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, color(NamedColor::controlBackground, appearance));
  palette.setColor(QPalette::AlternateBase, dark ? QColor(40, 40, 42) : QColor(245, 245, 247));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, dark ? QColor(70, 70, 74) : QColor(250, 250, 252));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, fill(NamedColor::accent, appearance));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, dark ? QColor(60, 60, 64) : QColor(255, 255, 240));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, color(NamedColor::secondary, appearance));
  QGuiApplication::setPalette(palette);
}

QColor Palette::color(NamedColor name, Appearance appearance) {
  const Pair pair = values(name);
  return appearance == Appearance::dark ? pair.dark : pair.light;
}

QColor Palette::control(ControlPart part, Appearance appearance) {
  const bool dark = appearance == Appearance::dark;
  switch (part) {
    // A mid grey: 3:1 from the window and the cards around it, and the white knob 3:1 from it.
    case ControlPart::switchTrackOff:
      return dark ? QColor(134, 134, 138) : QColor(120, 120, 124);
    case ControlPart::switchKnob:
      return QColor(255, 255, 255);
    // The track stays faint (the unselected titles are read on it); its edge and the selected
    // segment's edge carry the boundaries.
    case ControlPart::pickerTrack:
      return dark ? QColor(55, 55, 57) : QColor(240, 240, 242);
    case ControlPart::pickerBorder:
    case ControlPart::buttonBorder:
    case ControlPart::fieldBorder:
      return dark ? QColor(140, 140, 146) : QColor(128, 128, 132);
    // A field lies a step below the cards and the window it is on, so that its inside reads as a
    // place to type; its edge carries the boundary.
    case ControlPart::fieldBackground:
      return dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    case ControlPart::pickerSelection:
      return dark ? QColor(99, 99, 102) : QColor(255, 255, 255);
    case ControlPart::pickerSelectionBorder:
      return dark ? QColor(150, 150, 156) : QColor(118, 118, 122);
  }
  return {};
}

QColor Palette::color(NamedColor name, Appearance appearance, double opacity) {
  return withOpacity(color(name, appearance), opacity);
}

QColor Palette::fill(NamedColor name, Appearance appearance, double opacity) {
  const std::optional<QColor> deeper = appearance == Appearance::dark ? darkFill(name) : std::nullopt;
  return withOpacity(deeper.value_or(color(name, appearance)), opacity);
}

QColor Palette::color(const PresentedColor& presented, Appearance appearance, double opacity) {
  if (presented.srgb)
    return withOpacity(
        QColor::fromRgbF(static_cast<float>(presented.srgb->red), static_cast<float>(presented.srgb->green),
                         static_cast<float>(presented.srgb->blue)),
        opacity);
  return color(presented.named.value_or(NamedColor::clear), appearance, opacity);
}

double Palette::contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& color) {
    const auto channel = [](double value) {
      return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
  };
  const double lighter = std::max(luminance(a), luminance(b));
  const double darker = std::min(luminance(a), luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

namespace {

QColor over(const QColor& top, const QColor& below) {
  const double alpha = top.alphaF();
  return QColor::fromRgbF(static_cast<float>(top.redF() * alpha + below.redF() * (1 - alpha)),
                          static_cast<float>(top.greenF() * alpha + below.greenF() * (1 - alpha)),
                          static_cast<float>(top.blueF() * alpha + below.blueF() * (1 - alpha)));
}

QColor mixed(const QColor& from, const QColor& to, double share) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

}  // namespace

QColor Palette::textOn(const QColor& ink, const QColor& fill, Appearance appearance, double hueWash) {
  // Where it is taken further, with a little room above 4.5 for the glyphs' softened edges.
  constexpr double kWanted = 5;
  const bool dark = appearance == Appearance::dark;
  const QColor window = color(NamedColor::windowBackground, appearance);
  const QColor card = dark ? over(color(NamedColor::controlBackground, appearance, 0.72), window)
                           : color(NamedColor::white, appearance);
  QColor opaqueInk = ink;
  opaqueInk.setAlpha(255);
  QColor worst;
  double least = 22;
  for (const QColor& below : {card, window})
    for (const double wash : {0.0, hueWash}) {
      const QColor ground = over(fill, over(withOpacity(opaqueInk, wash), below));
      if (const double ratio = contrast(over(ink, ground), ground); ratio < least)
        std::tie(worst, least) = std::pair(ground, ratio);
    }
  if (least >= 4.5) return ink;
  QColor shown = over(ink, worst);
  // Further from the ground the way it already stands from it: lighter on a darker ground,
  // deeper on a lighter one.
  const auto luminanceOf = [](const QColor& c) { return contrast(c, QColor(0, 0, 0)); };
  const QColor toward = luminanceOf(shown) >= luminanceOf(worst) ? QColor(255, 255, 255) : QColor(0, 0, 0);
  for (int step = 0; step < 40 && contrast(shown, worst) < kWanted; ++step) shown = mixed(shown, toward, 0.05);
  return shown;
}

std::vector<double> channelsOf(QColor color) { return {color.redF(), color.greenF(), color.blueF(), color.alphaF()}; }

QColor colorOfChannels(const std::vector<double>& channels, std::size_t first) {
  const auto at = [&](std::size_t i) {
    return static_cast<float>(first + i < channels.size() ? std::clamp(channels[first + i], 0.0, 1.0) : 0.0);
  };
  return QColor::fromRgbF(at(0), at(1), at(2), at(3));
}

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
  return color;
}

}  // namespace lanternmoss
