#pragma once

// The rounded panels of the interface: a fill in a rounded rectangle inset by half a pixel so
// its hairline stays sharp, and the hairline when given.

#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;

namespace lanternmoss {

void paintRoundedSurface(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const std::optional<QColor>& stroke = std::nullopt);

}  // namespace lanternmoss
