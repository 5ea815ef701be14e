#pragma once

// A width-fitting choice: the same children in the first of its arrangements that fits the
// width it is given, as a rule a row first and a column as the fallback (the last arrangement
// always fits). A row fits when its children's ideal widths and spacings fit; its flexible
// space or its growing child, when it has one, takes what is left. A column gives each child that expands
// horizontally the full width (up to its maximum) and the others their ideal width, placed by
// the arrangement's alignment.

#include <QLayout>
#include <QWidget>
#include <vector>

namespace lanternmoss {

class FitBox : public QWidget {
  Q_OBJECT

 public:
  struct Arrangement {
    Qt::Orientation orientation = Qt::Horizontal;
    int spacing = 0;
    // Across the arrangement: top or centre for a row, leading or trailing for a column.
    Qt::Alignment alignment = Qt::AlignTop;
    // A flexible space of minimum length 0 after this child; -1 for none.
    int flexibleAfter = -1;
    // In a row, the child that takes the width left over beyond its ideal one (stretched to
    // it, so a wrapping text in it uses the room instead of leaving it empty); -1 for none.
    int growing = -1;
  };

  // The usual pair: a row, else a column.
  static std::vector<Arrangement> rowElseColumn(int rowSpacing, Qt::Alignment rowAlignment, int columnSpacing,
                                                Qt::Alignment columnAlignment, int flexibleAfter = -1);

  explicit FitBox(std::vector<Arrangement> arrangements, QWidget* parent = nullptr);

  void addWidget(QWidget* widget);
  // Changes one arrangement's alignment (a column that follows its owner's alignment).
  void setArrangementAlignment(int index, Qt::Alignment alignment);
  // The arrangement of the last layout.
  int arrangement() const;
  // The arrangement a width would take.
  int arrangementFor(int width) const;

 Q_SIGNALS:
  // The chosen arrangement changed (children may adapt, e.g. their alignment).
  void arrangementChanged(int index);
};

}  // namespace lanternmoss
