#include "ui/screens/home/SessionBreakdownSection.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/kit/AmbientFrames.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/ItemListLayout.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

// The quiet fill of the home panels: white at 0.04 dark, the control background light.
QColor panelFill(Appearance appearance) {
  return appearance == Appearance::dark ? Palette::color(NamedColor::white, appearance, 0.04)
                                        : Palette::color(NamedColor::controlBackground, appearance);
}

// The home cards' hairline: white at 0.04 dark, black at 0.05 light.
QColor panelOutline(Appearance appearance) {
  return appearance == Appearance::dark ? Palette::color(NamedColor::white, appearance, 0.04)
                                        : Palette::color(NamedColor::black, appearance, 0.05);
}

// The standard gradient of a colour: a little lighter at the top.
QLinearGradient standardGradient(const QColor& color, const QRectF& rect) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, color.lighter(112));
  gradient.setColorAt(1, color);
  return gradient;
}

QFont segmentMeasureFont() { return Typography::system(11, FontWeight::semibold); }

// What a segment needs to show its name. Asked for each segment whenever the shares move, once a
// second in a session, of the same few names: each is measured once.
double segmentLabelWidth(const std::string& label) {
  static std::unordered_map<std::string, double> measured;
  if (const auto found = measured.find(label); found != measured.end()) return found->second;
  if (measured.size() >= 64) measured.clear();
  const double width = std::ceil(QFontMetricsF(segmentMeasureFont()).horizontalAdvance(qt(label))) + 20;
  measured.emplace(label, width);
  return width;
}

// The breathing bar at a level of the pulse: a fiftieth taller at the peak, about its centre, and
// its glowing edge from 0.22 to 0.72 opaque.
double breathingScale(double level) { return 1 + 0.02 * level; }
double edgeOpacity(double level) { return 0.22 + 0.50 * level; }

// What the bar draws of the metrics: each segment's name, colour and share.
std::vector<std::tuple<std::string, PresentedColor, double>> drawnSegments(
    const std::vector<SessionBreakdownMetric>& visible) {
  std::vector<std::tuple<std::string, PresentedColor, double>> segments;
  segments.reserve(visible.size());
  for (const SessionBreakdownMetric& metric : visible)
    segments.emplace_back(metric.label, metric.color, sessionBreakdownSegmentFraction(visible, metric.id));
  return segments;
}

// The tiles: one row while every tile's natural width fits, else three columns while the
// widest tile fits a third, else two; a row is as tall as its tallest tile.
class TileRowsLayout : public ItemListLayout {
 public:
  explicit TileRowsLayout(QWidget* parent) : ItemListLayout(parent) {}

  int columnsFor(int width) const {
    const int n = count();
    if (n == 0) return 1;
    int sum = 0;
    int widest = 0;
    for (QLayoutItem* item : items()) {
      sum += item->sizeHint().width();
      widest = std::max(widest, item->sizeHint().width());
    }
    if (sum + SessionBreakdownSection::kTileSpacing * (n - 1) <= width) return n;
    if (3 * widest + 2 * SessionBreakdownSection::kTileSpacing <= width) return 3;
    return 2;
  }

  QSize sizeHint() const override { return {0, heightForWidth(600)}; }
  QSize minimumSize() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return true; }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    place(rect, true);
  }

 private:
  int place(const QRect& rect, bool apply) const {
    if (items().empty()) return 0;
    const int columns = columnsFor(rect.width());
    const auto spacing = static_cast<double>(SessionBreakdownSection::kTileSpacing);
    // In one row each tile keeps its natural width and the rest is shared out equally, so no
    // tile is cut while another has room to spare; in columns every tile is a column wide.
    std::vector<double> widths(items().size(), std::max(0.0, (rect.width() - spacing * (columns - 1)) / columns));
    if (columns == count()) {
      double natural = 0;
      for (QLayoutItem* item : items()) natural += item->sizeHint().width();
      const double share = std::max(0.0, (rect.width() - spacing * (columns - 1) - natural) / columns);
      for (std::size_t i = 0; i < items().size(); ++i) widths[i] = items()[i]->sizeHint().width() + share;
    }
    int y = rect.y();
    for (std::size_t start = 0; start < items().size(); start += static_cast<std::size_t>(columns)) {
      const std::size_t end = std::min(items().size(), start + static_cast<std::size_t>(columns));
      int height = 0;
      for (std::size_t i = start; i < end; ++i) {
        QLayoutItem* item = items()[i];
        const int width = static_cast<int>(widths[i]);
        height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
      }
      if (apply) {
        double x = rect.x();
        for (std::size_t i = start; i < end; ++i) {
          items()[i]->setGeometry(QRect(static_cast<int>(std::round(x)), y,
                                        static_cast<int>(std::round(x + widths[i])) - static_cast<int>(std::round(x)),
                                        height));
          x += widths[i] + spacing;
        }
      }
      y += height + (end < items().size() ? SessionBreakdownSection::kTileSpacing : 0);
    }
    return y - rect.y();
  }
};

// The tile's coloured dot.
class Dot : public QWidget, public PaintsInFrames {
 public:
  explicit Dot(QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 9);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setColor(QColor color) {
    if (color == color_) return;
    color_ = color;
    update();
  }

  bool paintInFrame(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(rect()));
    return true;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintInFrame(painter);
  }

 private:
  QColor color_;
};

QLabel* tileLabel(const QFont& font, NamedColor color, QWidget* parent) {
  QLabel* label = makeLabel({}, font, color, parent);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A button's children would draw in its button-text role, not in the colour given.
  label->setForegroundRole(QPalette::WindowText);
  return label;
}

}  // namespace

// ---- the bar ------------------------------------------------------------------------------------

SessionBreakdownBar::SessionBreakdownBar(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setObjectName("sessionBreakdownBar");
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&AmbientMotion::instance(), &AmbientMotion::changed, this, &SessionBreakdownBar::moveLevel);
}

void SessionBreakdownBar::setContent(std::vector<SessionBreakdownMetric> visible, std::optional<PresentedColor> glow) {
  // Nothing to pulse over an empty bar.
  if (visible.empty()) glow.reset();
  const bool pulseChanged = glow != glow_;
  // Handed over at every refresh, once a second in a session. The bar shows each state's name,
  // colour and share, not its seconds: a second that leaves those as they were (a session in
  // one state) is not drawn again.
  const bool sameDrawing = presented_ && !pulseChanged && drawnSegments(visible) == drawnSegments(visible_);
  visible_ = std::move(visible);
  if (sameDrawing) return;
  presented_ = true;
  content_ = QImage();
  QStringList names;
  for (const SessionBreakdownMetric& metric : visible_) names << qt(metric.label);
  setAccessibleName(visible_.empty() ? QString::fromUtf8(kWaitingText) : names.join(", "));
  if (pulseChanged) {
    // The glow's area, with the old glow or none, and then with the new one.
    if (parentWidget()) parentWidget()->update(glowArea());
    const bool wasPulsing = glow_.has_value();
    glow_ = glow;
    setGlowLook();
    // A new colour keeps the breathing where it is; a pulse that ends settles from there.
    if (!glow_) {
      motion_.stand(0);
      setLevel(0);
    } else if (!wasPulsing && pulseActive_) {
      motion_.breathe(now());
    }
    moveLevel();
    update();
    return;
  }
  // New segments over a glow at rest: a frame of the bar alone. While the pulse breathes, its
  // frames come as often and Qt's repaint goes out with the tiles' new texts, where a frame of its
  // own would be one more large frame to send each second.
  if (glow_ && drawFrame_ && parentWidget() && !isPulseAnimating())
    drawFrame_(geometry());
  else
    update();
}

void SessionBreakdownBar::setPulseActive(bool active) {
  if (active == pulseActive_) return;
  pulseActive_ = active;
  if (active)
    motion_.breathe(now());
  else
    motion_.settle(now());
  moveLevel();
}

double SessionBreakdownBar::now() { return AmbientFrames::instance().now(); }

bool SessionBreakdownBar::isPulseAnimating() const { return AmbientFrames::instance().isRequested(this); }

void SessionBreakdownBar::moveLevel() {
  if (!glow_) {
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

void SessionBreakdownBar::nextFrame() {
  const double at = now();
  setLevel(motion_.level(at));
  if (const std::optional<double> next = motion_.nextStepChange(at, PulseGlow::kSteps))
    AmbientFrames::instance().request(this, *next, [this] { nextFrame(); });
}

void SessionBreakdownBar::setLevel(double level) {
  const double stepped = PulseGlow::steppedLevel(level);
  if (stepped == level_) return;
  const double was = level_;
  level_ = stepped;
  if (!glow_ || !parentWidget()) {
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

void SessionBreakdownBar::setGlowLook() {
  if (!glow_) {
    glowPictures_.setLook({});
    return;
  }
  PulseGlow::Look look;
  look.color = Palette::color(*glow_, appearance_);
  // The glow at rest and at the peak: opacity 0.10 to 0.34, radius 8 to 18 (Qt's blur radius is
  // twice the radius of the platform's shadow).
  look.restOpacity = 0.10;
  look.peakOpacity = 0.34;
  look.restBlur = 2 * 8;
  look.peakBlur = 2 * 18;
  look.endWidth = kCornerRadius + 1;
  // What casts it: the bar as drawn, its segments filling the area inside the inset.
  look.shape = [appearance = appearance_, glow = look.color](QPainter& painter, const QRectF& bar, double level) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedSurfaceShape(bar, kCornerRadius);
    painter.fillPath(shape, panelFill(appearance));
    QPainterPath segments;
    segments.addRoundedRect(bar.adjusted(kInset, kInset, -kInset, -kInset), kSegmentCornerRadius, kSegmentCornerRadius);
    painter.fillPath(segments, Qt::black);
    painter.setPen(QPen(panelOutline(appearance), 1));
    painter.drawPath(shape);
    painter.setPen(QPen(withOpacity(glow, edgeOpacity(level)), 1.5));
    painter.drawPath(roundedSurfaceShape(bar.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius));
  };
  glowPictures_.setLook(std::move(look));
}

QRect SessionBreakdownBar::glowArea() const {
  const int reach = static_cast<int>(std::ceil(glowPictures_.reach())) + 1;
  return geometry().adjusted(-reach, -reach, reach, reach);
}

void SessionBreakdownBar::paintGlow(QPainter& painter) {
  if (!glow_) return;
  glowPictures_.draw(painter, QRectF(geometry()), level_, pixelRatio());
}

void SessionBreakdownBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  moveLevel();
}

void SessionBreakdownBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  AmbientFrames::instance().cancel(this);
}

void SessionBreakdownBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (glow_ && parentWidget()) parentWidget()->update(glowArea());
}

std::vector<QRectF> SessionBreakdownBar::segmentRects() const {
  std::vector<QRectF> rects;
  const double n = static_cast<double>(visible_.size());
  if (visible_.empty()) return rects;
  const double area = std::max(0.0, width() - kSpacing * (n - 1) - 2 * kInset);
  double x = kInset;
  for (const SessionBreakdownMetric& metric : visible_) {
    const double segment = sessionBreakdownSegmentFraction(visible_, metric.id) * area;
    rects.emplace_back(x, kInset, segment, height() - 2 * kInset);
    x += segment + kSpacing;
  }
  return rects;
}

bool SessionBreakdownBar::showsLabel(std::size_t index) const {
  const std::vector<QRectF> rects = segmentRects();
  return index < rects.size() && segmentLabelWidth(visible_[index].label) <= rects[index].width();
}

// The bar is drawn from two pictures, made again only when what they show changes: its content
// (panel, segments, labels, edge) and the glow's edge, drawn opaque and laid on at the level's
// opacity. A pulse frame is then two picture copies under the breathing scale. Drawn directly,
// the scaled, clipped and translucent shapes of each frame are blends Qt up to 6.5 hands to its
// thread pool, a wake of a pooled thread and a wait each.
void SessionBreakdownBar::paintEvent(QPaintEvent*) {
  followPixelRatio();
  QPainter painter(this);
  paintInFrame(painter);
}

bool SessionBreakdownBar::paintInFrame(QPainter& painter) {
  painter.save();
  painter.setClipRect(rect(), Qt::IntersectClip);
  if (glow_ && level_ > 0 && onWholePixels(painter)) {
    paintBreathing(painter);
    painter.restore();
    return true;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (glow_ && level_ > 0) {
    const double scale = breathingScale(level_);
    painter.translate(0, height() / 2.0);
    painter.scale(1, scale);
    painter.translate(0, -height() / 2.0);
  }
  const QRectF bounds(rect());
  painter.drawImage(bounds, contentPicture());
  if (glow_) {
    painter.setOpacity(edgeOpacity(level_));
    painter.drawImage(bounds, glowEdgePicture());
  }
  painter.restore();
  return true;
}

bool SessionBreakdownBar::onWholePixels(const QPainter& painter) const {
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

std::vector<SessionBreakdownBar::ClearRun> SessionBreakdownBar::clearRuns(const QImage& picture) {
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
void SessionBreakdownBar::stretch(const QImage& picture, const std::vector<ClearRun>& clear, QImage& stretched) const {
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

void SessionBreakdownBar::paintBreathing(QPainter& painter) {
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

bool SessionBreakdownBar::fits(const QImage& picture) const {
  return !picture.isNull() && picture.devicePixelRatio() == pixelRatio() &&
         picture.size() == (QSizeF(size()) * pixelRatio()).toSize();
}

QImage SessionBreakdownBar::emptyPicture() const {
  const qreal ratio = pixelRatio();
  QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  return picture;
}

// The content is the panel, which changes only with the bar's size, and the segments over it,
// which change with the shares, in a session with more than one state at every second: the panel
// is drawn once per size and copied beneath each new set of segments.
const QImage& SessionBreakdownBar::contentPicture() {
  if (fits(content_)) return content_;
  if (!fits(panel_)) {
    panel_ = emptyPicture();
    QPainter painter(&panel_);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInPoolFreeBands(painter, QRegion(rect()), [&] { paintPanel(painter); });
  }
  content_ = panel_.copy();
  ++contentPicturesDrawn_;
  QPainter painter(&content_);
  painter.setRenderHint(QPainter::Antialiasing);
  paintInPoolFreeBands(painter, QRegion(rect()), [&] { paintContent(painter); });
  return content_;
}

void SessionBreakdownBar::paintPanel(QPainter& painter) const {
  const QPainterPath shape = roundedSurfaceShape(QRectF(rect()), kCornerRadius);
  painter.save();
  painter.setClipPath(shape, Qt::IntersectClip);
  painter.fillPath(shape, panelFill(appearance_));
  painter.restore();
  painter.setPen(QPen(panelOutline(appearance_), 1));
  painter.drawPath(shape);
}

// Over the panel, and well inside its outline: the segments keep the inset, and the waiting text
// more, so neither reaches the outline's pixels nor needs the panel's shape as a clip.
void SessionBreakdownBar::paintContent(QPainter& painter) const {
  const QRectF bounds(rect());
  if (visible_.empty()) {
    painter.setFont(Typography::font(TextStyle::caption, FontWeight::semibold));
    painter.setPen(Palette::color(NamedColor::primary, appearance_, 0.26));
    painter.drawText(bounds.adjusted(14, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kWaitingText));
    return;
  }
  const std::vector<QRectF> rects = segmentRects();
  const QFont labelFont = Typography::font(TextStyle::caption2, FontWeight::semibold);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].width() <= 0) continue;
    QPainterPath segment;
    segment.addRoundedRect(rects[i], kSegmentCornerRadius, kSegmentCornerRadius);
    const QColor color = Palette::color(visible_[i].color, appearance_);
    painter.fillPath(segment, standardGradient(color, rects[i]));
    if (segmentLabelWidth(visible_[i].label) <= rects[i].width()) {
      painter.save();
      painter.setClipPath(segment, Qt::IntersectClip);
      painter.setFont(labelFont);
      painter.setPen(QColor(255, 255, 255, static_cast<int>(255 * 0.92)));
      painter.drawText(rects[i].adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, qt(visible_[i].label));
      painter.restore();
    }
  }
}

const QImage& SessionBreakdownBar::glowEdgePicture() {
  const QColor color = Palette::color(*glow_, appearance_);
  if (fits(glowEdge_) && glowEdgeColor_ == color) return glowEdge_;
  glowEdge_ = emptyPicture();
  glowEdgeColor_ = color;
  QPainter painter(&glowEdge_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 1.5));
  painter.drawPath(roundedSurfaceShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius));
  return glowEdge_;
}

// ---- a tile ------------------------------------------------------------------------------------

SessionBreakdownTile::SessionBreakdownTile(const SessionBreakdownMetric& metric, QWidget* parent)
    : QAbstractButton(parent), appearance_(Palette::appearance()) {
  setObjectName("sessionBreakdownTile." + qt(metric.id));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, 16);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* dot = new Dot(this);
  dot_ = dot;
  row->addWidget(dot, 0, Qt::AlignVCenter);
  label_ = tileLabel(Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary, this);
  label_->setObjectName("breakdownTileLabel");
  row->addWidget(label_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  share_ = tileLabel(Typography::font(TextStyle::caption2, FontWeight::semibold), NamedColor::primary, this);
  setLabelColor(*share_, Palette::color(NamedColor::primary, appearance_, 0.26));
  share_->setObjectName("breakdownTileShare");
  row->addWidget(share_, 0, Qt::AlignVCenter);
  column->addLayout(row);
  duration_ = tileLabel(Typography::monospacedDigits(18, FontWeight::semibold), NamedColor::primary, this);
  duration_->setObjectName("breakdownTileDuration");
  column->addWidget(duration_);
  setMetric(metric);
}

bool SessionBreakdownTile::setMetric(const SessionBreakdownMetric& metric) {
  metric_ = metric;
  static_cast<Dot*>(dot_)->setColor(Palette::color(metric.color, appearance_));
  const QString label = qt(metric.label);
  const QString share = qt(metric.shareText());
  const QString duration = qt(metric.durationText());
  const bool textsChanged = label != label_->text() || share != share_->text();
  label_->setText(label);
  share_->setText(share);
  // The duration changes every second; only a new width of it can move the layout.
  const bool durationResized = setTickingText(*duration_, duration);
  if (const QString help = qt(metric.helpTag()); toolTip() != help) setToolTip(help);
  setAccessibleName(qt(metric.label + " " + metric.durationText() + ", " + metric.shareText()));
  return textsChanged || durationResized;
}

void SessionBreakdownTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintInFrame(painter);
}

bool SessionBreakdownTile::paintInFrame(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  paintRoundedSurface(painter, QRectF(rect()), 16, panelFill(appearance_), panelOutline(appearance_));
  return true;
}

// ---- the section -------------------------------------------------------------------------------

void SessionBreakdownSection::paintEvent(QPaintEvent* event) {
  if (!bar_->pulses()) return;
  bar_->followPixelRatio();
  pulseFrames_.setArea(bar_->glowArea());
  pulseFrames_.keepBeneath(event->region());
  // Beneath the bar and the tiles, over the card.
  QPainter painter(this);
  paintInPoolFreeBands(painter, event->region(), [&] { bar_->paintGlow(painter); });
}

bool SessionBreakdownSection::paintPulseFrame(QPainter& painter, const QRect& area) {
  paintInPoolFreeBands(painter, QRegion(area), [&] { bar_->paintGlow(painter); });
  // The bar, the title and the tiles where the glow reaches them, over it.
  QuickFrames::drawChildren(painter, *this, area);
  return true;
}

SessionBreakdownSection::SessionBreakdownSection(QWidget* parent) : QWidget(parent) {
  setObjectName("sessionBreakdownSection");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* title = makeLabel(QStringLiteral("Session Breakdown"),
                          Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::secondary, this);
  title->setObjectName("sessionBreakdownTitle");
  column->addWidget(title);
  bar_ = new SessionBreakdownBar(this);
  // Each frame of the pulse changes the glow and the bar, over a card that stays as it was.
  bar_->drawFramesWith([this](const QRect& area) { pulseFrames_.draw(area); });
  column->addWidget(bar_);
  tileArea_ = new QWidget(this);
  tileArea_->setObjectName("sessionBreakdownTiles");
  new TileRowsLayout(tileArea_);
  column->addWidget(tileArea_);
}

int SessionBreakdownSection::tileColumns() const {
  return static_cast<TileRowsLayout*>(tileArea_->layout())->columnsFor(tileArea_->width());
}

void SessionBreakdownSection::setContent(const std::vector<SessionBreakdownMetric>& visible,
                                         std::optional<PresentedColor> glow) {
  bar_->setContent(visible, glow);
  bool sameTiles = tiles_.size() == visible.size();
  for (std::size_t i = 0; sameTiles && i < visible.size(); ++i) sameTiles = tiles_[i]->metric().id == visible[i].id;
  if (sameTiles) {
    // The seconds change at every tick, the texts' sizes far less often; only those can change
    // the tiles' heights, and a new layout reaches the whole page.
    bool textsChanged = false;
    for (std::size_t i = 0; i < visible.size(); ++i)
      if (!(tiles_[i]->metric() == visible[i])) textsChanged = tiles_[i]->setMetric(visible[i]) || textsChanged;
    if (textsChanged) tileArea_->updateGeometry();
    return;
  }
  for (SessionBreakdownTile* tile : tiles_) {
    tileArea_->layout()->removeWidget(tile);
    tile->deleteLater();
  }
  tiles_.clear();
  for (const SessionBreakdownMetric& metric : visible) {
    auto* tile = new SessionBreakdownTile(metric, tileArea_);
    // The tile's metric as it is at the click.
    connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT metricSelected(tile->metric()); });
    tileArea_->layout()->addWidget(tile);
    tiles_.push_back(tile);
  }
  tileArea_->setVisible(!tiles_.empty());
  // A new set of tiles can change the rows' height; the page must lay out again for it.
  tileArea_->updateGeometry();
}

}  // namespace lanternmoss
