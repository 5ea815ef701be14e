#pragma once

// A plain-text label in one of the interface's fonts and named colours.

#include <QLabel>
#include <QString>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

// Plain text (never rich text, so data shows as it is), in `font` and the colour; wraps when
// `wraps`.
QLabel* makeLabel(const QString& text, const QFont& font, NamedColor color, QWidget* parent, bool wraps = false);
void setLabelColor(QLabel& label, const QColor& color);

}  // namespace lanternmoss
