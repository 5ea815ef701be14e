#include "ui/screens/browser_setup/BrowserCardGrid.hpp"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace lanternmoss {

BrowserCardGrid::BrowserCardGrid(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent)
    : QLayout(parent), minimumColumnWidth_(minimumColumnWidth), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

BrowserCardGrid::~BrowserCardGrid() {
  for (QLayoutItem* item : items_) delete item;
}

int BrowserCardGrid::columnCount(int width) const {
  return std::max(1, (width + columnSpacing_) / (minimumColumnWidth_ + columnSpacing_));
}

bool BrowserCardGrid::report(double width, double tallest) {
  if (std::abs(gridWidth_ - width) > kThreshold) {
    gridWidth_ = width;
    cardHeight_ = 0;
  }
  if (std::abs(cardHeight_ - tallest) <= kThreshold) return false;
  cardHeight_ = tallest;
  return true;
}

void BrowserCardGrid::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

QLayoutItem* BrowserCardGrid::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* BrowserCardGrid::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

BrowserCardGrid::Metrics BrowserCardGrid::measure(int width) const {
  Metrics metrics;
  metrics.columns = std::min(columnCount(width), std::max(1, count()));
  metrics.columnWidth =
      std::max(0.0, static_cast<double>(width - (metrics.columns - 1) * columnSpacing_) / metrics.columns);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int column = static_cast<int>(metrics.columnWidth);
    const int natural = item->hasHeightForWidth() ? item->heightForWidth(column) : item->sizeHint().height();
    metrics.tallest = std::max({metrics.tallest, natural, item->minimumSize().height()});
  }
  return metrics;
}

int BrowserCardGrid::rows(int columns) const { return (count() + columns - 1) / columns; }

QSize BrowserCardGrid::sizeHint() const {
  const int width = 2 * minimumColumnWidth_ + columnSpacing_;
  return {width, heightForWidth(width)};
}

QSize BrowserCardGrid::minimumSize() const { return {minimumColumnWidth_, 0}; }

int BrowserCardGrid::heightForWidth(int width) const {
  if (items_.empty()) return 0;
  const Metrics metrics = measure(width);
  const int rowCount = rows(metrics.columns);
  return rowCount * metrics.tallest + (rowCount - 1) * rowSpacing_;
}

void BrowserCardGrid::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const Metrics metrics = measure(rect.width());
  // The cards' natural heights are measured before the common height is applied, so giving
  // them that height does not change the next measurement.
  report(rect.width(), metrics.tallest);
  for (int index = 0; index < count(); ++index) {
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    const int column = index % metrics.columns;
    const int row = index / metrics.columns;
    const double x = rect.x() + column * (metrics.columnWidth + columnSpacing_);
    const int cellHeight = cardHeight_ > 0 ? static_cast<int>(std::lround(cardHeight_)) : metrics.tallest;
    const int y = rect.y() + row * (cellHeight + rowSpacing_);
    item->setGeometry(
        QRect(static_cast<int>(std::lround(x)), y, static_cast<int>(std::lround(metrics.columnWidth)), cellHeight));
  }
}

}  // namespace lanternmoss
