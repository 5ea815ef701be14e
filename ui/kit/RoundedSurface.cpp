#include "ui/kit/RoundedSurface.hpp"

#include <QCache>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <tuple>

#include "ui/kit/PaintThreads.hpp"

namespace lanternmoss {

QPainterPath roundedSurfaceShape(const QRectF& bounds, double radius) {
  QPainterPath shape;
  shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  return shape;
}

namespace {

void paintShape(QPainter& painter, const QPainterPath& shape, const QColor& fill, const std::optional<QColor>& stroke) {
  painter.setRenderHint(QPainter::Antialiasing);
  if (stroke) painter.setPen(QPen(*stroke, 1));
  painter.fillPath(shape, fill);
  if (stroke) painter.drawPath(shape);
}

// A surface drawn once and laid down as a picture at every paint after: panels are repainted
// wherever anything over them changes (a clock's digits, the pulse's glow), and filling a rounded
// shape costs far more than copying its pixels.
struct SurfaceKey {
  QSize pixels;
  double radius;
  QRgb fill;
  std::optional<QRgb> stroke;
  qreal ratio;
  bool operator==(const SurfaceKey&) const = default;
};

size_t qHash(const SurfaceKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.pixels.width(), key.pixels.height(), key.radius, key.fill, key.stroke.value_or(0),
                    key.stroke.has_value(), key.ratio);
}

// Pictures of the surfaces shown lately, up to this many bytes.
constexpr qsizetype kSurfaceCacheBytes = 4 * 1024 * 1024;

int picturesDrawn = 0;

QCache<SurfaceKey, QImage>& surfaces() {
  static QCache<SurfaceKey, QImage> cache(kSurfaceCacheBytes);
  return cache;
}

}  // namespace

std::optional<qreal> wholePixelScale(const QPainter& painter, const QRectF& bounds) {
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return std::nullopt;
  const qreal scale = device.m11();
  const QPointF origin = device.map(bounds.topLeft());
  const QSizeF size = bounds.size() * scale;
  const auto whole = [](qreal value) { return value == std::round(value); };
  if (!whole(origin.x()) || !whole(origin.y()) || !whole(size.width()) || !whole(size.height())) return std::nullopt;
  return scale;
}

void paintRoundedSurface(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const std::optional<QColor>& stroke) {
  painter.save();
  const QPainterPath shape = roundedSurfaceShape(bounds, radius);
  const std::optional<qreal> ratio = wholePixelScale(painter, bounds);
  const QSize pixels = ratio ? (bounds.size() * *ratio).toSize() : QSize();
  const qsizetype bytes = static_cast<qsizetype>(pixels.width()) * pixels.height() * 4;
  // Only a surface on whole pixels is kept: its picture then lands exactly where it was drawn.
  if (!ratio || bytes <= 0 || bytes > kSurfaceCacheBytes / 4) {
    paintInPoolFreeBands(painter, QRegion(bounds.toAlignedRect()), [&] { paintShape(painter, shape, fill, stroke); });
    painter.restore();
    return;
  }
  const SurfaceKey key{pixels, radius, fill.rgba(), stroke ? std::optional(stroke->rgba()) : std::nullopt, *ratio};
  QImage* picture = surfaces().object(key);
  if (picture == nullptr) {
    picture = new QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture->setDevicePixelRatio(*ratio);
    picture->fill(Qt::transparent);
    {
      QPainter drawing(picture);
      drawing.translate(-bounds.topLeft());
      paintInPoolFreeBands(drawing, QRegion(bounds.toAlignedRect()), [&] { paintShape(drawing, shape, fill, stroke); });
    }
    surfaces().insert(key, picture, bytes);
    ++picturesDrawn;
  }
  paintInPoolFreeBands(painter, QRegion(bounds.toAlignedRect()),
                       [&] { painter.drawImage(bounds.topLeft(), *picture); });
  painter.restore();
}

void forgetRoundedSurfacePictures() { surfaces().clear(); }

int roundedSurfacePicturesDrawn() { return picturesDrawn; }

}  // namespace lanternmoss
