#include "ui/screens/home/SessionBreakdownDetailSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/ModalSheet.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SheetCloseButton.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

// The share of the state's time: a faint capsule track and the tint's gradient over the share,
// never narrower than the bar is high.
class ShareBar : public QWidget {
 public:
  ShareBar(const SessionBreakdownSourceRow& row, PresentedColor tint, QWidget* parent)
      : QWidget(parent), row_(row), tint_(tint) {
    setFixedHeight(SessionBreakdownSourceRow::kShareBarHeight);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Palette::appearance();
    const double radius = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(track, Palette::color(NamedColor::primary, appearance, 0.06));
    const QRectF fillRect(0, 0, row_.shareWidth(), height());
    QPainterPath fill;
    fill.addRoundedRect(fillRect, radius, radius);
    const QColor color = Palette::color(tint_, appearance);
    QLinearGradient gradient(fillRect.topLeft(), fillRect.bottomLeft());
    gradient.setColorAt(0, color.lighter(112));
    gradient.setColorAt(1, color);
    painter.fillPath(fill, gradient);
  }

 private:
  const SessionBreakdownSourceRow& row_;
  PresentedColor tint_;
};

}  // namespace

// ---- a source row ------------------------------------------------------------------------------

SessionBreakdownSourceRow::SessionBreakdownSourceRow(
    const SessionBreakdownSourceRowPresentation& row, PresentedColor tint,
    std::function<void(const RuleTarget&, RuleClassification)> onClassify, QWidget* parent)
    : QWidget(parent), tint_(tint), onClassify_(std::move(onClassify)) {
  setObjectName("sessionBreakdownSourceRow");
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  const QFont labelFont = Typography::font(TextStyle::subheadline, FontWeight::semibold);
  label_ = makeLineLimitedLabel({}, labelFont, NamedColor::primary, 2, this);
  label_->setObjectName("breakdownSourceLabel");
  top->addWidget(label_, 1, Qt::AlignTop);
  percent_ = makeLabel({}, Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary, this);
  percent_->setObjectName("breakdownSourcePercent");
  top->addWidget(percent_, 0, Qt::AlignTop);
  column->addLayout(top);
  duration_ =
      makeLabel({}, Typography::monospacedDigits(TextStyle::caption, FontWeight::regular), NamedColor::secondary, this);
  duration_->setObjectName("breakdownSourceDuration");
  column->addWidget(duration_, 0, Qt::AlignLeft);
  shareBar_ = new ShareBar(*this, tint, this);
  column->addWidget(shareBar_);
  setRow(row);
}

void SessionBreakdownSourceRow::setRow(const SessionBreakdownSourceRowPresentation& row) {
  row_ = row;
  label_->setText(qt(row.label));
  percent_->setText(qt(row.percent));
  duration_->setText(qt(row.duration));
  shareBar_->update();
  if (row.ruleTarget && !bar_) {
    bar_ = new QuickRuleClassificationBar(
        *row.ruleTarget, std::nullopt,
        [this](RuleClassification classification) {
          if (onClassify_ && row_.ruleTarget) onClassify_(*row_.ruleTarget, classification);
        },
        this);
    layout()->addWidget(bar_);
  } else if (row.ruleTarget) {
    bar_->setRuleTarget(*row.ruleTarget, std::nullopt);
  } else if (bar_) {
    bar_->deleteLater();
    bar_ = nullptr;
  }
}

double SessionBreakdownSourceRow::shareWidth() const {
  const double width = shareBar_->width();
  const double filled = row_.share >= 1 ? width : row_.share <= 0 ? 0 : width * row_.share;
  return std::max<double>(filled, kShareBarHeight);
}

void SessionBreakdownSourceRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Palette::appearance();
  paintRoundedSurface(painter, QRectF(rect()), 18, Palette::color(NamedColor::white, appearance, 0.03),
                      Palette::color(NamedColor::white, appearance, 0.06));
}

// ---- the sheet ---------------------------------------------------------------------------------

SessionBreakdownDetailSheet::SessionBreakdownDetailSheet(std::shared_ptr<const SessionView> view,
                                                         std::shared_ptr<SessionRequests> requests,
                                                         SessionBreakdownMetric metric, std::function<void()> dismiss,
                                                         QWidget* parent)
    : QWidget(parent),
      view_(std::move(view)),
      requests_(std::move(requests)),
      metric_(std::move(metric)),
      appearance_(Palette::appearance()) {
  setObjectName("sessionBreakdownDetailSheet");
  setAccessibleName(QString::fromStdString(metric_.label));
  setAttribute(Qt::WA_TranslucentBackground);
  setMinimumSize(SessionBreakdownDetailPresentation::kMinimumWidth, SessionBreakdownDetailPresentation::kMinimumHeight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("breakdownDetailScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);

  auto* content = new QWidget(scroll_);
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(20);

  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(10);
  pill_ = new StatePill(content);
  pill_->setObjectName("breakdownDetailPill");
  titles->addWidget(pill_, 0, Qt::AlignLeft);
  duration_ = makeLabel({}, Typography::monospacedDigits(34, FontWeight::bold), NamedColor::primary, content);
  duration_->setObjectName("breakdownDetailDuration");
  titles->addWidget(duration_);
  shareLine_ = makeLabel({}, Typography::font(TextStyle::subheadline), NamedColor::secondary, content, true);
  shareLine_->setObjectName("breakdownDetailShare");
  titles->addWidget(shareLine_);
  header->addLayout(titles, 1);
  close_ = new SheetCloseButton(QString::fromUtf8(SessionBreakdownDetailPresentation::kCloseLabel), content);
  close_->setObjectName("breakdownDetailClose");
  connect(close_, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] {
    if (dismiss) dismiss();
  });
  header->addWidget(close_, 0, Qt::AlignTop);
  column->addLayout(header);

  sources_ = new DashboardCard(
      {QString(), QString::fromUtf8(SessionBreakdownDetailPresentation::kSourcesSubtitle), std::nullopt, 0}, content);
  sources_->setObjectName("breakdownSourcesCard");
  empty_ = makeLabel(QString::fromUtf8(SessionBreakdownDetailPresentation::kNoSourcesText),
                     Typography::font(TextStyle::body), NamedColor::secondary, sources_, true);
  empty_->setObjectName("breakdownSourcesEmpty");
  sources_->contentLayout()->addWidget(empty_);
  list_ = new QWidget(sources_);
  auto* rows = new QVBoxLayout(list_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  sources_->contentLayout()->addWidget(list_);
  column->addWidget(sources_);
  column->addStretch(1);
  scroll_->setWidget(content);
  refresh();
}

void SessionBreakdownDetailSheet::refresh() {
  SessionBreakdownDetailPresentation next = SessionBreakdownDetailPresentation::of(*view_, metric_);
  if (drawn_ && next == shown_) return;
  drawn_ = true;
  pill_->setPresentation(next.pill);
  duration_->setText(qt(next.duration));
  shareLine_->setText(qt(next.shareLine));
  DashboardCard::Options options = sources_->options();
  options.title = qt(next.sourcesTitle);
  sources_->setOptions(options);
  showRows(next.rows);
  shown_ = std::move(next);
}

void SessionBreakdownDetailSheet::showRows(const std::vector<SessionBreakdownSourceRowPresentation>& rows) {
  empty_->setVisible(rows.empty());
  list_->setVisible(!rows.empty());
  bool sameRows = rows.size() == rows_.size();
  for (std::size_t i = 0; sameRows && i < rows.size(); ++i) sameRows = rows_[i]->row().id == rows[i].id;
  if (sameRows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (!(rows_[i]->row() == rows[i])) rows_[i]->setRow(rows[i]);
    return;
  }
  for (SessionBreakdownSourceRow* row : rows_) {
    list_->layout()->removeWidget(row);
    row->deleteLater();
  }
  rows_.clear();
  const std::shared_ptr<const SessionView> view = view_;
  const std::shared_ptr<SessionRequests> requests = requests_;
  for (const SessionBreakdownSourceRowPresentation& presentation : rows) {
    auto* row = new SessionBreakdownSourceRow(
        presentation, metric_.color,
        [this, view, requests](const RuleTarget& target, RuleClassification classification) {
          requests->classifyTarget(target, classification);
          accessibility::announce(*this, qt(view->interface.warningBanner.get().value_or("")));
        },
        list_);
    list_->layout()->addWidget(row);
    rows_.push_back(row);
  }
}

QSize SessionBreakdownDetailSheet::sizeHint() const {
  const int width = SessionBreakdownDetailPresentation::kMinimumWidth;
  const int content = scroll_->widget()->heightForWidth(width - scroll_->verticalScrollBar()->sizeHint().width());
  return {width, std::clamp(content, SessionBreakdownDetailPresentation::kMinimumHeight,
                            std::max(SessionBreakdownDetailPresentation::kMinimumHeight, maximumHeight()))};
}

void SessionBreakdownDetailSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), ModalSheet::kCornerRadius,
                      Palette::color(NamedColor::windowBackground, appearance_),
                      dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 38));
}

}  // namespace lanternmoss
