#include "ui/kit/CapsuleLabel.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Palette.hpp"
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
  accessibility::setName(*this, look_.text);
  updateGeometry();
  adjustSize();
  update();
}

namespace {

double symbolSide(const CapsuleLabel::Look& look) { return look.symbolName ? QFontMetricsF(look.font).ascent() : 0; }

}  // namespace

QSize CapsuleLabel::sizeFor(const Look& look) {
  const QFontMetrics metrics(look.font);
  const double symbol = symbolSide(look);
  const double width =
      2 * look.horizontalPadding + metrics.horizontalAdvance(look.text) + (look.symbolName ? symbol + look.spacing : 0);
  return {static_cast<int>(std::ceil(width)), 2 * look.verticalPadding + metrics.height()};
}

QSize CapsuleLabel::sizeHint() const { return sizeFor(look_); }

void CapsuleLabel::paint(QPainter& painter, const QRectF& area, const Look& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = area.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  painter.fillPath(capsule, look.fill);
  if (look.stroke) {
    painter.setPen(QPen(*look.stroke, 1));
    painter.drawPath(capsule);
  }
  double x = area.left() + look.horizontalPadding;
  if (look.symbolName) {
    const double side = symbolSide(look);
    Symbols::paint(painter, QRectF(x, area.top() + (area.height() - side) / 2, side, side), *look.symbolName,
                   look.foreground);
    x += side + look.spacing;
  }
  // A tinted capsule often stands on a card of its own hue (a record, a rule's row).
  painter.setPen(Palette::textOn(look.foreground, look.fill, Palette::appearance(), 0.35));
  painter.setFont(look.font);
  painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter, look.text);
  painter.restore();
}

void CapsuleLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), look_);
}

}  // namespace lanternmoss
