#include "ui/kit/BlockButton.hpp"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/FocusRing.hpp"
#include "ui/kit/RoundedSurface.hpp"

namespace lanternmoss {

BlockButton::BlockButton(std::optional<Surface> surface, QWidget* parent)
    : QAbstractButton(parent), surface_(std::move(surface)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  if (surface_) FocusRing::setShape(*this, surface_->cornerRadius);
  // A button's own policy fixes its height at the hint; a block of wrapping text needs the
  // height its width asks for.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BlockButton::setSurface(std::optional<Surface> surface) {
  surface_ = std::move(surface);
  if (surface_) FocusRing::setShape(*this, surface_->cornerRadius);
  update();
}

QSize BlockButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }
QSize BlockButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }
bool BlockButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int BlockButton::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

void BlockButton::childEvent(QChildEvent* event) {
  QAbstractButton::childEvent(event);
  // The block is the label: clicks on its parts are clicks on the button.
  if (event->added() && event->child()->isWidgetType())
    static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BlockButton::paintEvent(QPaintEvent*) {
  if (!surface_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!surface_->edge || surface_->edgeWidth <= 1) {
    paintRoundedSurface(painter, QRectF(rect()), surface_->cornerRadius, surface_->fill, surface_->edge);
    return;
  }
  paintRoundedSurface(painter, QRectF(rect()), surface_->cornerRadius, surface_->fill);
  const double inset = surface_->edgeWidth / 2;
  QPainterPath edge;
  edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), surface_->cornerRadius - inset,
                      surface_->cornerRadius - inset);
  painter.setPen(QPen(*surface_->edge, surface_->edgeWidth));
  painter.drawPath(edge);
}

}  // namespace lanternmoss
