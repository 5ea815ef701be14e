#include "ui/kit/ActivityIndicator.hpp"

#include <QPainter>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "ui/kit/Palette.hpp"
#include "ui/kit/SpringAnimation.hpp"

namespace lanternmoss {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
  setFixedSize(kRegularSize, kRegularSize);
  setAccessibleName("Progress");
  timer_ = new QTimer(this);
  timer_->setInterval(1000 / kSpokes);
  connect(timer_, &QTimer::timeout, this, [this] {
    leadingSpoke_ = (leadingSpoke_ + 1) % kSpokes;
    update();
  });
}

bool ActivityIndicator::isSpinning() const { return timer_->isActive(); }

void ActivityIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only a visible wheel turns, so a hidden launch view costs nothing.
  if (!SpringAnimation::isMotionReduced()) timer_->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  const double outer = width() / 2.0 - 1.5;
  const double inner = outer * 0.5;
  const QColor colour = Palette::color(NamedColor::secondary);
  for (int spoke = 0; spoke < kSpokes; ++spoke) {
    // The leading spoke is the darkest; the ones behind it fade.
    const int behind = (leadingSpoke_ - spoke + kSpokes) % kSpokes;
    QColor drawn = colour;
    drawn.setAlphaF(colour.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1)));
    QPen pen(drawn, 2.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const double angle = 2 * std::numbers::pi * spoke / kSpokes - std::numbers::pi / 2;
    const QPointF direction(std::cos(angle), std::sin(angle));
    painter.drawLine(centre + direction * inner, centre + direction * outer);
  }
}

}  // namespace lanternmoss
