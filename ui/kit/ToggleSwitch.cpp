#include "ui/kit/ToggleSwitch.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/FocusRing.hpp"

namespace lanternmoss {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), appearance_(Palette::appearance()) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, FocusRing::kCapsule);
  setFixedSize(kWidth, kHeight);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.42);
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
  // Off, the track is its own edge. On, the deep fill that the knob stands out from is too dark
  // to stand out from a dark window, so the accent itself draws the edge.
  if (isChecked()) {
    painter.fillPath(capsule, Palette::fill(NamedColor::accent, appearance_));
    painter.setPen(QPen(Palette::color(NamedColor::accent, appearance_), 1));
    painter.drawPath(capsule);
  } else {
    painter.fillPath(capsule, Palette::control(ControlPart::switchTrackOff, appearance_));
  }
  const double inset = 2;
  const double side = track.height() - 2 * inset;
  const double x = isChecked() ? track.right() - inset - side : track.left() + inset;
  const QRectF knob(x, track.top() + inset, side, side);
  painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
  painter.setBrush(Palette::control(ControlPart::switchKnob, appearance_));
  painter.drawEllipse(knob);
}

}  // namespace lanternmoss
