#include "ui/kit/QuickFrames.hpp"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace lanternmoss {

namespace {

// The window's buffer when it is an image at a whole pixel ratio, which a copy can be cut from
// and laid back pixel for pixel.
QImage* bufferImage(const QWidget& window) {
  QBackingStore* store = window.backingStore();
  if (!store) return nullptr;
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const qreal ratio = image->devicePixelRatio();
  if (ratio != std::floor(ratio) || image->depth() != 32) return nullptr;
  return image;
}

QRect inPixels(const QRect& rect, int ratio) { return {rect.topLeft() * ratio, rect.size() * ratio}; }

// Qt paints nothing of a plain container but its children, and nothing of a widget but its
// paintEvent unless it fills a background, has an effect or a mask.
bool paintedByItsPaintEventAlone(const QWidget& widget) {
  return !widget.autoFillBackground() && !widget.testAttribute(Qt::WA_StyledBackground) && !widget.graphicsEffect() &&
         widget.mask().isEmpty();
}

void drawWidget(QPainter& painter, QWidget& widget, const QRect& area) {
  auto* own = dynamic_cast<PaintsInFrames*>(&widget);
  // A font is resolved for the device it paints on; the window's buffer must agree with the
  // widget on what a point is.
  const bool direct = paintedByItsPaintEventAlone(widget) &&
                      (own || widget.metaObject() == &QWidget::staticMetaObject) &&
                      painter.device()->logicalDpiX() == widget.logicalDpiX() &&
                      painter.device()->logicalDpiY() == widget.logicalDpiY();
  bool painted = direct;
  if (direct && own) {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    const QPalette& palette = widget.palette();
    painter.setPen(QPen(palette.brush(widget.foregroundRole()), 1));
    painter.setBackground(palette.brush(widget.backgroundRole()));
    painter.setFont(widget.font());
    painter.setLayoutDirection(widget.layoutDirection());
    painted = own->paintInFrame(painter);
    painter.restore();
  }
  if (!painted) {
    widget.render(&painter, area.topLeft(), QRegion(area), QWidget::DrawChildren);
    return;
  }
  QuickFrames::drawChildren(painter, widget, area);
}

// The frames that keep a copy now: a frame drawn over one's area makes its copy stale.
std::vector<QuickFrames*>& keeping() {
  static std::vector<QuickFrames*> frames;
  return frames;
}

QuickFrames::Sender& installedSender() {
  static QuickFrames::Sender instance;
  return instance;
}

}  // namespace

void QuickFrames::setSender(Sender sender) { installedSender() = std::move(sender); }

QuickFrames::~QuickFrames() { forget(); }

void QuickFrames::forget() {
  kept_ = QRegion();
  beneath_ = QImage();
  std::vector<QuickFrames*>& all = keeping();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void QuickFrames::staleOthersBeneath(const QWidget& window, const QRect& drawn) {
  std::vector<QuickFrames*> stale;
  for (QuickFrames* other : keeping()) {
    // What lies beneath an ancestor (or the owner itself) does not hold this owner's pixels.
    if (other == this || &other->owner_ == &owner_ || other->owner_.isAncestorOf(&owner_)) continue;
    if (other->owner_.window() != &window) continue;
    if (other->kept_.translated(other->keptAt_).intersects(drawn)) stale.push_back(other);
  }
  for (QuickFrames* other : stale) other->forget();
}

void QuickFrames::drawChildren(QPainter& painter, QWidget& parent, const QRect& area) {
  // In Qt's order: the first child first, each over those before it.
  for (QObject* object : parent.children()) {
    if (!object->isWidgetType()) continue;
    auto* child = static_cast<QWidget*>(object);
    if (child->isWindow() || child->isHidden() || !child->updatesEnabled()) continue;
    const QRect reach = area & child->geometry();
    if (reach.isEmpty()) continue;
    painter.save();
    painter.translate(child->pos());
    drawWidget(painter, *child, reach.translated(-child->pos()));
    painter.restore();
  }
}

void QuickFrames::setArea(const QRect& area) {
  // The owner paints nothing beyond its own rectangle.
  const QRect within = area & owner_.rect();
  if (within == area_) return;
  area_ = within;
  forget();
}

void QuickFrames::keepBeneath(const QRegion& painted) {
  if (drawing_ || area_.isEmpty()) return;
  const QRegion reach = painted & area_;
  if (reach.isEmpty()) return;
  QImage* buffer = bufferImage(*owner_.window());
  // Only Qt's paint of the window paints into its buffer; a grab or a render paints elsewhere.
  bool intoBuffer = false;
  if (buffer) {
    QPainter probe(&owner_);
    intoBuffer = probe.paintEngine() && probe.paintEngine()->paintDevice() == buffer;
  }
  if (!intoBuffer) return;
  const int ratio = static_cast<int>(buffer->devicePixelRatio());
  const QPoint at = owner_.mapTo(owner_.window(), QPoint(0, 0));
  const QSize size = area_.size() * ratio;
  if (beneath_.size() != size || beneath_.format() != buffer->format() || at != keptAt_ ||
      beneath_.devicePixelRatio() != ratio) {
    forget();
    beneath_ = QImage(size, buffer->format());
    beneath_.setDevicePixelRatio(ratio);
    keptAt_ = at;
  }
  const QRect bufferRect = buffer->rect();
  for (const QRect& rect : reach) {
    const QRect source = inPixels(rect.translated(at), ratio) & bufferRect;
    if (source.isEmpty()) continue;
    const QPoint to = source.topLeft() - inPixels(area_.translated(at), ratio).topLeft();
    for (int y = 0; y < source.height(); ++y)
      std::memcpy(beneath_.scanLine(to.y() + y) + to.x() * 4,
                  buffer->constScanLine(source.top() + y) + source.left() * 4,
                  static_cast<std::size_t>(source.width()) * 4);
    kept_ |= QRect(source.topLeft() / ratio - at, source.size() / ratio);
  }
  std::vector<QuickFrames*>& all = keeping();
  if (!kept_.isEmpty() && std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

bool QuickFrames::canDraw(const QRect& area, const QWidget& window) const {
  if (area.isEmpty() || !area_.contains(area)) return false;
  // Mostly what was kept is one rectangle.
  if (kept_.rectCount() == 1 ? !kept_.boundingRect().contains(area) : !QRegion(area).subtracted(kept_).isEmpty())
    return false;
  if (!owner_.isVisible() || !window.windowHandle() || !window.windowHandle()->isExposed()) return false;
  const QImage* buffer = bufferImage(window);
  if (!buffer || buffer->devicePixelRatio() != beneath_.devicePixelRatio() || buffer->format() != beneath_.format())
    return false;
  // Nothing but the owner's own may be painted over the area after it, and nothing may paint
  // it somewhere else first. The area is followed up the parents in each one's coordinates,
  // where the siblings' rectangles are; where it ends up is where the owner now lies.
  QRect reach = area;
  for (const QWidget* widget = &owner_; widget != &window; widget = widget->parentWidget()) {
    if (widget->graphicsEffect()) return false;
    const QWidget* parent = widget->parentWidget();
    if (!parent) return false;
    reach.translate(widget->pos());
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(const_cast<QWidget*>(widget));
    for (auto sibling = siblings.begin() + at + 1; sibling != siblings.end(); ++sibling) {
      if (!(*sibling)->isWidgetType()) continue;
      const auto* above = static_cast<const QWidget*>(*sibling);
      if (above->isWindow() || !above->isVisible()) continue;
      if (above->geometry().intersects(reach)) return false;
    }
  }
  return reach.topLeft() - area.topLeft() == keptAt_ && !window.graphicsEffect();
}

bool QuickFrames::draw(const QRect& wanted) {
  const QRect area = wanted & owner_.rect();
  QWidget* window = owner_.window();
  if (!canDraw(area, *window)) {
    owner_.update(area);
    return false;
  }
  QBackingStore* store = window->backingStore();
  const QRect target = area.translated(keptAt_);
  const QRegion region(target);
  const int ratio = static_cast<int>(beneath_.devicePixelRatio());
  drawing_ = true;
  store->beginPaint(region);
  {
    QPainter painter(store->paintDevice());
    painter.setClipRect(target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), beneath_, inPixels(area.translated(-area_.topLeft()), ratio));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.save();
    painter.translate(keptAt_);
    const bool painted = painting_ && painting_(painter, area);
    painter.restore();
    if (!painted) owner_.render(&painter, target.topLeft(), QRegion(area), QWidget::DrawChildren);
  }
  store->endPaint();
  staleOthersBeneath(*window, target);
  const QImage* buffer = bufferImage(*window);
  if (!installedSender() || !buffer || !installedSender()(*window->windowHandle(), *buffer, inPixels(target, ratio)))
    store->flush(region, window->windowHandle());
  drawing_ = false;
  ++framesDrawn_;
  lastDrawn_ = area;
  return true;
}

}  // namespace lanternmoss
