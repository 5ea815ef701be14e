#include "ui/kit/StateTimelineView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Hatch.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/AnalyticsChartModel.hpp"

namespace lanternmoss {

namespace {

constexpr double kHatchSpacing = 6;

}  // namespace

StateTimelineBlockView::StateTimelineBlockView(const StateTimelineBlock& block, QWidget* parent) : QWidget(parent) {
  setObjectName("timelineBlock");
  setBlock(block);
}

void StateTimelineBlockView::setBlock(const StateTimelineBlock& block) {
  block_ = block;
  setToolTip(QString::fromStdString(block.toolTip));
  accessibility::setName(*this, QString::fromStdString(block.toolTip));
  update();
}

void StateTimelineBlockView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  const QColor fill = Palette::color(block_.tint);
  painter.fillPath(shape, fill);
  // Phone time shares digital distraction's red: striped, as in the breakdown chart.
  if (isBreakdownHatched(block_.state)) paintHatch(painter, shape, fill, kHatchSpacing);
  if (!block_.showsTitle) return;
  const QFont font = Typography::font(TextStyle::caption2, FontWeight::semibold);
  painter.setFont(font);
  painter.setPen(Palette::textOn(Palette::color(NamedColor::white, 0.92), fill, Palette::appearance()));
  const QRect text = rect().adjusted(kTitlePadding, kTitlePadding, -kTitlePadding, -kTitlePadding);
  const QString title =
      QFontMetrics(font).elidedText(QString::fromStdString(block_.title), Qt::ElideRight, text.width());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
}

StateTimelineView::StateTimelineView(bool followsLatestSegment, QWidget* parent)
    : QWidget(parent), followsLatestSegment_(followsLatestSegment) {
  setObjectName("stateTimeline");
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("stateTimelineScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setAutoFillBackground(false);
  // A stop of the keyboard whose arrows scroll the blocks: ringed like a control when it has the
  // focus.
  FocusRing::setShape(*scroll_, 8);
  strip_ = new QWidget(scroll_->viewport());
  strip_->setObjectName("stateTimelineStrip");
  scroll_->setWidget(strip_);
  layout->addWidget(scroll_);
  layOutBlocks();
}

void StateTimelineView::setSegments(const std::vector<StateSegmentRecord>& segments) {
  StateTimelinePresentation next = StateTimelinePresentation::make(segments);
  if (next == presentation_) return;
  presentation_ = std::move(next);
  const std::vector<StateTimelineBlock>& wanted = presentation_.blocks;
  // Blocks keep their places: the one at an index takes that index's new look when it changed.
  while (blocks_.size() > wanted.size()) {
    delete blocks_.back();
    blocks_.pop_back();
  }
  for (std::size_t index = 0; index < blocks_.size(); ++index)
    if (blocks_[index]->block() != wanted[index]) blocks_[index]->setBlock(wanted[index]);
  for (std::size_t index = blocks_.size(); index < wanted.size(); ++index) {
    auto* block = new StateTimelineBlockView(wanted[index], strip_);
    block->show();
    blocks_.push_back(block);
  }
  layOutBlocks();
  scrollToLatestSegment();
}

void StateTimelineView::layOutBlocks() {
  // No frame and no scroll bars: the viewport is as wide as the scroll area.
  const double offered = scroll_->width();
  const double content = presentation_.contentWidth(offered);
  double x = 0;
  for (StateTimelineBlockView* block : blocks_) {
    const double width = presentation_.blockWidth(block->block(), content);
    const int left = static_cast<int>(std::lround(x));
    const int right = static_cast<int>(std::lround(x + width));
    block->setGeometry(left, 0, std::max(1, right - left), kHeight);
    x += width + kSpacing;
  }
  const double used = blocks_.empty() ? 0 : x - kSpacing;
  strip_->resize(static_cast<int>(std::ceil(std::max(content, used))), kHeight);
}

void StateTimelineView::scrollToLatestSegment() {
  if (!followsLatestSegment_ || blocks_.empty()) return;
  // On the next turn, once the new block has its place.
  QTimer::singleShot(0, this, [this] {
    if (blocks_.empty()) return;
    scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->maximum());
  });
}

void StateTimelineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutBlocks();
  scrollToLatestSegment();
}

void StateTimelineView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  layOutBlocks();
  scrollToLatestSegment();
}

}  // namespace lanternmoss
