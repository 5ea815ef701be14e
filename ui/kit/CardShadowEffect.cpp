#include "ui/kit/CardShadowEffect.hpp"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTransform>
#include <QWidget>

namespace lanternmoss {

namespace {

// The part of the card a paint reaches, in the card's coordinates. A repaint of the window is
// clipped to what changed (the engine's system clip, in device pixels); a render or a grab, to
// the painter's own clip if any. A pixel more on each side keeps a fractional scale's rounding
// inside: drawing past the clip costs little and shows nothing.
QRegion paintedPart(QPainter& painter, const QRect& card) {
  QRegion part(card);
  if (const QPaintEngine* engine = painter.paintEngine()) {
    const QRegion system = engine->systemClip();
    bool invertible = false;
    const QTransform toCard = painter.deviceTransform().inverted(&invertible);
    if (!system.isEmpty() && invertible) {
      QRegion reached;
      for (const QRect& rect : toCard.map(system)) reached += rect.adjusted(-1, -1, 1, 1);
      part &= reached;
    }
  }
  if (painter.hasClipping()) part &= painter.clipRegion();
  return part;
}

}  // namespace

QImage qtDropShadowPicture(const QPixmap& source, QPointF at, const QColor& color, qreal blurRadius, QPointF offset,
                           const QRectF& area, qreal ratio) {
  QGraphicsScene scene;
  QGraphicsPixmapItem* item = scene.addPixmap(source);
  item->setPos(at);
  auto* shadow = new QGraphicsDropShadowEffect;
  shadow->setColor(color);
  shadow->setBlurRadius(blurRadius);
  shadow->setOffset(offset);
  item->setGraphicsEffect(shadow);  // the item owns it
  QImage picture((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
  return picture;
}

CardShadowEffect::CardShadowEffect(SurfacePainter surface, QWidget* card)
    : QGraphicsDropShadowEffect(card), surface_(std::move(surface)), card_(card) {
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
    picture_ = qtDropShadowPicture(surface, bounds.topLeft(), color(), blurRadius(), offset(), area, ratio);
    pictureOrigin_ = area.topLeft();
    pictureFor_ = bounds.size().toSize();
    pictureRatio_ = ratio;
    stale_ = false;
    ++pictureDraws_;
  }
  // The card itself (its surface left to the picture) and its children, where this paint reaches,
  // drawn by a painter of their own (a child with an effect of its own needs one) onto a copy of
  // the picture: over the surface, as in Qt's own effect. Drawn apart on transparent pixels,
  // text blends otherwise (later Qt versions correct its gamma over opaque pixels only). Qt's
  // source picture would draw the whole card at every repaint of any part of it.
  const QRegion part = paintedPart(*painter, card_->rect());
  lastChildrenArea_ = part.boundingRect();
  if (part.isEmpty()) {
    painter->drawImage(pictureOrigin_, picture_);
    return;
  }
  QImage composed = picture_;
  card_->render(&composed, (QPointF(lastChildrenArea_.topLeft()) - pictureOrigin_).toPoint(), part,
                QWidget::DrawChildren);
  painter->drawImage(pictureOrigin_, composed);
}

}  // namespace lanternmoss
