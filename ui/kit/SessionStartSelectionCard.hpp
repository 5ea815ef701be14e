#pragma once

// One session mode as a selectable card, 124 high: a 44 by 44 symbol tile, the mode's title
// on one line and its description cut after three lines, on a rounded card whose fill,
// border, symbol colours and shadow follow whether it is the chosen mode. The whole card is
// the button.

#include <QAbstractButton>
#include <QPainterPath>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/SessionModeCardPresentation.hpp"

class QGraphicsDropShadowEffect;

namespace lanternmoss {

class SessionStartSelectionCard : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 124;
  static constexpr int kPadding = 16;
  static constexpr int kSpacing = 14;
  static constexpr int kTileSide = 44;
  static constexpr double kTileRadius = 14;
  static constexpr double kCornerRadius = 20;
  static constexpr int kDescriptionLines = 3;

  explicit SessionStartSelectionCard(SessionModeCardPresentation card, QWidget* parent = nullptr);

  void setCard(SessionModeCardPresentation card);
  const SessionModeCardPresentation& card() const { return card_; }
  // The colours and widths as drawn, for the tests of the two looks.
  QColor fillColor() const;
  QColor borderColor() const;
  double borderWidth() const;
  QColor symbolColor() const;
  QColor tileColor() const;
  double shadowRadius() const;
  QColor shadowColor() const;
  // The description's lines as laid out at the current width, the last one cut.
  QStringList descriptionLines() const;
  // The title as drawn at the current width: cut with an ellipsis when it does not fit.
  QString shownTitle() const;
  // The width a title takes on one line.
  static double titleWidth(const QString& title);

  QSize sizeHint() const override { return {320, kHeight}; }
  QSize minimumSizeHint() const override { return {kPadding * 2 + kTileSide + kSpacing + 40, kHeight}; }

 protected:
  // Only the rounded card takes a click, not the corners outside it.
  bool hitButton(const QPoint& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF textBounds() const;
  QPainterPath shape() const;

  Appearance appearance_;
  SessionModeCardPresentation card_;
  QGraphicsDropShadowEffect* shadow_ = nullptr;
};

}  // namespace lanternmoss
