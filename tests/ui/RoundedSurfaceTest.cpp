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

// Each row after the first differs from the rows before it in one thing the picture depends on
// (hairline, corner, fill, pixel ratio, size): a picture kept for another row would show.
TEST(RoundedSurface, AKeptSurfaceLandsWithTheSamePixelsAsOneDrawnDirectlyAndIsDrawnOnce) {
  const QColor stroke(0, 0, 0, 30);
  struct Case {
    const char* name = "";
    QRectF bounds = {};
    qreal ratio = 1;
    QPointF translation = {};
    QRegion clip = {};  // none: the whole target
    std::optional<QColor> stroke = std::nullopt;
    double radius = 16;
    QColor fill = QColor(40, 90, 200, 60);
    bool kept = true;
  };
  forgetRoundedSurfacePictures();
  for (const Case& c : std::vector<Case>{
           {.name = "on whole pixels, with a hairline", .bounds = QRectF(10, 20, 200, 80), .stroke = stroke},
           {.name = "without a hairline", .bounds = QRectF(10, 20, 200, 80)},
           {.name = "another corner", .bounds = QRectF(10, 20, 200, 80), .stroke = stroke, .radius = 8},
           {.name = "another fill",
           .bounds = QRectF(10, 20, 200, 80),
           .stroke = stroke,
           .fill = QColor(200, 90, 40, 90)},
           {.name = "the same pixels at twice the ratio",
           .bounds = QRectF(5, 10, 100, 40),
           .ratio = 2,
           .stroke = stroke},
           {.name = "at twice the pixels", .bounds = QRectF(10, 20, 200, 80), .ratio = 2, .stroke = stroke},
           {.name = "at one and a half, on whole pixels",
           .bounds = QRectF(10, 20, 200, 80),
           .ratio = 1.5,
           .stroke = stroke},
           {.name = "at one and a half, between pixels: drawn directly",
           .bounds = QRectF(10, 20, 150, 60),
           .ratio = 1.5,
           .translation = QPointF(3, 3),
           .stroke = stroke,
           .kept = false},
           {.name = "moved by a whole child offset",
           .bounds = QRectF(0, 0, 120, 60),
           .translation = QPointF(33, 41),
           .stroke = stroke},
           {.name = "under a clip of two areas",
           .bounds = QRectF(12, 22, 198, 78),
           .clip = QRegion(0, 0, 60, 300) + QRegion(150, 50, 90, 20),
           .stroke = stroke},
           {.name = "between pixels: drawn directly",
           .bounds = QRectF(10.5, 20.25, 200, 80),
           .stroke = stroke,
           .kept = false},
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
        const QPainterPath shape = roundedSurfaceShape(c.bounds, c.radius);
        painter.fillPath(shape, c.fill);
        if (c.stroke) {
          painter.setPen(QPen(*c.stroke, 1));
          painter.drawPath(shape);
        }
      } else {
        paintRoundedSurface(painter, c.bounds, c.radius, c.fill, c.stroke);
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
