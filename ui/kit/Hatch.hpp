#pragma once

// The stripes that tell phone time from digital distraction where both are drawn in their shared
// red (the breakdown chart's bars and legend, the session timeline): lines rising to the right
// across the colour, in black or white, whichever stands 3:1 or more from the colour beneath,
// so the pattern shows at a glance and not only as a faint texture.

#include <QColor>

class QPainter;
class QPainterPath;

namespace lanternmoss {

// The stripes' colour over `fill` (opaque).
QColor hatchColor(const QColor& fill);
// Stripes `spacing` apart over what `shape` covers, which is filled with `fill`.
void paintHatch(QPainter& painter, const QPainterPath& shape, const QColor& fill, double spacing);

}  // namespace lanternmoss
