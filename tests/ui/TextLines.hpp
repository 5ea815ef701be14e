#pragma once

// The height of a number of lines of text in a font as Qt lays them out, for a label's height to
// be checked in whole lines: later Qt versions round a line's ascent and descent up each, so a
// line can be taller than the font's line spacing.

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace lanternmoss::test {

inline int heightOfLines(const QFont& font, int lines) {
  QString text = QStringLiteral("A");
  for (int line = 1; line < lines; ++line) text += QStringLiteral("\nA");
  return QFontMetrics(font).boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, text).height();
}

}  // namespace lanternmoss::test
