#include "ui/kit/BrandIconView.hpp"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "ui/kit/Accessibility.hpp"

namespace lanternmoss {

namespace {

const QString kIcon = QStringLiteral(":/brand/BrandIcon.svg");

}  // namespace

void renderSvgFitted(QPainter& painter, const QString& resource, const QRectF& bounds) {
  QSvgRenderer renderer(resource);
  QSizeF drawn = renderer.defaultSize();
  drawn.scale(bounds.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer.render(&painter, QRectF(bounds.center().x() - drawn.width() / 2, bounds.center().y() - drawn.height() / 2,
                                   drawn.width(), drawn.height()));
}

BrandIconView::BrandIconView(double size, QWidget* parent) : QWidget(parent) {
  const int side = static_cast<int>(std::lround(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
  accessibility::setDecorative(*this);
}

QIcon BrandIconView::applicationIcon() {
  // Drawn once per process (seven sizes of the artwork): the application and its main window
  // both carry it at launch. Never freed, as the application's own icon lives as long.
  static const QIcon* const drawn = new QIcon(drawApplicationIcon());
  return *drawn;
}

QIcon BrandIconView::drawApplicationIcon() {
  QIcon icon;
  for (int side : {16, 22, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderSvgFitted(painter, kIcon, QRectF(0, 0, side, side));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void BrandIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  renderSvgFitted(painter, kIcon, QRectF(rect()));
}

}  // namespace lanternmoss
