// A rounded surface on whole pixels is drawn once and laid down as a picture after: the same
// pixels as drawn directly, wherever it lands, at any pixel ratio and under any clip.

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <optional>
#include <vector>

#include "tests/ui/ImageDifference.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {
namespace {

TEST(RoundedSurface, AKeptSurfaceLandsWithTheSamePixelsAsOneDrawnDirectlyAndIsDrawnOnce) {
  struct Case {
    const char* name;
    QRectF bounds;
    qreal ratio;
    QPointF translation;
    QRegion clip;  // none: the whole target
    std::optional<QColor> stroke;
    bool kept;
  };
  const QColor fill(40, 90, 200, 60);
  const QColor stroke(0, 0, 0, 30);
  for (const Case& c : std::vector<Case>{
           {"on whole pixels, with a hairline", QRectF(10, 20, 200, 80), 1, {}, {}, stroke, true},
           {"without a hairline", QRectF(10, 20, 200, 80), 1, {}, {}, std::nullopt, true},
           {"at twice the pixels", QRectF(10, 20, 200, 80), 2, {}, {}, stroke, true},
           {"moved by a whole child offset", QRectF(0, 0, 120, 60), 1, QPointF(33, 41), {}, stroke, true},
           {"under a clip of two areas",
            QRectF(12, 22, 198, 78),
            1,
            {},
            QRegion(0, 0, 60, 300) + QRegion(150, 50, 90, 20),
            stroke,
            true},
           {"between pixels: drawn directly", QRectF(10.5, 20.25, 200, 80), 1, {}, {}, stroke, false},
       }) {
    SCOPED_TRACE(c.name);
    const auto drawn = [&](bool direct) {
      QImage target((QSizeF(240, 140) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      target.setDevicePixelRatio(c.ratio);
      QPainter painter(&target);
      // A background that shows any change of the blend.
      QLinearGradient ground(QPointF(0, 0), QPointF(240, 140));
      ground.setColorAt(0, QColor(250, 240, 230));
      ground.setColorAt(1, QColor(20, 30, 50));
      painter.fillRect(QRectF(0, 0, 240, 140), ground);
      if (!c.clip.isEmpty()) painter.setClipRegion(c.clip);
      painter.translate(c.translation);
      if (direct) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = roundedSurfaceShape(c.bounds, 16);
        painter.fillPath(shape, fill);
        if (c.stroke) {
          painter.setPen(QPen(*c.stroke, 1));
          painter.drawPath(shape);
        }
      } else {
        paintRoundedSurface(painter, c.bounds, 16, fill, c.stroke);
      }
      return target;
    };
    const QImage direct = drawn(true);
    const int before = roundedSurfacePicturesDrawn();
    const QImage first = drawn(false);
    const QImage again = drawn(false);
    EXPECT_LE(test::largestChannelDifference(first, direct), 2);
    EXPECT_EQ(again, first);
    EXPECT_EQ(roundedSurfacePicturesDrawn() - before, c.kept ? 1 : 0);
  }
}

}  // namespace
}  // namespace lanternmoss
