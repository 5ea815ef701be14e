#pragma once

// The vertical scroll area of a screen's column: no frame, no horizontal scrolling, and no
// background of its own, so the column lies on the window's gradient.

#include <QScrollArea>

namespace lanternmoss {

QScrollArea* makeScreenScrollArea(const QString& objectName, Qt::ScrollBarPolicy vertical, QWidget* parent);

}  // namespace lanternmoss
