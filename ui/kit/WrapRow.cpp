#include "ui/kit/WrapRow.hpp"

#include <algorithm>

namespace lanternmoss {

WrapRow::WrapRow(int spacing, int lineSpacing, QWidget* parent)
    : ItemListLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {}

QSize WrapRow::sizeHint() const {
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items()) {
    width += item->sizeHint().width() + (width > 0 ? spacing_ : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

QSize WrapRow::minimumSize() const {
  int width = 0;
  for (QLayoutItem* item : items()) width = std::max(width, item->sizeHint().width());
  return {width, heightForWidth(width)};
}

int WrapRow::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void WrapRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

int WrapRow::place(const QRect& rect, bool apply) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items()) {
    const QSize size = item->sizeHint();
    if (x > rect.x() && x + size.width() > rect.x() + rect.width()) {
      x = rect.x();
      y += lineHeight + lineSpacing_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + spacing_;
    lineHeight = std::max(lineHeight, size.height());
  }
  return y + lineHeight - rect.y();
}

}  // namespace lanternmoss
