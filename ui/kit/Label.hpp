#pragma once

// A plain-text label in one of the interface's fonts and named colours.

#include <QLabel>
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

}  // namespace lanternmoss
