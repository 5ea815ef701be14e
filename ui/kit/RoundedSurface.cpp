#include "ui/kit/RoundedSurface.hpp"

#include <QPainter>
#include <QRegion>

#include "ui/kit/PaintThreads.hpp"

namespace lanternmoss {

QPainterPath roundedSurfaceShape(const QRectF& bounds, double radius) {
  QPainterPath shape;
  shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  return shape;
}

void paintRoundedSurface(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const std::optional<QColor>& stroke) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedSurfaceShape(bounds, radius);
  if (stroke) painter.setPen(QPen(*stroke, 1));
  paintInPoolFreeBands(painter, QRegion(bounds.toAlignedRect()), [&] {
    painter.fillPath(shape, fill);
    if (stroke) painter.drawPath(shape);
  });
  painter.restore();
}

}  // namespace lanternmoss
