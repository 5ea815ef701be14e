#pragma once

// The vertical scroll of a screen's column: no frame, no horizontal scrolling, and nothing of it
// painted, so the column lies on the window's gradient.

#include <QScrollArea>

namespace lanternmoss {

// Its vertical scroll bar as the screen asks; the caller places it.
QScrollArea* makeScreenScrollArea(const QString& objectName, Qt::ScrollBarPolicy vertical, QWidget* parent);
// Fills `owner`, named `objectName`, with no scroll indicators.
QScrollArea* makeScreenScrollArea(QWidget* owner, const QString& objectName);
// Puts the column in; it stays unpainted (setWidget turns its filling on).
void setScreenPage(QScrollArea& scroll, QWidget* page);

}  // namespace lanternmoss
