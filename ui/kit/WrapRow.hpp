#pragma once

// A row of small items (chips) at their own sizes, left to right, that continues on a new line
// when the width runs out rather than pushing its container wider.

#include <vector>

#include "ui/kit/ItemListLayout.hpp"

namespace lanternmoss {

class WrapRow : public ItemListLayout {
  Q_OBJECT

 public:
  WrapRow(int spacing, int lineSpacing, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return {}; }

 private:
  // Places the items in `rect` when `apply`; the height they take.
  int place(const QRect& rect, bool apply) const;

  int spacing_;
  int lineSpacing_;
};

}  // namespace lanternmoss
