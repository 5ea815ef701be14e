#pragma once

// The scrolling page of a destination: a scroll area that fills its owner, scrolls vertically
// without showing its indicators and paints nothing of its own, so the page lies on the
// window's gradient.

class QScrollArea;
class QString;
class QWidget;

namespace lanternmoss {

QScrollArea* makePageScrollArea(QWidget* owner, const QString& objectName);

}  // namespace lanternmoss
