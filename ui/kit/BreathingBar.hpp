#pragma once

// A long rounded bar that glows and breathes in a colour while something needs the user's eye.
// What it shows is its subclass's: a background, drawn once per size, and content over it, drawn
// again when the subclass says it changed; the bar keeps both as pictures and draws its frames.
//
// The breathing is drawn in steps (PulseGlow::kSteps from rest to peak): a frame comes on the
// ambient frames' first beat after the step changes, about nine a second, and draws the glow kept
// for that step with the bar over it. At each level the bar is a fiftieth taller at the peak,
// about its middle row, and its glowing edge goes from 0.22 to 0.72 opaque; the glow beneath it,
// cast by the bar's shape with that edge, goes from 0.10 to 0.34 opaque and from 8 to 18 points
// of shadow radius. The subclass gives only the colour and the shape.
// It breathes only while it can be seen (AmbientMotion).
//
// The glow lies beneath the bar, in its parent: the parent paints it (paintGlow) beneath its
// children, and each frame is the parent's area to draw again (drawFramesWith).

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "ui/kit/PulseGlow.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/presenters/PulseMotion.hpp"

namespace lanternmoss {

class BreathingBar : public QWidget, public PaintsInFrames {
  Q_OBJECT

 public:
  BreathingBar(double cornerRadius, QWidget* parent = nullptr);

  // The pulse's phase: breathing, or settling to rest.
  void setPulseActive(bool active);
  bool pulses() const { return glowing_; }
  // 0 (the pulse's rest) to 1 (its peak), as drawn.
  double pulseLevel() const { return level_; }
  // Whether frames of the pulse are coming.
  bool isPulseAnimating() const;
  // The glow beneath the bar, in its parent's coordinates: the parent paints it beneath its
  // children.
  void paintGlow(QPainter& painter);
  // Takes the pixel ratio afresh; Qt's paint of the parent or the bar calls it, and frames
  // between two such paints use the ratio they found.
  void followPixelRatio() { pixelRatio_ = devicePixelRatioF(); }
  // What the bar and its glow cover, in the parent's coordinates.
  QRect glowArea() const;
  // How a frame of the pulse is drawn: the area of the parent to draw again (by default, an
  // update of the parent's area).
  void drawFramesWith(std::function<void(const QRect& area)> draw) { drawFrame_ = std::move(draw); }
  // The bar as it paints itself, with the painter at its origin.
  bool paintInFrame(QPainter& painter) override;
  const PulseGlow& glow() const { return glowPictures_; }
  // How many times the bar's content has been drawn into its picture.
  int contentPicturesDrawn() const { return contentPicturesDrawn_; }

  // The glowing edge's opacity at a level of the pulse.
  static double edgeOpacity(double level) { return 0.22 + 0.50 * level; }

 protected:
  // A new glow in a colour, which is also the bar's glowing edge's, or none (no pulse).
  void setGlow(std::optional<QColor> color);
  // What the content shows changed.
  void contentChanged();
  // The background, with the painter at the bar's origin and antialiased.
  virtual void paintBackground(QPainter& painter) const = 0;
  // The content over the background.
  virtual void paintContent(QPainter& painter) const = 0;
  // What casts the glow, beneath the glowing edge: the bar's shape filling `bar`, with the
  // painter antialiased. It may paint differently only after a new setGlow.
  virtual void paintGlowCaster(QPainter& painter, const QRectF& bar) const = 0;

  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static double now();
  PulseGlow::Look glowLook(const QColor& color) const;
  // Starts, keeps or stops the pulse's motion for the glow and the phase as they now are.
  void moveLevel();
  // Draws the step of this moment and waits for the next one, while the pulse can be seen.
  void nextFrame();
  void setLevel(double level);
  // Whether a picture drawn before still matches the bar's size and pixel ratio.
  bool fits(const QImage& picture) const;
  QImage emptyPicture() const;
  const QImage& contentPicture();
  const QImage& glowEdgePicture();
  // Whether the painter lays a picture at the bar's origin pixel for pixel.
  bool onWholePixels(const QPainter& painter) const;
  // The longest run of wholly clear pixels in a row of a picture, [from, to).
  struct ClearRun {
    int from = 0;
    int to = 0;
  };
  static std::vector<ClearRun> clearRuns(const QImage& picture);
  void stretch(const QImage& picture, const std::vector<ClearRun>& clear, QImage& stretched) const;
  void paintBreathing(QPainter& painter);
  // Asked of Qt, the ratio is a walk up to the window and its screen, many times a frame.
  qreal pixelRatio() const { return pixelRatio_ > 0 ? pixelRatio_ : devicePixelRatioF(); }

  double cornerRadius_;
  qreal pixelRatio_ = 0;
  bool glowing_ = false;
  QColor edgeColor_;
  bool pulseActive_ = false;
  double level_ = 0;
  PulseMotion motion_;
  PulseGlow glowPictures_;
  QImage background_;
  QImage content_;
  int contentPicturesDrawn_ = 0;
  QImage glowEdge_;
  QColor glowEdgeColor_;
  // The content and edge pictures stretched for the level and the pictures' keys they were made
  // from.
  QImage stretchedContent_;
  QImage stretchedEdge_;
  std::tuple<double, qint64, qint64> stretchedFrom_{-1, 0, 0};
  // Each row's longest clear run in the content and edge pictures stretched last.
  std::vector<ClearRun> contentClear_;
  std::vector<ClearRun> edgeClear_;
  std::function<void(const QRect& area)> drawFrame_;
};

}  // namespace lanternmoss
