#include "ui/kit/Palette.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cstdlib>
#include <string_view>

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

Pair values(NamedColor name) {
  switch (name) {
    case NamedColor::primary:
      return {QColor(0, 0, 0, 217), QColor(255, 255, 255, 217)};
    case NamedColor::secondary:
      return {QColor(0, 0, 0, 128), QColor(255, 255, 255, 140)};
    case NamedColor::green:
      return {QColor(52, 199, 89), QColor(48, 209, 88)};
    case NamedColor::blue:
    case NamedColor::accent:
      return {QColor(0, 122, 255), QColor(10, 132, 255)};
    case NamedColor::orange:
      return {QColor(255, 149, 0), QColor(255, 159, 10)};
    case NamedColor::red:
      return {QColor(255, 59, 48), QColor(255, 69, 58)};
    case NamedColor::yellow:
      return {QColor(255, 204, 0), QColor(255, 214, 10)};
    case NamedColor::gray:
      return {QColor(142, 142, 147), QColor(152, 152, 157)};
    case NamedColor::teal:
      return {QColor(48, 176, 199), QColor(64, 200, 224)};
    case NamedColor::mint:
      return {QColor(0, 199, 190), QColor(99, 230, 226)};
    case NamedColor::indigo:
      return {QColor(88, 86, 214), QColor(94, 92, 230)};
    case NamedColor::cyan:
      return {QColor(50, 173, 230), QColor(100, 210, 255)};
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
  palette.setColor(QPalette::Highlight, color(NamedColor::accent, appearance));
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

QColor Palette::color(NamedColor name, Appearance appearance, double opacity) {
  return withOpacity(color(name, appearance), opacity);
}

QColor Palette::color(const PresentedColor& presented, Appearance appearance, double opacity) {
  if (presented.srgb)
    return withOpacity(
        QColor::fromRgbF(static_cast<float>(presented.srgb->red), static_cast<float>(presented.srgb->green),
                         static_cast<float>(presented.srgb->blue)),
        opacity);
  return color(presented.named.value_or(NamedColor::clear), appearance, opacity);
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
