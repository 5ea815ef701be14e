// The breathing bar on its own, under a bar of the test's that shows a known background and a
// band over it: how its pictures are kept, how it is stretched as it breathes, and when frames
// of its pulse come.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "tests/support/QtTestApplication.hpp"
#include "tests/ui/ImageDifference.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/BreathingBar.hpp"

namespace lanternmoss::test {
namespace {

constexpr double kCorner = 8;
const QColor kBackdrop(40, 44, 52);
const QColor kBackground(30, 90, 160);

// Its background fills the left half of the bar and leaves the right half clear; its band is a
// block at the right end, the full height, a line across the middle row, and a short stripe at
// the top edge, so the rows of its picture are clear in different places.
class BandBar : public BreathingBar {
 public:
  explicit BandBar(QWidget* parent = nullptr) : BreathingBar(kCorner, parent) {}

  void glowIn(std::optional<QColor> color) { setGlow(color); }

  void showBand(const QColor& color) {
    band_ = color;
    contentChanged();
  }

  // Calls, not pictures: a picture is painted in bands, each a call.
  mutable int backgroundsPainted = 0;

 protected:
  void paintBackground(QPainter& painter) const override {
    ++backgroundsPainted;
    painter.fillRect(QRectF(0, 0, width() / 2.0, height()), kBackground);
  }

  void paintContent(QPainter& painter) const override {
    painter.fillRect(QRectF(width() - 40, 0, 40, height()), band_);
    painter.fillRect(QRectF(0, height() / 2 - 1, width(), 2), band_);
    painter.fillRect(QRectF(width() / 2.0 + 20, 0, 30, 3), band_);
  }

  void paintGlowCaster(QPainter& painter, const QRectF& bar) const override { painter.fillRect(bar, Qt::black); }

 private:
  QColor band_{Qt::green};
};

// The bar painted into a picture larger than itself, `offset` from its corner.
QImage painted(BandBar& bar, const QTransform& offset, QSize around = {}) {
  QImage image(around.isValid() ? around : bar.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(kBackdrop);
  QPainter painter(&image);
  painter.setTransform(offset);
  bar.paintInFrame(painter);
  return image;
}

// The suite's motion is reduced: a pulse stands at its phase's level, 1 while active.
TEST(BreathingBar, AtThePeakItIsStretchedAsQtStretchesItsPictureToItsEdgesAndNoFurther) {
  BandBar bar;
  bar.resize(300, 40);
  bar.glowIn(QColor(Qt::red));
  bar.setPulseActive(true);
  ASSERT_DOUBLE_EQ(bar.pulseLevel(), 1);

  const QImage drawn = painted(bar, QTransform());
  // Moved by a hair, the painter no longer lays the picture down pixel for pixel: Qt stretches it.
  EXPECT_LE(largestChannelDifference(drawn, painted(bar, QTransform::fromTranslate(0, 1e-6))), 2);

  // Laid at whole pixels into a larger picture: the bar covers its own area to its top and bottom
  // rows, and nothing beyond it changes.
  const QPoint at(10, 12);
  const QImage placed = painted(bar, QTransform::fromTranslate(at.x(), at.y()), QSize(320, 64));
  const QRect area(at, bar.size());
  EXPECT_EQ(largestChannelDifference(placed.copy(area), drawn), 0);
  for (int y = 0; y < placed.height(); ++y)
    for (int x = 0; x < placed.width(); ++x)
      if (!area.contains(x, y)) {
        ASSERT_EQ(placed.pixelColor(x, y), kBackdrop) << x << "," << y;
      }
  for (const int row : {area.top(), area.bottom()})
    for (const int column : {area.left() + 20, area.left() + 100, area.right() - 20})
      EXPECT_NE(placed.pixelColor(column, row), kBackdrop) << "row " << row << ", column " << column;

  // At rest nothing is stretched: the middle line is its own two rows again.
  bar.setPulseActive(false);
  ASSERT_DOUBLE_EQ(bar.pulseLevel(), 0);
  const QImage rest = painted(bar, QTransform());
  EXPECT_GT(largestChannelDifference(drawn, rest), 16);
  EXPECT_EQ(rest.pixelColor(100, 19), QColor(Qt::green));
  EXPECT_EQ(rest.pixelColor(100, 17), kBackground);
}

TEST(BreathingBar, TheBackgroundIsDrawnOncePerSizeAndTheContentAgainOnlyWhenItChanges) {
  BandBar bar;
  bar.resize(300, 40);
  QImage shown = painted(bar, QTransform());
  const int oneBackground = bar.backgroundsPainted;
  ASSERT_GT(oneBackground, 0);
  shown = painted(bar, QTransform());
  EXPECT_EQ(bar.backgroundsPainted, oneBackground);
  EXPECT_EQ(bar.contentPicturesDrawn(), 1);
  EXPECT_EQ(shown.pixelColor(280, 5), QColor(Qt::green));

  bar.showBand(QColor(Qt::yellow));
  shown = painted(bar, QTransform());
  EXPECT_EQ(bar.backgroundsPainted, oneBackground);
  EXPECT_EQ(bar.contentPicturesDrawn(), 2);
  EXPECT_EQ(shown.pixelColor(280, 5), QColor(Qt::yellow));
  EXPECT_EQ(shown.pixelColor(20, 5), kBackground);

  // A new glow keeps the background drawn for this size.
  bar.glowIn(QColor(Qt::red));
  shown = painted(bar, QTransform());
  EXPECT_EQ(bar.backgroundsPainted, oneBackground);

  bar.resize(200, 40);
  shown = painted(bar, QTransform());
  EXPECT_GT(bar.backgroundsPainted, oneBackground);
  EXPECT_EQ(shown.pixelColor(180, 5), QColor(Qt::yellow));
}

// Frames come while a glowing bar can be seen and its motion is not reduced; hidden, with less
// motion asked for or without a glow, none come, and the phase shows as a level that stands.
TEST(BreathingBar, FramesComeOnlyWhileTheGlowingBarCanBeSeenAndMoves) {
  MotionAllowed motion;
  QWidget window;
  window.resize(400, 120);
  auto* bar = new BandBar(&window);
  bar->setGeometry(40, 40, 300, 40);
  bar->glowIn(QColor(Qt::red));
  bar->setPulseActive(true);
  window.show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return window.windowHandle()->isExposed(); }));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return bar->isPulseAnimating(); }));
  const double first = bar->pulseLevel();
  EXPECT_TRUE(test::processQtEventsUntil([&] { return bar->pulseLevel() != first; })) << "the level moves";

  bar->hide();
  EXPECT_FALSE(bar->isPulseAnimating());
  bar->show();
  EXPECT_TRUE(test::processQtEventsUntil([&] { return bar->isPulseAnimating(); }));

  AmbientMotion& ambient = AmbientMotion::instance();
  ambient.setDesktopReducesMotion(true);
  EXPECT_FALSE(bar->isPulseAnimating());
  EXPECT_DOUBLE_EQ(bar->pulseLevel(), 1);
  bar->setPulseActive(false);
  EXPECT_FALSE(bar->isPulseAnimating());
  EXPECT_DOUBLE_EQ(bar->pulseLevel(), 0);
  bar->setPulseActive(true);
  ambient.setDesktopReducesMotion(false);
  EXPECT_TRUE(test::processQtEventsUntil([&] { return bar->isPulseAnimating(); }));

  bar->glowIn(std::nullopt);
  EXPECT_FALSE(bar->pulses());
  EXPECT_FALSE(bar->isPulseAnimating());
  EXPECT_DOUBLE_EQ(bar->pulseLevel(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
