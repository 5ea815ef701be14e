#pragma once

// A plain-text label in one of the interface's fonts and named colours.

#include <QFont>
#include <QLabel>
#include <QStaticText>
#include <QString>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

// Plain text (never rich text, so data shows as it is), in `font` and the colour; wraps when
// `wraps` (a WrappingLabel, which also breaks a word longer than its line).
QLabel* makeLabel(const QString& text, const QFont& font, NamedColor color, QWidget* parent, bool wraps = false);
void setLabelColor(QLabel& label, const QColor& color);

// Sets a one-line text that changes every second or so (a clock, a running duration). Qt lays
// the whole window out again at every new text of a label, unless the label's size is fixed;
// so the label's size is fixed at what its text needs (at least `minimum`), and only a text
// that needs another size changes it. Returns whether the size changed.
bool setTickingText(QLabel& label, const QString& text, QSize minimum = QSize(0, 0));

// A label's one line of plain text painted as QLabel places, clips and colours it, laid out once
// per text and font where QLabel lays it out again at every paint: a label under an animation (a
// clock's digits rolling beside it, the pulse's glow beneath it) is painted many times a second
// with the same text. Anything else a label can show, and a disabled label (the style may etch
// its text), is QLabel's to paint.
class PlainLineText {
 public:
  // Whether the label shows nothing but one line of plain text, which `paint` paints as QLabel.
  static bool paints(const QLabel& label);
  // The label's text, with the painter at the label's origin.
  void paint(QPainter& painter, const QLabel& label);

 private:
  QStaticText laidOut_;
  QFont laidOutFont_;
  double advance_ = 0;
  double naturalWidth_ = 0;
  double height_ = 0;
};

}  // namespace lanternmoss
