#include "ui/kit/BrandWordmarkView.hpp"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/BrandIconView.hpp"

namespace lanternmoss {

namespace {
const QString kLogo = QStringLiteral(":/brand/BrandLogo.svg");
}

BrandWordmarkView::BrandWordmarkView(double height, QWidget* parent) : QWidget(parent) {
  setFixedSize(static_cast<int>(std::lround(height * aspectRatio())), static_cast<int>(std::lround(height)));
  setAttribute(Qt::WA_TranslucentBackground);
  accessibility::setRole(*this, QAccessible::Graphic);
  setAccessibleName(QStringLiteral("Lanternmoss"));
}

double BrandWordmarkView::aspectRatio() {
  const QSizeF size = QSvgRenderer(kLogo).defaultSize();
  return size.height() > 0 ? size.width() / size.height() : 1.0;
}

void BrandWordmarkView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  renderSvgFitted(painter, kLogo, QRectF(rect()));
}

}  // namespace lanternmoss
