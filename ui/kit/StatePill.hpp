#pragma once

// The capsule that names a session state: its symbol and title in the state's tint on the
// tint at 0.16. A change of state, title, symbol or pause kind cross-fades the old look into
// the new one along a spring (response 0.28 s, damping 0.84); an equal one does not animate.

#include <QPointer>
#include <QWidget>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

class SpringAnimation;

class StatePill : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kResponse = 0.28;
  static constexpr double kDampingFraction = 0.84;
  static constexpr int kHorizontalPadding = 12;
  static constexpr int kVerticalPadding = 7;
  static constexpr int kSpacing = 6;

  explicit StatePill(QWidget* parent = nullptr);

  void setPresentation(const StatePillPresentation& presentation);
  const StatePillPresentation& presentation() const { return presentation_; }
  // Whether the last change is still being drawn.
  bool isAnimating() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Look {
    std::string title;
    std::string symbol;
    QColor tint;
  };
  Look lookOf(const StatePillPresentation& presentation) const;
  QSize sizeFor(const Look& look) const;
  void paintLook(QPainter& painter, const Look& look, double opacity) const;

  Appearance appearance_;
  StatePillPresentation presentation_;
  bool hasPresentation_ = false;
  Look shown_;
  Look previous_;
  double progress_ = 1;
  QPointer<SpringAnimation> animation_;
};

}  // namespace lanternmoss
