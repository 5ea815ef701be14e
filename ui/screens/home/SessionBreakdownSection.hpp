#pragma once

// The "Session Breakdown" block at the foot of the live hero: its title, a bar that splits the
// tracked time among the states that have some (each keeps at least a sliver, each names
// itself where its name fits), and one tile per such state with its share of the whole session
// and its time. The bar glows and breathes in the presentation's colour while the session runs
// into something that needs the user's eye. A tile's click asks for that state's sources.
//
// The breathing is drawn in steps (PulseGlow::kSteps from rest to peak): a frame comes on the
// ambient frames' first beat after the step changes, about nine a second, and draws the glow kept
// for that step with the bar over it.
// It breathes only while it can be seen (AmbientMotion).

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "ui/kit/Palette.hpp"
#include "ui/kit/PulseGlow.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/presenters/PulseMotion.hpp"
#include "ui/presenters/SessionBreakdownMetric.hpp"

class QLabel;

namespace lanternmoss {

class SessionBreakdownBar : public QWidget, public PaintsInFrames {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;
  static constexpr int kInset = 4;
  static constexpr int kSpacing = 4;
  static constexpr double kCornerRadius = 16;
  static constexpr double kSegmentCornerRadius = 12;
  static constexpr const char* kWaitingText = "Waiting for tracked time";

  explicit SessionBreakdownBar(QWidget* parent = nullptr);

  // The visible metrics; `glow` pulses the bar in that colour (none: no pulse).
  void setContent(std::vector<SessionBreakdownMetric> visible, std::optional<PresentedColor> glow);
  // The hero's pulse phase.
  void setPulseActive(bool active);

  // Each visible metric's segment, left to right.
  std::vector<QRectF> segmentRects() const;
  // Whether the metric's name is written on its segment.
  bool showsLabel(std::size_t index) const;
  bool pulses() const { return glow_.has_value(); }
  // 0 (the pulse's rest) to 1 (its peak), as drawn.
  double pulseLevel() const { return level_; }
  // Whether frames of the pulse are coming.
  bool isPulseAnimating() const;
  // The glow beneath the bar, in its parent's coordinates: the section paints it beneath its
  // children.
  void paintGlow(QPainter& painter);
  // Takes the pixel ratio afresh; Qt's paint of the section or the bar calls it, and frames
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static double now();
  // Starts, keeps or stops the pulse's motion for the glow and the phase as they now are.
  void moveLevel();
  // Draws the step of this moment and waits for the next one, while the pulse can be seen.
  void nextFrame();
  void setLevel(double level);
  void setGlowLook();
  // Whether a picture drawn before still matches the bar's size and pixel ratio.
  bool fits(const QImage& picture) const;
  QImage emptyPicture() const;
  const QImage& contentPicture();
  void paintPanel(QPainter& painter) const;
  void paintContent(QPainter& painter) const;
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

  Appearance appearance_;
  qreal pixelRatio_ = 0;
  std::vector<SessionBreakdownMetric> visible_;
  std::optional<PresentedColor> glow_;
  bool pulseActive_ = false;
  double level_ = 0;
  PulseMotion motion_;
  PulseGlow glowPictures_;
  bool presented_ = false;
  QImage panel_;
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

class SessionBreakdownTile : public QAbstractButton, public PaintsInFrames {
  Q_OBJECT

 public:
  static constexpr int kPadding = 12;

  SessionBreakdownTile(const SessionBreakdownMetric& metric, QWidget* parent = nullptr);

  // Whether a text it shows changed.
  bool setMetric(const SessionBreakdownMetric& metric);
  const SessionBreakdownMetric& metric() const { return metric_; }
  QLabel& label() const { return *label_; }
  QLabel& share() const { return *share_; }
  QLabel& duration() const { return *duration_; }
  bool paintInFrame(QPainter& painter) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  SessionBreakdownMetric metric_;
  QWidget* dot_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* share_ = nullptr;
  QLabel* duration_ = nullptr;
};

class SessionBreakdownSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileSpacing = 10;

  explicit SessionBreakdownSection(QWidget* parent = nullptr);

  void setContent(const std::vector<SessionBreakdownMetric>& visible, std::optional<PresentedColor> glow);
  void setPulseActive(bool active) { bar_->setPulseActive(active); }

  SessionBreakdownBar& bar() const { return *bar_; }
  const std::vector<SessionBreakdownTile*>& tiles() const { return tiles_; }
  // The pulse's frames, drawn over a copy of what lies beneath the glow.
  const QuickFrames& pulseFrames() const { return pulseFrames_; }
  // How many tiles a row holds at the section's width.
  int tileColumns() const;

 Q_SIGNALS:
  void metricSelected(const lanternmoss::SessionBreakdownMetric& metric);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool paintPulseFrame(QPainter& painter, const QRect& area);

  SessionBreakdownBar* bar_ = nullptr;
  QWidget* tileArea_ = nullptr;
  std::vector<SessionBreakdownTile*> tiles_;
  QuickFrames pulseFrames_{*this,
                           [this](QPainter& painter, const QRect& area) { return paintPulseFrame(painter, area); }};
};

}  // namespace lanternmoss
