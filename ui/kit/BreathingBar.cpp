#include "ui/kit/BreathingBar.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "ui/kit/AmbientFrames.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SpringAnimation.hpp"

namespace lanternmoss {

namespace {

// The bar at a level of the pulse: a fiftieth taller at the peak, about its middle row.
double breathingScale(double level) { return 1 + 0.02 * level; }

// The glowing edge's line.
constexpr double kEdgeWidth = 1.5;

}  // namespace

BreathingBar::BreathingBar(double cornerRadius, QWidget* parent) : QWidget(parent), cornerRadius_(cornerRadius) {
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&AmbientMotion::instance(), &AmbientMotion::changed, this, &BreathingBar::moveLevel);
}

void BreathingBar::setGlow(std::optional<QColor> color) {
  content_ = QImage();
  // The glow's area, with the old glow or none, and then with the new one.
  if (parentWidget()) parentWidget()->update(glowArea());
  const bool wasPulsing = glowing_;
  glowing_ = color.has_value();
  edgeColor_ = color.value_or(QColor());
  glowPictures_.setLook(color ? glowLook(*color) : PulseGlow::Look{});
  // A new colour keeps the breathing where it is; a pulse that ends settles from there.
  if (!glowing_) {
    motion_.stand(0);
    setLevel(0);
  } else if (!wasPulsing && pulseActive_) {
    motion_.breathe(now());
  }
  moveLevel();
  update();
}

PulseGlow::Look BreathingBar::glowLook(const QColor& color) const {
  PulseGlow::Look look;
  look.color = color;
  // The glow at rest and at the peak: opacity 0.10 to 0.34, radius 8 to 18 (Qt's blur radius is
  // twice the radius of the platform's shadow).
  look.restOpacity = 0.10;
  look.peakOpacity = 0.34;
  look.restBlur = 2 * 8;
  look.peakBlur = 2 * 18;
  look.endWidth = cornerRadius_ + 1;
  // What casts it: the bar's shape, and its glowing edge at the level's opacity.
  look.shape = [this, color](QPainter& painter, const QRectF& bar, double level) {
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlowCaster(painter, bar);
    painter.setPen(QPen(withOpacity(color, edgeOpacity(level)), kEdgeWidth));
    painter.drawPath(roundedSurfaceShape(bar.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_));
  };
  return look;
}

void BreathingBar::contentChanged() {
  content_ = QImage();
  // New content over a glow at rest: a frame of the bar alone. While the pulse breathes, its
  // frames come as often and Qt's repaint goes out with whatever else changed with the content,
  // where a frame of its own would be one more large frame to send.
  if (glowing_ && drawFrame_ && parentWidget() && !isPulseAnimating())
    drawFrame_(geometry());
  else
    update();
}

void BreathingBar::setPulseActive(bool active) {
  if (active == pulseActive_) return;
  pulseActive_ = active;
  if (active)
    motion_.breathe(now());
  else
    motion_.settle(now());
  moveLevel();
}

double BreathingBar::now() { return AmbientFrames::instance().now(); }

bool BreathingBar::isPulseAnimating() const { return AmbientFrames::instance().isRequested(this); }

void BreathingBar::moveLevel() {
  if (!glowing_) {
    AmbientFrames::instance().cancel(this);
    return;
  }
  if (SpringAnimation::isMotionReduced()) {
    // The phase shows without moving.
    AmbientFrames::instance().cancel(this);
    motion_.stand(pulseActive_ ? 1 : 0);
    setLevel(pulseActive_ ? 1 : 0);
    return;
  }
  if (!motion_.isBreathing() && pulseActive_) motion_.breathe(now());
  if (!AmbientMotion::instance().plays(*this)) {
    // Nobody sees it: no frames until somebody can.
    AmbientFrames::instance().cancel(this);
    return;
  }
  if (!isPulseAnimating()) nextFrame();
}

void BreathingBar::nextFrame() {
  const double at = now();
  setLevel(motion_.level(at));
  if (const std::optional<double> next = motion_.nextStepChange(at, PulseGlow::kSteps))
    AmbientFrames::instance().request(this, *next, [this] { nextFrame(); });
}

void BreathingBar::setLevel(double level) {
  const double stepped = PulseGlow::steppedLevel(level);
  if (stepped == level_) return;
  const double was = level_;
  level_ = stepped;
  if (!glowing_ || !parentWidget()) {
    update();
    return;
  }
  // The glow beneath and the bar over it; the section draws both. Beyond where either step's
  // glow reaches, the card shows as it did: near rest, the glow reaches less than half as far as
  // at the peak, and every pixel repainted is also sent to the display.
  const QRectF bar(geometry());
  const qreal ratio = pixelRatio();
  const QRectF lit = glowPictures_.litArea(bar, was, ratio) | glowPictures_.litArea(bar, level_, ratio);
  const QRect area = lit.isEmpty() ? geometry() : lit.toAlignedRect().adjusted(-1, -1, 1, 1).united(geometry());
  if (drawFrame_)
    drawFrame_(area);
  else
    parentWidget()->update(area);
}

QRect BreathingBar::glowArea() const {
  const int reach = static_cast<int>(std::ceil(glowPictures_.reach())) + 1;
  return geometry().adjusted(-reach, -reach, reach, reach);
}

void BreathingBar::paintGlow(QPainter& painter) {
  if (!glowing_) return;
  glowPictures_.draw(painter, QRectF(geometry()), level_, pixelRatio());
}

void BreathingBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  moveLevel();
}

void BreathingBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  AmbientFrames::instance().cancel(this);
}

void BreathingBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (glowing_ && parentWidget()) parentWidget()->update(glowArea());
}

// The bar is drawn from two pictures, made again only when what they show changes: its content
// (its background and what it shows) and the glow's edge, drawn opaque and laid on at the level's
// opacity. A pulse frame is then two picture copies under the breathing scale. Drawn directly,
// the scaled, clipped and translucent shapes of each frame are blends Qt up to 6.5 hands to its
// thread pool, a wake of a pooled thread and a wait each.
void BreathingBar::paintEvent(QPaintEvent*) {
  followPixelRatio();
  QPainter painter(this);
  paintInFrame(painter);
}

bool BreathingBar::paintInFrame(QPainter& painter) {
  painter.save();
  painter.setClipRect(rect(), Qt::IntersectClip);
  if (glowing_ && level_ > 0 && onWholePixels(painter)) {
    paintBreathing(painter);
    painter.restore();
    return true;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (glowing_ && level_ > 0) {
    const double scale = breathingScale(level_);
    painter.translate(0, height() / 2.0);
    painter.scale(1, scale);
    painter.translate(0, -height() / 2.0);
  }
  const QRectF bounds(rect());
  painter.drawImage(bounds, contentPicture());
  if (glowing_) {
    painter.setOpacity(edgeOpacity(level_));
    painter.drawImage(bounds, glowEdgePicture());
  }
  painter.restore();
  return true;
}

bool BreathingBar::onWholePixels(const QPainter& painter) const {
  // A widget's painter is at the device's pixel ratio, moved by whole pixels.
  const QTransform& transform = painter.deviceTransform();
  const qreal ratio = pixelRatio();
  return transform.type() <= QTransform::TxScale && transform.m11() == ratio && transform.m22() == ratio &&
         painter.device()->devicePixelRatioF() == ratio && transform.dx() == std::round(transform.dx()) &&
         transform.dy() == std::round(transform.dy());
}

namespace {

// Two rows mixed by their weights, each premultiplied channel on its own, which the compiler does
// many at a time.
void mixRows(const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower, std::uint8_t* __restrict out,
             int bytes, std::uint16_t keep, std::uint16_t weight) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>((upper[i] * keep + lower[i] * weight) >> 8);
}

}  // namespace

std::vector<BreathingBar::ClearRun> BreathingBar::clearRuns(const QImage& picture) {
  std::vector<ClearRun> runs(static_cast<std::size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    ClearRun& longest = runs[static_cast<std::size_t>(y)];
    for (int x = 0; x < picture.width();) {
      if (row[x] != 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < picture.width() && row[end] == 0) ++end;
      if (end - x > longest.to - longest.from) longest = {x, end};
      x = end;
    }
  }
  return runs;
}

// The bar's pictures as it breathes: stretched by the level's scale about the bar's middle row
// and cut to the bar. The stretch is vertical only, so each row is two rows of the picture mixed,
// as Qt's smooth transform mixes them (pixel centres at half pixels, the edge rows repeated); Qt
// mixes four pixels for each one, gathered one by one, which at nine frames a second was the
// largest part of drawing the bar.
void BreathingBar::stretch(const QImage& picture, const std::vector<ClearRun>& clear, QImage& stretched) const {
  if (!fits(stretched)) stretched = emptyPicture();
  const int rows = picture.height();
  const int bytes = picture.width() * 4;
  const double scale = breathingScale(level_);
  const double middle = rows / 2.0;
  for (int y = 0; y < rows; ++y) {
    const double from = middle + (y + 0.5 - middle) / scale - 0.5;
    const int above = static_cast<int>(std::floor(from));
    const auto weight = static_cast<std::uint16_t>((from - above) * 256);
    const auto keep = static_cast<std::uint16_t>(256 - weight);
    const int upperRow = std::clamp(above, 0, rows - 1);
    const int lowerRow = std::clamp(above + 1, 0, rows - 1);
    const std::uint8_t* upper = picture.constScanLine(upperRow);
    const std::uint8_t* lower = picture.constScanLine(lowerRow);
    std::uint8_t* out = stretched.scanLine(y);
    // Where both rows are clear the mix is clear: the edge's rows are, but for their ends.
    const ClearRun& a = clear[static_cast<std::size_t>(upperRow)];
    const ClearRun& b = clear[static_cast<std::size_t>(lowerRow)];
    const int gapFrom = std::max(a.from, b.from) * 4;
    const int gapTo = std::max(gapFrom, std::min(a.to, b.to) * 4);
    mixRows(upper, lower, out, gapFrom, keep, weight);
    std::memset(out + gapFrom, 0, static_cast<std::size_t>(gapTo - gapFrom));
    mixRows(upper + gapTo, lower + gapTo, out + gapTo, bytes - gapTo, keep, weight);
  }
}

void BreathingBar::paintBreathing(QPainter& painter) {
  const QImage& content = contentPicture();
  const QImage& edge = glowEdgePicture();
  const std::tuple key(level_, content.cacheKey(), edge.cacheKey());
  if (stretchedFrom_ != key || !fits(stretchedContent_) || !fits(stretchedEdge_)) {
    if (std::get<1>(stretchedFrom_) != content.cacheKey() ||
        contentClear_.size() != static_cast<std::size_t>(content.height()))
      contentClear_ = clearRuns(content);
    if (std::get<2>(stretchedFrom_) != edge.cacheKey() || edgeClear_.size() != static_cast<std::size_t>(edge.height()))
      edgeClear_ = clearRuns(edge);
    stretchedFrom_ = key;
    stretch(content, contentClear_, stretchedContent_);
    stretch(edge, edgeClear_, stretchedEdge_);
  }
  painter.drawImage(QPointF(0, 0), stretchedContent_);
  painter.setOpacity(edgeOpacity(level_));
  painter.drawImage(QPointF(0, 0), stretchedEdge_);
}

bool BreathingBar::fits(const QImage& picture) const {
  return !picture.isNull() && picture.devicePixelRatio() == pixelRatio() &&
         picture.size() == (QSizeF(size()) * pixelRatio()).toSize();
}

QImage BreathingBar::emptyPicture() const {
  const qreal ratio = pixelRatio();
  QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  return picture;
}

// The background changes only with the bar's size, the content over it far more often (a
// breakdown's shares, at every second of a session in more than one state): the background is
// drawn once per size and copied beneath each new content.
const QImage& BreathingBar::contentPicture() {
  if (fits(content_)) return content_;
  if (!fits(background_)) {
    background_ = emptyPicture();
    QPainter painter(&background_);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInPoolFreeBands(painter, QRegion(rect()), [&] { paintBackground(painter); });
  }
  content_ = background_.copy();
  ++contentPicturesDrawn_;
  QPainter painter(&content_);
  painter.setRenderHint(QPainter::Antialiasing);
  paintInPoolFreeBands(painter, QRegion(rect()), [&] { paintContent(painter); });
  return content_;
}

const QImage& BreathingBar::glowEdgePicture() {
  const QColor color = edgeColor_;
  if (fits(glowEdge_) && glowEdgeColor_ == color) return glowEdge_;
  glowEdge_ = emptyPicture();
  glowEdgeColor_ = color;
  QPainter painter(&glowEdge_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, kEdgeWidth));
  painter.drawPath(roundedSurfaceShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_));
  return glowEdge_;
}

}  // namespace lanternmoss
