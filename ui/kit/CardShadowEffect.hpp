#pragma once

// A card's drop shadow that is drawn from a picture kept between repaints. The card's surface
// (everything its own paintEvent would draw beneath its children) is drawn by the effect,
// together with the shadow, into that picture, once for each size and look; a repaint then
// copies the picture and draws the card's children over it, only where the repaint reaches. Qt's
// drop shadow renders the whole card with its children and blurs it again at every repaint of
// any part of it, which for a card whose clock changes every second is most of the program's work.

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <functional>

namespace lanternmoss {

// Qt's own drop shadow of `source` (a picture whose top left lies at `at`, in logical pixels)
// with the colour, blur radius and offset given, and the source over it, as it falls in `area`:
// the picture of `area` at the device pixel ratio, transparent where nothing falls.
QImage qtDropShadowPicture(const QPixmap& source, QPointF at, const QColor& color, qreal blurRadius, QPointF offset,
                           const QRectF& area, qreal ratio);

class CardShadowEffect : public QGraphicsDropShadowEffect {
  Q_OBJECT

 public:
  // Paints the card's surface at its own coordinates (the card's rect at the origin).
  using SurfacePainter = std::function<void(QPainter& painter)>;

  // The effect belongs to the card it is set on.
  CardShadowEffect(SurfacePainter surface, QWidget* card);

  // The surface would be painted differently: the next repaint draws the picture again.
  void invalidateSurface();
  // How many times the picture was drawn.
  int pictureDraws() const { return pictureDraws_; }
  // The part of the card the last repaint drew its children in, in the card's coordinates.
  QRect lastChildrenArea() const { return lastChildrenArea_; }

 protected:
  void draw(QPainter* painter) override;

 private:
  SurfacePainter surface_;
  QWidget* card_;
  QRect lastChildrenArea_;
  QImage picture_;
  QPointF pictureOrigin_;
  QSize pictureFor_;
  qreal pictureRatio_ = 0;
  bool stale_ = true;
  int pictureDraws_ = 0;
};

}  // namespace lanternmoss
