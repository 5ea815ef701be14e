#pragma once

// The vertical scroll of a screen's column: no frame, no scroll indicators, and nothing of it
// painted, so the column lies on the window's gradient.

#include <QScrollArea>

namespace lanternmoss {

// Fills `owner`, named `objectName`.
QScrollArea* makeScreenScrollArea(QWidget* owner, const QString& objectName);
// Puts the column in; it stays unpainted (setWidget turns its filling on).
void setScreenPage(QScrollArea& scroll, QWidget* page);

}  // namespace lanternmoss
