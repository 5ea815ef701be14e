#pragma once

// The rounded inner panels of the home cards (the hero's state card and details box, the
// technical detail tiles): the scheme's quiet fill (white at 0.04 dark, the control background
// light), an optional tint over it, and a hairline.

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace lanternmoss {

// The home page's stacks: a column of the given spacing with no margins, laid on `owner`.
QVBoxLayout* homeColumn(QWidget* owner, int spacing);

class HomePanel : public QWidget {
  Q_OBJECT

 public:
  HomePanel(double cornerRadius, QWidget* parent = nullptr);

  // The tint over the fill and the hairline's colour.
  void setTint(QColor cover, QColor stroke);
  // The home cards' outline: white at 0.04 dark, black at 0.05 light; no tint.
  void setOutline();
  static QColor outlineColor();
  QColor cover() const { return cover_; }
  QColor stroke() const { return stroke_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
  QColor cover_ = Qt::transparent;
  QColor stroke_ = Qt::transparent;
};

}  // namespace lanternmoss
