#include "ui/kit/BorderedButton.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Symbols.hpp"

namespace lanternmoss {

namespace {

int naturalHeight(BorderedButton::ControlSize size) { return size == BorderedButton::ControlSize::large ? 34 : 22; }
int horizontalPadding(BorderedButton::ControlSize size) { return size == BorderedButton::ControlSize::large ? 14 : 9; }

}  // namespace

BorderedButton::BorderedButton(const QString& title, Look look, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()) {
  setText(title);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setLook(std::move(look));
}

void BorderedButton::setLook(Look look) {
  if (look.symbolName) Symbols::resourcePath(*look.symbolName);
  look_ = std::move(look);
  FocusRing::setShape(*this, look_.cornerRadius);
  setFont(look_.font);
  updateGeometry();
  update();
}

QColor BorderedButton::labelColor() const {
  if (look_.prominent) return Palette::color(NamedColor::white, appearance_);
  if (look_.destructive) return Palette::color(NamedColor::red, appearance_);
  return Palette::color(look_.tint.value_or(NamedColor::primary), appearance_);
}

QColor BorderedButton::fillColor() const {
  if (look_.prominent)
    return Palette::fill(look_.destructive ? NamedColor::red : look_.tint.value_or(NamedColor::accent), appearance_);
  const bool dark = appearance_ == Appearance::dark;
  if (look_.tint) return Palette::color(*look_.tint, appearance_, dark ? 0.22 : 0.14);
  return dark ? Palette::color(NamedColor::white, appearance_, 0.10)
              : Palette::color(NamedColor::black, appearance_, 0.06);
}

QColor BorderedButton::borderColor() const {
  // A tinted button's edge is its tint, which already stands 4.5:1 from the surfaces it is on;
  // so is a filled one's in the dark appearance, where the fill under its white title is too
  // deep to stand 3:1 from the window by itself.
  if (look_.prominent)
    return Palette::color(look_.destructive ? NamedColor::red : look_.tint.value_or(NamedColor::accent), appearance_);
  if (look_.destructive) return Palette::color(NamedColor::red, appearance_);
  if (look_.tint) return Palette::color(*look_.tint, appearance_);
  return Palette::control(ControlPart::buttonBorder, appearance_);
}

QSize BorderedButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const double symbol = look_.symbolName ? metrics.ascent() + 2 : 0;
  const int width = static_cast<int>(std::ceil(2 * horizontalPadding(look_.controlSize) +
                                               metrics.horizontalAdvance(text()) + (symbol > 0 ? symbol + 6 : 0)));
  const int height = look_.verticalPadding ? 2 * *look_.verticalPadding + metrics.height()
                                           : std::max(naturalHeight(look_.controlSize), metrics.height() + 6);
  return {width, height};
}

QSize BorderedButton::minimumSizeHint() const { return {sizeHint().height(), sizeHint().height()}; }

void BorderedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (!isEnabled()) painter.setOpacity(0.46);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = std::min(look_.cornerRadius, bounds.height() / 2);
  QPainterPath shape;
  shape.addRoundedRect(bounds, radius, radius);
  QColor fill = fillColor();
  if (isDown()) fill = fill.darker(115);
  painter.fillPath(shape, fill);
  if (!look_.prominent || appearance_ == Appearance::dark) {
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(shape);
  }
  const QFontMetricsF metrics(font());
  const double textWidth = metrics.horizontalAdvance(text());
  const double symbol = look_.symbolName ? metrics.ascent() + 2 : 0;
  const double content = textWidth + (symbol > 0 ? symbol + 6 : 0);
  double x = std::max(4.0, (width() - content) / 2);
  const QColor label = labelColor();
  if (look_.symbolName) {
    Symbols::paint(painter, QRectF(x, (height() - symbol) / 2, symbol, symbol), *look_.symbolName, label);
    x += symbol + 6;
  }
  painter.setPen(label);
  painter.setFont(font());
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, width() - x - 4);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace lanternmoss
