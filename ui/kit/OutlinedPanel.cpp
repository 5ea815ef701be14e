#include "ui/kit/OutlinedPanel.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

OutlinedPanel::OutlinedPanel(double cornerRadius, QWidget* parent) : QWidget(parent), cornerRadius_(cornerRadius) {}

void OutlinedPanel::setField(QWidget* field) {
  if (field_) field_->removeEventFilter(this);
  field_ = field;
  if (field_) field_->installEventFilter(this);
  update();
}

QColor OutlinedPanel::edgeColor() const {
  if (!field_) return Palette::color(NamedColor::primary, 0.08);
  return field_->hasFocus() ? Palette::color(NamedColor::accent)
                            : Palette::control(ControlPart::fieldBorder, Palette::appearance());
}

bool OutlinedPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QWidget::eventFilter(watched, event);
}

void OutlinedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool focused = field_ && field_->hasFocus();
  if (!focused) {
    paintRoundedSurface(painter, QRectF(rect()), cornerRadius_, Palette::color(NamedColor::primary, 0.04), edgeColor());
    return;
  }
  paintRoundedSurface(painter, QRectF(rect()), cornerRadius_, Palette::color(NamedColor::primary, 0.04));
  QPainterPath edge;
  edge.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius_ - 1, cornerRadius_ - 1);
  painter.setPen(QPen(edgeColor(), 2));
  painter.drawPath(edge);
}

}  // namespace lanternmoss
