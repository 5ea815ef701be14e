#include "ui/kit/CardShadow.hpp"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/PaintThreads.hpp"

namespace lanternmoss {

QImage qtDropShadowPicture(const QPixmap& source, QPointF at, const QColor& color, qreal blurRadius, QPointF offset,
                           const QRectF& area, qreal ratio) {
  QGraphicsScene scene;
  QGraphicsPixmapItem* item = scene.addPixmap(source);
  item->setPos(at);
  auto* shadow = new QGraphicsDropShadowEffect;
  shadow->setColor(color);
  shadow->setBlurRadius(blurRadius);
  shadow->setOffset(offset);
  item->setGraphicsEffect(shadow);  // the item owns it
  QImage picture((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
  return picture;
}

namespace {

// How far Qt's drop shadow of that blur and offset reaches beyond what casts it, on each side.
QMargins shadowReach(qreal blurRadius, QPointF offset) {
  QGraphicsDropShadowEffect probe;
  probe.setBlurRadius(blurRadius);
  probe.setOffset(offset);
  const QRect reference(0, 0, 100, 100);
  const QRect reached = probe.boundingRectFor(QRectF(reference)).toAlignedRect();
  return {reference.left() - reached.left(), reference.top() - reached.top(), reached.right() - reference.right(),
          reached.bottom() - reference.bottom()};
}

}  // namespace

CardShadow::CardShadow(SurfacePainter surface, QWidget* card)
    : QWidget(card->parentWidget()),
      surface_(std::move(surface)),
      card_(card),
      reach_(shadowReach(blurRadius_, offset_)) {
  setObjectName("cardShadow");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  accessibility::setDecorative(*this);
  card->installEventFilter(this);
  follow();
}

CardShadow::~CardShadow() {
  if (card_) card_->removeEventFilter(this);
}

void CardShadow::setLook(const QColor& color, qreal blurRadius, QPointF offset) {
  if (color == color_ && blurRadius == blurRadius_ && offset == offset_) return;
  const bool reachChanged = blurRadius != blurRadius_ || offset != offset_;
  color_ = color;
  blurRadius_ = blurRadius;
  offset_ = offset;
  if (reachChanged) {
    reach_ = shadowReach(blurRadius_, offset_);
    follow();
  }
  invalidateSurface();
}

void CardShadow::invalidateSurface() {
  stale_ = true;
  update();
}

QRect CardShadow::area() const { return card_ ? card_->rect().marginsAdded(reach_) : QRect(); }

void CardShadow::follow() {
  if (!card_) return;
  // A card moved to another parent takes its shadow along; without one it has none.
  if (parentWidget() != card_->parentWidget()) setParent(card_->parentWidget());
  if (!parentWidget()) return;
  setGeometry(area().translated(card_->pos()));
  // Shown and hidden as the card: with its parent, unless the card was shown or hidden itself.
  if (card_->testAttribute(Qt::WA_WState_ExplicitShowHide))
    setVisible(!card_->isHidden());
  else if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
    setVisible(true);
  stackUnder(card_);
}

bool CardShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      // A card hidden or shown while nothing of it shows yet gets no Hide or Show, only these:
      // without them its shadow would stay where the card was made, shown over its neighbours.
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
      case QEvent::ParentChange:
      case QEvent::ZOrderChange:
        follow();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CardShadow::paintEvent(QPaintEvent* event) {
  if (!card_ || card_->rect().isEmpty()) return;
  const qreal ratio = devicePixelRatioF();
  const QRect reach = area();
  if (stale_ || card_->size() != pictureFor_ || ratio != pictureRatio_) {
    // The surface alone, given Qt's own drop shadow with the same colour, blur and offset on a
    // scene of its own: what Qt's effect would draw for a card without children.
    QPixmap surface((QSizeF(card_->size()) * ratio).toSize());
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::transparent);
    {
      QPainter surfacePainter(&surface);
      surface_(surfacePainter);
    }
    picture_ = qtDropShadowPicture(surface, QPointF(0, 0), color_, blurRadius_, offset_, QRectF(reach), ratio);
    pictureFor_ = card_->size();
    pictureRatio_ = ratio;
    stale_ = false;
    ++pictureDraws_;
  }
  QPainter painter(this);
  paintInPoolFreeBands(painter, event->region(), [&] { painter.drawImage(QPointF(0, 0), picture_); });
  paintedOn_ = deviceOf(painter);
  paintedArea_ = event->region().translated(reach.topLeft());
}

const QPaintDevice* CardShadow::deviceOf(const QPainter& painter) {
  return painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
}

bool CardShadow::drewSurface(const QPainter& cardPainter, const QRegion& area) const {
  const QPaintDevice* device = deviceOf(cardPainter);
  return device != nullptr && device == paintedOn_ && (area - paintedArea_).isEmpty();
}

void CardShadow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // What it drew is no longer beneath the card.
  paintedOn_ = nullptr;
  paintedArea_ = QRegion();
}

}  // namespace lanternmoss
