#include "ui/kit/OutlinedPanel.hpp"

#include <QPainter>

#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

OutlinedPanel::OutlinedPanel(double cornerRadius, QWidget* parent) : QWidget(parent), cornerRadius_(cornerRadius) {}

void OutlinedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintRoundedSurface(painter, QRectF(rect()), cornerRadius_, Palette::color(NamedColor::primary, 0.04),
                      Palette::color(NamedColor::primary, 0.08));
}

}  // namespace lanternmoss
