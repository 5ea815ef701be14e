#include "ui/kit/Hatch.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace lanternmoss {

namespace {

double relativeLuminance(const QColor& color) {
  const auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

}  // namespace

QColor hatchColor(const QColor& fill) {
  // White on a deep colour, black on a light one: the one further from it.
  const double luminance = relativeLuminance(fill);
  const double onWhite = 1.05 / (luminance + 0.05);
  const double onBlack = (luminance + 0.05) / 0.05;
  return onWhite >= onBlack ? QColor(255, 255, 255) : QColor(0, 0, 0);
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
