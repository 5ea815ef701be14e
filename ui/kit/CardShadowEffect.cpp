#include "ui/kit/CardShadowEffect.hpp"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace lanternmoss {

CardShadowEffect::CardShadowEffect(SurfacePainter surface, QObject* parent)
    : QGraphicsDropShadowEffect(parent), surface_(std::move(surface)) {
  connect(this, &QGraphicsDropShadowEffect::colorChanged, this, &CardShadowEffect::invalidateSurface);
  connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, &CardShadowEffect::invalidateSurface);
  connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, &CardShadowEffect::invalidateSurface);
}

void CardShadowEffect::invalidateSurface() {
  stale_ = true;
  update();
}

void CardShadowEffect::draw(QPainter* painter) {
  const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
  // A card not laid out yet has no picture to draw.
  if (bounds.isEmpty()) {
    drawSource(painter);
    return;
  }
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
  if (stale_ || bounds.size().toSize() != pictureFor_ || ratio != pictureRatio_) {
    // The surface alone, given Qt's own drop shadow with the same colour, blur and offset on a
    // scene of its own: the picture is what Qt's effect would draw for a card without children.
    const QRectF area = boundingRectFor(bounds);
    QPixmap surface((bounds.size() * ratio).toSize());
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::transparent);
    {
      QPainter surfacePainter(&surface);
      surface_(surfacePainter);
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(surface);
    item->setPos(bounds.topLeft());
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(color());
    shadow->setBlurRadius(blurRadius());
    shadow->setOffset(offset());
    item->setGraphicsEffect(shadow);  // the item owns it
    picture_ = QImage((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    {
      QPainter picturePainter(&picture_);
      scene.render(&picturePainter, QRectF(QPointF(0, 0), area.size()), area);
    }
    pictureOrigin_ = area.topLeft();
    pictureFor_ = bounds.size().toSize();
    pictureRatio_ = ratio;
    stale_ = false;
    ++pictureDraws_;
  }
  painter->drawImage(pictureOrigin_, picture_);
  // The card itself (its surface left to the picture) and its children, drawn through the
  // source's own picture: a child with an effect of its own needs a painter of its own.
  QPoint sourceOffset;
  const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &sourceOffset, QGraphicsEffect::NoPad);
  painter->drawPixmap(sourceOffset, source);
}

}  // namespace lanternmoss
