#include "ui/kit/Hatch.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/kit/Palette.hpp"

namespace lanternmoss {

QColor hatchColor(const QColor& fill) {
  // White on a deep colour, black on a light one: the one further from it.
  const QColor white(255, 255, 255);
  const QColor black(0, 0, 0);
  return Palette::contrast(white, fill) >= Palette::contrast(black, fill) ? white : black;
}

void paintHatch(QPainter& painter, const QPainterPath& shape, const QColor& fill, double spacing) {
  painter.save();
  painter.setClipPath(shape, Qt::IntersectClip);
  painter.setPen(QPen(hatchColor(fill), std::max(1.0, spacing / 3)));
  const QRectF bounds = shape.boundingRect();
  for (double x = bounds.left() - bounds.height(); x < bounds.right(); x += spacing)
    painter.drawLine(QPointF(x, bounds.bottom()), QPointF(x + bounds.height(), bounds.top()));
  painter.restore();
}

}  // namespace lanternmoss
