#pragma once

// The "Session Breakdown" block at the foot of the live hero: its title, a bar that splits the
// tracked time among the states that have some (each keeps at least a sliver, each names
// itself where its name fits), and one tile per such state with its share of the whole session
// and its time. The bar glows and breathes (BreathingBar) in the presentation's colour while the
// session runs into something that needs the user's eye; the section paints the glow beneath the
// bar and the tiles. A tile's click asks for that state's sources.

#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/kit/BreathingBar.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/presenters/SessionBreakdownMetric.hpp"

class QLabel;

namespace lanternmoss {

class SessionBreakdownBar : public BreathingBar {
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

  // Each visible metric's segment, left to right.
  std::vector<QRectF> segmentRects() const;
  // Whether the metric's name is written on its segment.
  bool showsLabel(std::size_t index) const;

 protected:
  // The panel, and the segments over it.
  void paintBackground(QPainter& painter) const override;
  void paintContent(QPainter& painter) const override;
  void paintGlowCaster(QPainter& painter, const QRectF& bar) const override;

 private:
  Appearance appearance_;
  std::vector<SessionBreakdownMetric> visible_;
  std::optional<PresentedColor> glow_;
  bool presented_ = false;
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
  // The figures of a second, under the glow last set.
  void setMetrics(const std::vector<SessionBreakdownMetric>& visible);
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
  std::optional<PresentedColor> glow_;
  QuickFrames pulseFrames_{*this,
                           [this](QPainter& painter, const QRect& area) { return paintPulseFrame(painter, area); }};
};

}  // namespace lanternmoss
