#include "ui/kit/SymbolTile.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/Symbols.hpp"

namespace lanternmoss {

SymbolTile::SymbolTile(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  Symbols::resourcePath(look_.symbolName);
  const int side = static_cast<int>(std::lround(look_.side));
  setFixedSize(side, side);
}

void SymbolTile::paint(QPainter& painter, const QRectF& bounds, const Look& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(bounds, look.cornerRadius, look.cornerRadius);
  painter.fillPath(shape, look.fill);
  const double s = look.symbolSize;
  Symbols::paint(painter, QRectF(bounds.center().x() - s / 2, bounds.center().y() - s / 2, s, s), look.symbolName,
                 look.symbolColor);
  painter.restore();
}

void SymbolTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), look_);
}

}  // namespace lanternmoss
