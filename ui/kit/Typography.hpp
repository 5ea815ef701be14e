#pragma once

// The text styles and explicit sizes of the interface as pixel sizes and weights of the
// desktop's sans-serif face (one point is one logical pixel).

#include <QFont>

namespace lanternmoss {

enum class TextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  body,
  callout,
  subheadline,
  footnote,
  caption,
  caption2
};
enum class FontWeight { regular, medium, semibold, bold };

class Typography {
 public:
  // The style's size and its own weight (a headline is bold), or the given weight.
  static QFont font(TextStyle style);
  static QFont font(TextStyle style, FontWeight weight);
  // The system face at an explicit size; `rounded` has no face of its own here and keeps the
  // sans-serif one.
  static QFont system(double pixelSize, FontWeight weight);
  // For timers: a face whose digits all have one width.
  static QFont monospacedDigits(TextStyle style, FontWeight weight);
  static QFont monospacedDigits(double pixelSize, FontWeight weight);
  static double pixelSize(TextStyle style);
};

}  // namespace lanternmoss
