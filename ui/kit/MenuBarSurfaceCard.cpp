#include "ui/kit/MenuBarSurfaceCard.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/RoundedSurface.hpp"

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
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), 20,
                      dark ? Palette::color(NamedColor::controlBackground, appearance_, 0.74)
                           : Palette::color(NamedColor::white, appearance_, 0.88),
                      dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 15));
}

}  // namespace lanternmoss
