#pragma once

// A start, pause, resume or stop button in the one look of the session controls: the symbol
// (the SessionControlLabel, 20 points bold in a 30-point square, the play symbol one point to
// the right) on a rounded rectangle at least 52 by 44, coloured by its tone and prominence
// (SessionControlButtonStyle). Disabled it fades to 0.46 in its own colours; pressed it
// shrinks to 0.96 along a spring (response 0.22 s, damping 0.82).

#include <QAbstractButton>
#include <QPointer>
#include <string>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/SessionControlPresentation.hpp"

namespace lanternmoss {

class SpringAnimation;

struct SessionControlButtonStyle {
  double cornerRadius = 22;
  SessionControlTone tone = SessionControlTone::start;
  SessionControlProminence prominence = SessionControlProminence::prominent;

  // The button in `bounds`, with the symbol, enabled or not, at a scale about the centre.
  void paint(QPainter& painter, const QRectF& bounds, const std::string& systemImage, bool enabled, double scale,
             Appearance appearance) const;

  bool operator==(const SessionControlButtonStyle&) const = default;
};

class SessionControlButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QSize kMinimumSize{52, 44};
  static constexpr double kPressedScale = 0.96;

  explicit SessionControlButton(double cornerRadius, QWidget* parent = nullptr);

  // Symbol, style, help text, accessible name and enabled state.
  void setPresentation(const SessionControlButtonPresentation& presentation);
  const SessionControlButtonPresentation& presentation() const { return presentation_; }
  const SessionControlButtonStyle& style() const { return style_; }
  double scale() const { return scale_; }

  QSize sizeHint() const override { return kMinimumSize; }
  QSize minimumSizeHint() const override { return kMinimumSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void animateScale(double target);

  Appearance appearance_;
  SessionControlButtonPresentation presentation_;
  bool presented_ = false;
  SessionControlButtonStyle style_;
  double scale_ = 1;
  QPointer<SpringAnimation> animation_;
};

}  // namespace lanternmoss
