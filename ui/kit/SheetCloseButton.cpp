#include "ui/kit/SheetCloseButton.hpp"

#include <QPainter>

#include "ui/kit/FocusRing.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

SheetCloseButton::SheetCloseButton(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()) {
  setAccessibleName(accessibleName);
  setToolTip(accessibleName);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, FocusRing::kCapsule);
  setFixedSize(kSide, kSide);
}

void SheetCloseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor circle = Palette::color(NamedColor::primary, appearance_, 0.08);
  if (isDown()) circle = Palette::color(NamedColor::primary, appearance_, 0.16);
  SymbolBadge::paint(painter, QRectF(rect()), "xmark"_symbol, Palette::color(NamedColor::secondary, appearance_),
                     circle, kSymbolSize);
}

}  // namespace lanternmoss
