#pragma once

// A card's drop shadow, drawn by a widget of its own that lies just beneath the card in the
// card's parent and follows it. The card's surface (everything its own paintEvent would draw
// beneath its children) is drawn with the shadow into one picture, once for each size and look;
// the card then paints nothing of its own, and its children paint over the picture as over any
// surface, only where something changed. Qt's drop shadow effect renders the whole card with its
// children into a picture of its own and blurs it at every repaint of any part of it, which for a
// card whose clock changes every second is most of the program's work.

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPaintDevice>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>

namespace lanternmoss {

// Qt's own drop shadow of `source` (a picture whose top left lies at `at`, in logical pixels)
// with the colour, blur radius and offset given, and the source over it, as it falls in `area`:
// the picture of `area` at the device pixel ratio, transparent where nothing falls.
QImage qtDropShadowPicture(const QPixmap& source, QPointF at, const QColor& color, qreal blurRadius, QPointF offset,
                           const QRectF& area, qreal ratio);

class CardShadow : public QWidget {
  Q_OBJECT

 public:
  // Paints the card's surface at its own coordinates (the card's rect at the origin).
  using SurfacePainter = std::function<void(QPainter& painter)>;

  // Follows `card`, which owns it: beneath it in whatever parent it has.
  CardShadow(SurfacePainter surface, QWidget* card);
  ~CardShadow() override;

  void setLook(const QColor& color, qreal blurRadius, QPointF offset);
  QColor color() const { return color_; }
  qreal blurRadius() const { return blurRadius_; }
  QPointF offset() const { return offset_; }

  // The surface would be painted differently: the next repaint draws the picture again.
  void invalidateSurface();
  // Whether this widget drew the card's surface where the card's own paint, by `cardPainter`,
  // reaches (`area`, in the card's coordinates): it did when the window or one of the card's
  // ancestors was painted, it did not when the card alone is (a grab of it, say), nor where it is
  // hidden.
  bool drewSurface(const QPainter& cardPainter, const QRegion& area) const;
  // How many times the picture was drawn.
  int pictureDraws() const { return pictureDraws_; }
  // What the last repaint of it reached, in the card's coordinates.
  QRect lastPaintedArea() const { return paintedArea_.boundingRect(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Lies in the card's parent, beneath the card, over the card's area and the shadow's reach.
  void follow();
  // The card's area and the shadow's reach around it, in the card's coordinates.
  QRect area() const;
  // What a painter paints on, whatever redirects it.
  static const QPaintDevice* deviceOf(const QPainter& painter);

  SurfacePainter surface_;
  QPointer<QWidget> card_;
  QColor color_ = QColor(63, 63, 63, 180);
  qreal blurRadius_ = 1;
  QPointF offset_ = QPointF(8, 8);
  QMargins reach_;
  QImage picture_;
  QSize pictureFor_;
  qreal pictureRatio_ = 0;
  bool stale_ = true;
  int pictureDraws_ = 0;
  const QPaintDevice* paintedOn_ = nullptr;
  QRegion paintedArea_;
};

}  // namespace lanternmoss
