#include "ui/kit/SymbolBadge.hpp"

#include <QPainter>
#include <cmath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Symbols.hpp"

namespace lanternmoss {

SymbolBadge::SymbolBadge(std::string symbolName, QColor symbolColor, QColor circleColor, double diameter,
                         double symbolSize, QWidget* parent)
    : QWidget(parent),
      symbolName_(std::move(symbolName)),
      symbolColor_(symbolColor),
      circleColor_(circleColor),
      symbolSize_(symbolSize) {
  // Resolved now, so a wrong name fails where the badge is made.
  Symbols::resourcePath(symbolName_);
  // A symbol beside its words says nothing more; one that stands for something is named.
  accessibility::setDecorative(*this);
  accessibility::setRole(*this, QAccessible::Graphic);
  const int side = static_cast<int>(std::ceil(diameter));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolBadge::setSymbol(std::string symbolName, QColor symbolColor, QColor circleColor) {
  Symbols::resourcePath(symbolName);
  symbolName_ = std::move(symbolName);
  symbolColor_ = symbolColor;
  circleColor_ = circleColor;
  update();
}

void SymbolBadge::paint(QPainter& painter, const QRectF& bounds, const std::string& symbolName,
                        const QColor& symbolColor, const QColor& circleColor, double symbolSize) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(circleColor);
  painter.drawEllipse(bounds);
  const QRectF symbolBox(bounds.center().x() - symbolSize / 2, bounds.center().y() - symbolSize / 2, symbolSize,
                         symbolSize);
  Symbols::paint(painter, symbolBox, symbolName, symbolColor);
  painter.restore();
}

void SymbolBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), symbolName_, symbolColor_, circleColor_, symbolSize_);
}

}  // namespace lanternmoss
