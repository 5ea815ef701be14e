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

// Copies a rectangle of 32-bit pixels between two images of one format.
void copyPixels(const QImage& from, const QRect& source, QImage& to, const QPoint& at) {
  const auto bytes = static_cast<std::size_t>(source.width()) * 4;
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(to.scanLine(at.y() + y) + at.x() * 4, from.constScanLine(source.top() + y) + source.left() * 4, bytes);
}

// What the frames of one owner keep at most, at one pixel to a point: a minute of a large clock's
// seconds. The hero's clock keeps about 240 KiB in DejaVu Sans, whose ten last digits serve every
// minute, and about 700 KiB in Nimbus Sans, whose tens digit reaches into the last digit's frame,
// which makes one for each second. Frames come round in a cycle, so a minute that outgrew this
// would have each frame go just before it is needed: none laid down at all.
constexpr qsizetype kKeptFramesBytes = 1024 * 1024;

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
  keptFrames_.clear();
  keptBytes_ = 0;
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
  // The frames kept hold what lay beneath them: they stay only while it stays.
  bool changed = false;
  for (const QRect& rect : reach) {
    const QRect source = inPixels(rect.translated(at), ratio) & bufferRect;
    if (source.isEmpty()) continue;
    const QRect keptBefore(source.topLeft() / ratio - at, source.size() / ratio);
    const QPoint to = source.topLeft() - inPixels(area_.translated(at), ratio).topLeft();
    const auto bytes = static_cast<std::size_t>(source.width()) * 4;
    // Rows not kept before hold nothing to compare with.
    if (!keptFrames_.empty() && !QRegion(keptBefore).subtracted(kept_).isEmpty()) changed = true;
    for (int y = 0; y < source.height(); ++y) {
      uchar* into = beneath_.scanLine(to.y() + y) + to.x() * 4;
      const uchar* from = buffer->constScanLine(source.top() + y) + source.left() * 4;
      if (!changed && !keptFrames_.empty() && std::memcmp(into, from, bytes) != 0) changed = true;
      std::memcpy(into, from, bytes);
    }
    kept_ |= keptBefore;
  }
  if (changed) {
    keptFrames_.clear();
    keptBytes_ = 0;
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

const QuickFrames::Kept* QuickFrames::kept(const QRect& area, const QString& shows) {
  if (shows.isEmpty()) return nullptr;
  for (Kept& frame : keptFrames_)
    if (frame.area == area && frame.shows == shows) {
      frame.used = ++uses_;
      return &frame;
    }
  return nullptr;
}

void QuickFrames::keep(const QRect& area, const QString& shows, const QImage& buffer, const QRect& pixels) {
  const qsizetype bytes = static_cast<qsizetype>(pixels.width()) * pixels.height() * 4;
  // As many frames on a screen of two pixels to a point as on one of one.
  const auto ratio = static_cast<qsizetype>(beneath_.devicePixelRatio());
  const qsizetype most = kKeptFramesBytes * ratio * ratio;
  if (shows.isEmpty() || bytes > most) return;
  // The frame shown longest ago goes first.
  while (keptBytes_ + bytes > most && !keptFrames_.empty()) {
    const auto oldest = std::min_element(keptFrames_.begin(), keptFrames_.end(),
                                         [](const Kept& a, const Kept& b) { return a.used < b.used; });
    keptBytes_ -= static_cast<qsizetype>(oldest->pixels.sizeInBytes());
    keptFrames_.erase(oldest);
  }
  Kept frame{area, shows, QImage(pixels.size(), buffer.format()), ++uses_};
  copyPixels(buffer, pixels, frame.pixels, QPoint(0, 0));
  keptBytes_ += static_cast<qsizetype>(frame.pixels.sizeInBytes());
  keptFrames_.push_back(std::move(frame));
}

bool QuickFrames::draw(const QRect& wanted) { return draw(wanted, QString()); }

bool QuickFrames::draw(const QRect& wanted, const QString& shows) {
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
  const QRect pixels = inPixels(target, ratio);
  const Kept* frame = kept(area, shows);
  drawing_ = true;
  store->beginPaint(region);
  if (frame) {
    // Laid down as it was painted: no painter, no paint of the owner.
    copyPixels(frame->pixels, frame->pixels.rect(), *bufferImage(*window), pixels.topLeft());
  } else {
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
  if (!frame && buffer) keep(area, shows, *buffer, pixels);
  if (!installedSender() || !buffer || !installedSender()(*window->windowHandle(), *buffer, pixels))
    store->flush(region, window->windowHandle());
  drawing_ = false;
  ++framesDrawn_;
  if (!frame) ++framesPainted_;
  lastDrawn_ = area;
  return true;
}

}  // namespace lanternmoss
