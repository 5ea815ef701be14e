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
  const bool dark = appearance_ == Appearance::dark;
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
  painter.fillPath(capsule, isChecked() ? Palette::fill(NamedColor::accent, appearance_)
                                        : (dark ? QColor(255, 255, 255, 56) : QColor(0, 0, 0, 40)));
  painter.setPen(QPen(dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 20), 1));
  painter.drawPath(capsule);
  const double inset = 2;
  const double side = track.height() - 2 * inset;
  const double x = isChecked() ? track.right() - inset - side : track.left() + inset;
  const QRectF knob(x, track.top() + inset, side, side);
  painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(knob);
}

}  // namespace lanternmoss
