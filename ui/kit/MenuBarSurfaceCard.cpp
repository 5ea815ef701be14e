#include "ui/kit/MenuBarSurfaceCard.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lanternmoss {

MenuBarSurfaceCard::MenuBarSurfaceCard(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  content_ = new QVBoxLayout(this);
  content_->setContentsMargins(14, 14, 14, 14);
  content_->setSpacing(0);
}

void MenuBarSurfaceCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  painter.fillPath(shape, dark ? Palette::color(NamedColor::controlBackground, appearance_, 0.74)
                               : Palette::color(NamedColor::white, appearance_, 0.88));
  painter.setPen(QPen(dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 15), 1));
  painter.drawPath(shape);
}

}  // namespace lanternmoss
