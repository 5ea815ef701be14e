#pragma once

// The glow a long rounded bar casts at each level of a pulse: Qt's own drop shadow of the bar's
// shape, in the glow's colour, its opacity and blur moving with the level. Each level's glow is
// drawn once and kept, from a short copy of the bar: along a long bar's middle every column of
// its shape is the same, so the long bar's glow is the short one's two ends with its middle
// column repeated between them. A frame of the pulse then costs a few copies, not a blur.

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QRectF>
#include <functional>
#include <map>
#include <tuple>

class QPainter;

namespace lanternmoss {

class PulseGlow {
 public:
  // Levels from 0 (the pulse at rest) to 1 (its peak) are drawn at this many steps.
  static constexpr int kSteps = 16;

  struct Look {
    QColor color;  // the glow's colour at full opacity
    double restOpacity = 0;
    double peakOpacity = 0;
    // Qt's blur radius at rest and at the peak.
    double restBlur = 0;
    double peakBlur = 0;
    // How far in from each end the bar's shape still changes from column to column (its
    // rounded corners).
    double endWidth = 0;
    // Paints the bar's shape, what casts the glow, filling the rectangle, at a level.
    std::function<void(QPainter& painter, const QRectF& bar, double level)> shape;
  };

  // The nearest level that is drawn.
  static double steppedLevel(double level);

  // A new look: every level is drawn again when next needed.
  void setLook(Look look);
  // Draws the glow of a bar that fills `bar` at `level` (to the nearest step), for a device of
  // that pixel ratio.
  void draw(QPainter& painter, const QRectF& bar, double level, qreal ratio);
  // Where the glow drawn at `level` is not wholly clear, in the painter's coordinates as for
  // draw(): beyond it a frame at that level leaves what lies beneath as it was. Draws the level's
  // picture if it is not drawn yet.
  QRectF litArea(const QRectF& bar, double level, qreal ratio);
  // How far beyond the bar the glow reaches at the most.
  double reach() const { return look_.peakBlur; }
  // How many levels have been drawn since the look was set.
  int picturesDrawn() const { return picturesDrawn_; }

 private:
  struct Picture {
    QImage image;
    // The picture's clear rows and columns at each edge, in its pixels.
    QMargins clear;
  };
  // How a bar is drawn: from a short copy `width` wide whose middle columns are stretched, or
  // whole.
  struct Copy {
    double ends = 0;
    double middle = 0;
    bool stretches = false;
    double width = 0;
  };
  Copy copyFor(const QRectF& bar, qreal ratio) const;
  // The glow of a bar `width` wide and `height` high at the step, `reach()` around it.
  const Picture& picture(int step, double width, double height, qreal ratio);
  // The glow's middle, the picture's column at `column` (in its pixels) across `middle`.
  void paintMiddle(QPainter& painter, const QImage& glow, double column, const QRectF& middle, qreal ratio);

  // How wide the strip of the middle column is, in pixels.
  static constexpr int kStripPixels = 128;

  Look look_;
  std::map<int, Picture> pictures_;
  double pictureWidth_ = 0;
  double pictureHeight_ = 0;
  qreal pictureRatio_ = 0;
  int picturesDrawn_ = 0;
  QImage strip_;
  // The picture, column and width the strip was made from.
  std::tuple<qint64, int, int> stripFrom_{0, -1, 0};
};

}  // namespace lanternmoss
