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
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/ItemListLayout.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/TickingText.hpp"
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

// A segment's name in white or black, whichever stands further from every shade of its gradient,
// so it reads on a deep colour and on a bright one alike (a bright green or yellow in the dark
// scheme, the distraction's orange in both).
QColor segmentInk(const QColor& color) {
  const QColor white(255, 255, 255);
  const QColor black(0, 0, 0);
  const auto worst = [&](const QColor& ink) {
    return std::min(Palette::contrast(ink, color), Palette::contrast(ink, color.lighter(112)));
  };
  return worst(white) >= worst(black) ? white : black;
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

SessionBreakdownBar::SessionBreakdownBar(QWidget* parent)
    : BreathingBar(kCornerRadius, parent), appearance_(Palette::appearance()) {
  setObjectName("sessionBreakdownBar");
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SessionBreakdownBar::setContent(std::vector<SessionBreakdownMetric> visible, std::optional<PresentedColor> glow) {
  // Nothing to pulse over an empty bar.
  if (visible.empty()) glow.reset();
  const bool pulseChanged = glow != glow_;
  // Handed over once a second in a session. The bar shows each state's name, colour and share,
  // not its seconds: a second that leaves those as they were (a session in one state) is not
  // drawn again.
  const bool sameDrawing = presented_ && !pulseChanged && drawnSegments(visible) == drawnSegments(visible_);
  visible_ = std::move(visible);
  if (sameDrawing) return;
  presented_ = true;
  QStringList names;
  for (const SessionBreakdownMetric& metric : visible_) names << qt(metric.label);
  accessibility::setName(*this, visible_.empty() ? QString::fromUtf8(kWaitingText) : names.join(", "));
  if (pulseChanged) {
    glow_ = glow;
    setGlow(glow_ ? std::optional(Palette::color(*glow_, appearance_)) : std::nullopt);
    return;
  }
  contentChanged();
}

// What casts the glow: the bar as drawn, its segments filling the area inside the inset.
void SessionBreakdownBar::paintGlowCaster(QPainter& painter, const QRectF& bar) const {
  const QPainterPath shape = roundedSurfaceShape(bar, kCornerRadius);
  painter.fillPath(shape, panelFill(appearance_));
  QPainterPath segments;
  segments.addRoundedRect(bar.adjusted(kInset, kInset, -kInset, -kInset), kSegmentCornerRadius, kSegmentCornerRadius);
  painter.fillPath(segments, Qt::black);
  painter.setPen(QPen(panelOutline(appearance_), 1));
  painter.drawPath(shape);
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

void SessionBreakdownBar::paintBackground(QPainter& painter) const {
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
    painter.setPen(Palette::color(NamedColor::secondary, appearance_));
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
      painter.setPen(segmentInk(color));
      painter.drawText(rects[i].adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, qt(visible_[i].label));
      painter.restore();
    }
  }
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
  share_ = tileLabel(Typography::font(TextStyle::caption2, FontWeight::semibold), NamedColor::secondary, this);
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
  const std::string shareText = metric.shareText();
  const std::string durationText = metric.durationText();
  const QString label = qt(metric.label);
  const QString share = qt(shareText);
  const bool labelChanged = label != label_->text();
  const bool textsChanged = labelChanged || share != share_->text();
  label_->setText(label);
  share_->setText(share);
  // The duration changes every second; only a new width of it can move the layout.
  const bool durationResized = setTickingText(*duration_, qt(durationText));
  if (labelChanged || toolTip().isEmpty()) setToolTip(qt(metric.helpTag()));
  accessibility::setTickingName(*this, qt(metric.label + " " + durationText + ", " + shareText));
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
  glow_ = glow;
  setMetrics(visible);
}

void SessionBreakdownSection::setMetrics(const std::vector<SessionBreakdownMetric>& visible) {
  bar_->setContent(visible, glow_);
  bool sameTiles = tiles_.size() == visible.size();
  for (std::size_t i = 0; sameTiles && i < visible.size(); ++i) sameTiles = tiles_[i]->metric().id == visible[i].id;
  if (sameTiles) {
    // The texts' sizes change far less often than the seconds; only those can change the tiles'
    // heights, and a new layout reaches the whole page.
    bool textsChanged = false;
    for (std::size_t i = 0; i < visible.size(); ++i) textsChanged = tiles_[i]->setMetric(visible[i]) || textsChanged;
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
