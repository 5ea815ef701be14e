#include "ui/screens/home/HomePanel.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

QVBoxLayout* homeColumn(QWidget* owner, int spacing) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

HomePanel::HomePanel(double cornerRadius, QWidget* parent) : QWidget(parent), radius_(cornerRadius) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void HomePanel::setTint(QColor cover, QColor stroke) {
  if (cover == cover_ && stroke == stroke_) return;
  cover_ = cover;
  stroke_ = stroke;
  update();
}

void HomePanel::setOutline() { setTint(Qt::transparent, outlineColor()); }

QColor HomePanel::outlineColor() {
  const Appearance appearance = Palette::appearance();
  return appearance == Appearance::dark ? Palette::color(NamedColor::white, appearance, 0.04)
                                        : Palette::color(NamedColor::black, appearance, 0.05);
}

void HomePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Palette::appearance();
  const QColor base = appearance == Appearance::dark ? Palette::color(NamedColor::white, appearance, 0.04)
                                                     : Palette::color(NamedColor::controlBackground, appearance);
  const QRectF bounds(rect());
  paintRoundedSurface(painter, bounds, radius_, base);
  paintRoundedSurface(painter, bounds, radius_, cover_, stroke_);
}

}  // namespace lanternmoss
