#include "ui/kit/CapsuleLabel.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/Symbols.hpp"

namespace lanternmoss {

CapsuleLabel::CapsuleLabel(Look look, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setLook(std::move(look));
}

void CapsuleLabel::setLook(Look look) {
  if (look.symbolName) Symbols::resourcePath(*look.symbolName);
  look_ = std::move(look);
  setFont(look_.font);
  setAccessibleName(look_.text);
  updateGeometry();
  adjustSize();
  update();
}

double CapsuleLabel::symbolSide() const { return look_.symbolName ? QFontMetricsF(look_.font).ascent() : 0; }

QSize CapsuleLabel::sizeHint() const {
  const QFontMetrics metrics(look_.font);
  const double symbol = symbolSide();
  const double width = 2 * look_.horizontalPadding + metrics.horizontalAdvance(look_.text) +
                       (look_.symbolName ? symbol + look_.spacing : 0);
  return {static_cast<int>(std::ceil(width)), 2 * look_.verticalPadding + metrics.height()};
}

void CapsuleLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  painter.fillPath(capsule, look_.fill);
  if (look_.stroke) {
    painter.setPen(QPen(*look_.stroke, 1));
    painter.drawPath(capsule);
  }
  double x = look_.horizontalPadding;
  if (look_.symbolName) {
    const double side = symbolSide();
    Symbols::paint(painter, QRectF(x, (height() - side) / 2, side, side), *look_.symbolName, look_.foreground);
    x += side + look_.spacing;
  }
  painter.setPen(look_.foreground);
  painter.setFont(look_.font);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, look_.text);
}

}  // namespace lanternmoss
