#pragma once

// A grid of adaptive columns: as many columns of at least the minimum width as the width
// holds (up to a maximum, if set), sharing it equally, filled row by row. Each card is as wide as its column and sits
// at the top of its cell. With equal heights every card is given the tallest card's natural height (EqualHeightRule);
// without, each row is as tall as its tallest card.

#include <vector>

#include "ui/kit/EqualHeightRule.hpp"
#include "ui/kit/ItemListLayout.hpp"

namespace lanternmoss {

class FlowGrid : public ItemListLayout {
  Q_OBJECT

 public:
  FlowGrid(int minimumColumnWidth, int columnSpacing, int rowSpacing, bool equalHeights, QWidget* parent = nullptr);

  // No more columns than this however wide (0: as many as fit).
  void setMaximumColumns(int columns);

  // How many columns a width holds (at least one).
  int columnCount(int width) const;
  // The height every card is given; 0 before the first layout or without equal heights.
  double equalHeight() const { return equalHeights_ ? rule_.height() : 0; }

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

 private:
  struct Metrics {
    int columns = 1;
    double columnWidth = 0;
    std::vector<int> naturalHeights;
    int tallest = 0;
  };
  Metrics measure(int width) const;
  int totalHeight(const Metrics& metrics, double cellHeight) const;

  int minimumColumnWidth_;
  int columnSpacing_;
  int rowSpacing_;
  bool equalHeights_;
  int maximumColumns_ = 0;
  EqualHeightRule rule_;
};

}  // namespace lanternmoss
