#include "ui/kit/Typography.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace lanternmoss {

namespace {

QFont::Weight qtWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::regular:
      return QFont::Normal;
    case FontWeight::medium:
      return QFont::Medium;
    case FontWeight::semibold:
      return QFont::DemiBold;
    case FontWeight::bold:
      return QFont::Bold;
  }
  return QFont::Normal;
}

}  // namespace

double Typography::pixelSize(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle:
      return 26;
    case TextStyle::title:
      return 22;
    case TextStyle::title2:
      return 17;
    case TextStyle::title3:
      return 15;
    case TextStyle::headline:
    case TextStyle::body:
      return 13;
    case TextStyle::callout:
      return 12;
    case TextStyle::subheadline:
      return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
      return 10;
  }
  return 13;
}

QFont Typography::font(TextStyle style) {
  return font(style, style == TextStyle::headline ? FontWeight::bold : FontWeight::regular);
}

QFont Typography::font(TextStyle style, FontWeight weight) { return system(pixelSize(style), weight); }

QFont Typography::system(double pixelSize, FontWeight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(static_cast<int>(pixelSize + 0.5));
  font.setWeight(qtWeight(weight));
  return font;
}

namespace {

bool hasDigitsOfOneWidth(const QFont& font) {
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(QLatin1Char('0'));
  for (char digit = '1'; digit <= '9'; ++digit)
    if (metrics.horizontalAdvance(QLatin1Char(digit)) != width) return false;
  return true;
}

}  // namespace

QFont Typography::monospacedDigits(TextStyle style, FontWeight weight) {
  return monospacedDigits(pixelSize(style), weight);
}

QFont Typography::monospacedDigits(double pixelSize, FontWeight weight) {
  // Most sans-serif faces already draw tabular digits; only a face with proportional ones
  // gives way to the fixed-width face, so a ticking timer never shifts what follows it.
  QFont font = system(pixelSize, weight);
  if (hasDigitsOfOneWidth(font)) return font;
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(font.pixelSize());
  fixed.setWeight(font.weight());
  return fixed;
}

}  // namespace lanternmoss
