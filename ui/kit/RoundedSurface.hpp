#pragma once

// The rounded panels of the interface: a fill in a rounded rectangle inset by half a pixel so
// its hairline stays sharp, and the hairline when given.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QtGlobal>
#include <optional>

class QPainter;

namespace lanternmoss {

// The rounded rectangle of `bounds` inset by half a pixel: the outline every panel fills and strokes.
QPainterPath roundedSurfaceShape(const QRectF& bounds, double radius);

// Drawn once per size, look and pixel ratio where the surface lies on whole pixels, and laid down
// as that picture after.
void paintRoundedSurface(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                         const std::optional<QColor>& stroke = std::nullopt);
// How many pictures of surfaces have been drawn.
int roundedSurfacePicturesDrawn();
// Lets the pictures kept so far go.
void forgetRoundedSurfacePictures();

// The scale from the painter's coordinates to its device's pixels, where `bounds` lies on whole
// pixels of the device unrotated: a picture drawn there at that scale lands pixel for pixel.
std::optional<qreal> wholePixelScale(const QPainter& painter, const QRectF& bounds);

}  // namespace lanternmoss
