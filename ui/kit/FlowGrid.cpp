#include "ui/kit/FlowGrid.hpp"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace lanternmoss {

namespace {

int naturalHeight(QLayoutItem& item, int width) {
  return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

}  // namespace

FlowGrid::FlowGrid(int minimumColumnWidth, int columnSpacing, int rowSpacing, bool equalHeights, QWidget* parent)
    : ItemListLayout(parent),
      minimumColumnWidth_(minimumColumnWidth),
      columnSpacing_(columnSpacing),
      rowSpacing_(rowSpacing),
      equalHeights_(equalHeights) {}

void FlowGrid::setMaximumColumns(int columns) {
  maximumColumns_ = columns;
  invalidate();
}

int FlowGrid::columnCount(int width) const {
  const int fitting = std::max(1, (width + columnSpacing_) / (minimumColumnWidth_ + columnSpacing_));
  return maximumColumns_ > 0 ? std::min(fitting, maximumColumns_) : fitting;
}

FlowGrid::Metrics FlowGrid::measure(int width) const {
  Metrics metrics;
  metrics.columns = columnCount(width);
  metrics.columnWidth =
      std::max(0.0, static_cast<double>(width - columnSpacing_ * (metrics.columns - 1)) / metrics.columns);
  for (QLayoutItem* item : items()) {
    const int height = naturalHeight(*item, static_cast<int>(metrics.columnWidth));
    metrics.naturalHeights.push_back(height);
    metrics.tallest = std::max(metrics.tallest, height);
  }
  return metrics;
}

int FlowGrid::totalHeight(const Metrics& metrics, double cellHeight) const {
  if (items().empty()) return 0;
  int total = 0;
  const std::size_t columns = static_cast<std::size_t>(metrics.columns);
  for (std::size_t start = 0; start < items().size(); start += columns) {
    int row = 0;
    for (std::size_t i = start; i < std::min(items().size(), start + columns); ++i)
      row = std::max(row, cellHeight > 0 ? static_cast<int>(std::ceil(cellHeight)) : metrics.naturalHeights[i]);
    total += row + (start > 0 ? rowSpacing_ : 0);
  }
  return total;
}

int FlowGrid::heightForWidth(int width) const {
  const Metrics metrics = measure(width);
  return totalHeight(metrics, equalHeights_ ? metrics.tallest : 0);
}

QSize FlowGrid::sizeHint() const {
  const int columns = std::max(1, maximumColumns_ > 0 ? std::min(count(), maximumColumns_) : count());
  const int width = minimumColumnWidth_ * columns + columnSpacing_ * (columns - 1);
  return {width, heightForWidth(width)};
}

QSize FlowGrid::minimumSize() const { return {minimumColumnWidth_, heightForWidth(minimumColumnWidth_)}; }

void FlowGrid::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const Metrics metrics = measure(rect.width());
  double cellHeight = 0;
  if (equalHeights_) {
    rule_.report(metrics.tallest, rect.width());
    cellHeight = rule_.height();
  }
  const std::size_t columns = static_cast<std::size_t>(metrics.columns);
  double y = rect.y();
  for (std::size_t start = 0; start < items().size(); start += columns) {
    int rowHeight = 0;
    for (std::size_t i = start; i < std::min(items().size(), start + columns); ++i) {
      const int height = cellHeight > 0 ? static_cast<int>(std::ceil(cellHeight)) : metrics.naturalHeights[i];
      const double x = rect.x() + static_cast<double>(i - start) * (metrics.columnWidth + columnSpacing_);
      items()[i]->setGeometry(
          QRect(static_cast<int>(std::round(x)), static_cast<int>(y), static_cast<int>(metrics.columnWidth), height));
      rowHeight = std::max(rowHeight, height);
    }
    y += rowHeight + rowSpacing_;
  }
}

}  // namespace lanternmoss
