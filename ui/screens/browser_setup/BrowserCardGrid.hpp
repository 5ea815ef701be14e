#pragma once

// The browser setup's grid of status cards: as many columns of at least the minimum width as
// the width holds, sharing it equally, filled row by row, every card given the tallest card's
// natural height. The kept height follows a new tallest height only when it differs by more
// than half a point, so sub-point jitter never moves the cards; a width that differs by more
// than half a point starts over from 0 (each card its natural height) and measures again.
// Same constructor as the kit's adaptive grid, so the sheet can move to it unchanged.

#include <QLayout>
#include <vector>

namespace lanternmoss {

class BrowserCardGrid : public QLayout {
  Q_OBJECT

 public:
  static constexpr double kThreshold = 0.5;

  BrowserCardGrid(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);
  ~BrowserCardGrid() override;

  // How many columns a width holds (at least one).
  int columnCount(int width) const;
  // The height every card is given; 0 until measured.
  double cardHeight() const { return cardHeight_; }
  double gridWidth() const { return gridWidth_; }
  // The two measurements the sheet keeps: a width report, then the tallest natural height
  // measured at it. True when the kept height changed.
  bool report(double width, double tallest);

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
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
    int tallest = 0;
  };
  Metrics measure(int width) const;
  int rows(int columns) const;

  int minimumColumnWidth_;
  int columnSpacing_;
  int rowSpacing_;
  double cardHeight_ = 0;
  double gridWidth_ = 0;
  std::vector<QLayoutItem*> items_;
};

}  // namespace lanternmoss
