#include "ui/screens/sessions/SessionDetailSheet.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <initializer_list>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "model/RuleTargetKey.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/EventLogList.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/InsightBanner.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/SheetCloseButton.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/kit/StateTimelineView.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

constexpr const char* kCloseName = "Close Session Detail";

SheetCloseButton* closeButton(SessionRequests& requests, QWidget* parent) {
  auto* close = new SheetCloseButton(QString::fromUtf8(kCloseName), parent);
  close->setObjectName("sessionDetailClose");
  close->setToolTip(QString::fromUtf8(kCloseName));
  QObject::connect(close, &QAbstractButton::clicked, parent, [&requests] { requests.closeSessionDetail(); });
  return close;
}

QVBoxLayout* column(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// One state's time: its label, the time and its share of the whole session, on a plate of its
// tint.
class BreakdownTile : public QWidget {
 public:
  static constexpr double kCornerRadius = 18;

  BreakdownTile(const SessionStateBreakdownTile& tile, QWidget* parent) : QWidget(parent), tint_(tile.item.tint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("stateTile." + qt(tile.item.label));
    auto* layout = column(this, 10);
    layout->setContentsMargins(16, 16, 16, 16);
    const QColor color = Palette::color(tint_);
    label_ = new SymbolLabel(qt(tile.item.label), tile.item.systemImage,
                             Typography::font(TextStyle::subheadline, FontWeight::semibold), color, this);
    layout->addWidget(label_, 0, Qt::AlignLeft);
    duration_ = makeLabel(QString(), Typography::monospacedDigits(24, FontWeight::semibold), NamedColor::primary, this);
    duration_->setObjectName("stateTileDuration");
    layout->addWidget(duration_);
    share_ = makeLabel(QString(), Typography::font(TextStyle::caption), NamedColor::secondary, this);
    share_->setObjectName("stateTileShare");
    layout->addWidget(share_);
    layout->addStretch(1);
    // One text for a reader, so the share is never read apart from its state.
    accessibility::setRole(*this, QAccessible::StaticText);
    for (QWidget* part : std::initializer_list<QWidget*>{label_, duration_, share_}) accessibility::hideFromTree(*part);
    setTile(tile);
  }

  void setTile(const SessionStateBreakdownTile& tile) {
    duration_->setText(qt(tile.durationText));
    // One line, shrinking to three quarters of its size before it is cut.
    QFont font = Typography::monospacedDigits(24, FontWeight::semibold);
    const int room = std::max(1, width() - 32);
    if (QFontMetrics(font).horizontalAdvance(duration_->text()) > room) font.setPixelSize(18);
    duration_->setFont(font);
    share_->setText(qt(tile.shareText));
    setAccessibleName(qt(tile.spokenText()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    const QColor color = Palette::color(tint_);
    painter.fillPath(plate, withOpacity(color, 0.08));
    painter.setPen(QPen(withOpacity(color, 0.12), 1));
    painter.drawPath(plate);
  }

 private:
  NamedColor tint_;
  SymbolLabel* label_ = nullptr;
  QLabel* duration_ = nullptr;
  QLabel* share_ = nullptr;
};

// A summary fact: its label over its value on a faint rounded plate.
class SummaryRow : public QWidget {
 public:
  SummaryRow(const SessionSummaryFact& fact, QLabel*& value, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("summaryFact." + qt(fact.label));
    auto* layout = column(this, 6);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(makeLabel(qt(fact.label), Typography::font(TextStyle::caption, FontWeight::semibold),
                                NamedColor::secondary, this));
    value = makeLabel(qt(fact.value), Typography::font(TextStyle::subheadline, FontWeight::semibold),
                      NamedColor::primary, this, true);
    value->setObjectName("summaryFactValue");
    layout->addWidget(value);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(plate, QColor(255, 255, 255, 10));
  }
};

// The scrolled content is as tall as its width makes it: the one-column height of its grids
// is no minimum, or the sheet would scroll on into empty space.
class ScrolledContent : public QWidget {
 public:
  using QWidget::QWidget;
  QSize minimumSizeHint() const override { return {0, 0}; }
};

DashboardCard* card(const char* title, const char* subtitle, QWidget* parent) {
  auto* shown = new DashboardCard({QString::fromUtf8(title), QString::fromUtf8(subtitle), std::nullopt, 0}, parent);
  return shown;
}

}  // namespace

SessionDetailSheet::SessionDetailSheet(const SessionView& view, SessionRequests& requests, QWidget* parent)
    : QWidget(parent), view_(view), requests_(requests), appearance_(Palette::appearance()) {
  setObjectName("sessionDetailSheet");
  setAccessibleName(QStringLiteral("Session Detail"));
  setAttribute(Qt::WA_TranslucentBackground);
  // Takes the keyboard when presented, so that Escape reaches the host's close.
  setFocusPolicy(Qt::StrongFocus);
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);
  selectedID_ = view_.interface.selectedSessionID.get();

  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(view_.history.recentSessions);
  observer_->observe(view_.history.rules);
  observer_->observe(view_.interface.selectedSessionID);
  observer_->observe(view_.interface.selectedSessionSegments);
  observer_->observe(view_.interface.selectedSessionFrontmostAppEvents);
  observer_->observe(view_.interface.selectedSessionBrowserDomainEvents);
  observer_->observe(view_.live.currentSession);
  refresh();
}

SessionDetailSheet::~SessionDetailSheet() { observer_->stopObserving(); }

void SessionDetailSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), kCornerRadius, Palette::color(NamedColor::windowBackground, appearance_),
                      dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 38));
}

void SessionDetailSheet::refresh() {
  // Another session's classifications never carry over.
  if (view_.interface.selectedSessionID.get() != selectedID_) {
    selectedID_ = view_.interface.selectedSessionID.get();
    overrides_.clear();
  }
  const std::optional<SessionSnapshot> snapshot = view_.selectedSessionSnapshot();
  if (!snapshot) {
    if (!emptyPage_) emptyPage_ = buildEmpty();
    pages_->setCurrentWidget(emptyPage_);
    shownDetail_.reset();
    resizeFor(false);
    return;
  }
  if (!detailPage_) detailPage_ = buildDetail();
  pages_->setCurrentWidget(detailPage_);
  resizeFor(true);
  showDetail(SessionDetailPresentation::make(*snapshot, view_.interface.selectedSessionSegments.get(), view_.locale()),
             *snapshot);
  showSources();
}

void SessionDetailSheet::resizeFor(bool detail) {
  const QSize size =
      detail ? QSize(kDetailWidth, kDetailHeight) : QSize(kEmptyWidth + 2 * kPadding, kEmptyHeight + 2 * kPadding);
  if (size == this->size() && minimumSize() == size) return;
  setFixedSize(size);
  // The host centres its sheet again when the sheet asks for a new layout.
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

QWidget* SessionDetailSheet::buildEmpty() {
  auto* page = new QWidget(this);
  page->setObjectName("sessionDetailEmpty");
  auto* layout = column(page, 0);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  auto* empty = new EmptyStateCard(QStringLiteral("Session Detail"),
                                   QStringLiteral("Pick a session to inspect its timeline and summary."), page);
  empty->setObjectName("sessionDetailEmptyCard");
  empty->setMinimumSize(kEmptyWidth, kEmptyHeight);
  layout->addWidget(empty);
  // The close button lies over the card's top trailing corner.
  auto* close = closeButton(requests_, page);
  close->raise();
  close->move(kEmptyWidth + 2 * kPadding - 20 - SheetCloseButton::kSide, 20);
  pages_->addWidget(page);
  return page;
}

QWidget* SessionDetailSheet::buildDetail() {
  auto* page = new QWidget(this);
  page->setObjectName("sessionDetailPage");
  auto* layout = column(page, 0);
  scroll_ = new QScrollArea(page);
  scroll_->setObjectName("sessionDetailScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);
  // The scroll bar keeps clear of the sheet's rounded corners instead of squaring them off.
  for (Qt::Alignment end : {Qt::AlignTop, Qt::AlignBottom}) {
    auto* cornerGap = new QWidget;
    cornerGap->setFixedHeight(static_cast<int>(kCornerRadius));
    scroll_->addScrollBarWidget(cornerGap, end);
  }
  auto* content = new ScrolledContent;
  content->setObjectName("sessionDetailContent");
  sections_ = column(content, kSectionSpacing);
  sections_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  sections_->setSizeConstraint(QLayout::SetNoConstraint);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addStretch(1);
  share_ = new ShareMenuButton(QString(), QString(), std::nullopt, content);
  share_->setObjectName("sessionDetailShare");
  share_->setShareLook(ShareMenuButton::ShareLook::primaryCapsule);
  header->addWidget(share_, 0, Qt::AlignVCenter);
  header->addWidget(closeButton(requests_, content), 0, Qt::AlignVCenter);
  sections_->addLayout(header);

  timelineCard_ = new DashboardCard({QString(), QString(), std::nullopt, 0}, content);
  timelineCard_->setObjectName("sessionDetailTimelineCard");
  timeline_ = new StateTimelineView(false, timelineCard_);
  timeline_->setObjectName("sessionDetailTimeline");
  timelineCard_->contentLayout()->addWidget(timeline_);

  DashboardCard* breakdown = card("State Breakdown", "Time spent in each session state.", content);
  breakdown->setObjectName("sessionDetailBreakdownCard");
  auto* tileHolder = new QWidget(breakdown);
  auto* tiles = new FlowGrid(180, 12, 12, false, tileHolder);
  for (const SessionStateBreakdownTile& tile : SessionDetailPresentation::make({}, {}, {}).tiles) {
    auto* view = new BreakdownTile(tile, tileHolder);
    tiles->addWidget(view);
    tiles_.push_back(view);
  }
  breakdown->contentLayout()->addWidget(tileHolder);

  DashboardCard* sources = card("Sources", "Where attributable in-session time was spent.", content);
  sources->setObjectName("sessionDetailSourcesCard");
  sources->contentLayout()->addWidget(buildSources(sources));

  auto* lower = new QWidget(content);
  lower->setObjectName("sessionDetailLowerGrid");
  auto* grid = new FlowGrid(260, 16, 16, false, lower);
  DashboardCard* summary = card("Session Summary", "The shortest useful explanation of what happened.", lower);
  summary->setObjectName("sessionDetailSummaryCard");
  summary->contentLayout()->setSpacing(12);
  for (const SessionSummaryFact& fact : SessionDetailPresentation::summaryFacts({}, {})) {
    QLabel* value = nullptr;
    summary->contentLayout()->addWidget(new SummaryRow(fact, value, summary));
    factValues_.push_back(value);
  }
  summary->contentLayout()->addStretch(1);
  grid->addWidget(summary);
  DashboardCard* log = card("Event Log", "Lifecycle events and pause transitions.", lower);
  log->setObjectName("sessionDetailEventLogCard");
  eventLog_ = new EventLogList(view_.locale(), log);
  eventLog_->setObjectName("sessionDetailEventLog");
  log->contentLayout()->addWidget(eventLog_);
  eventLogEmpty_ = makeLabel(QString::fromUtf8(SessionDetailPresentation::kNoEventLogText),
                             Typography::font(TextStyle::body), NamedColor::secondary, log);
  eventLogEmpty_->setObjectName("sessionDetailEventLogEmpty");
  log->contentLayout()->addWidget(eventLogEmpty_);
  log->contentLayout()->addStretch(1);
  grid->addWidget(log);

  // The banner goes first once the verdict is known (showDetail).
  sections_->addWidget(timelineCard_);
  sections_->addWidget(breakdown);
  sections_->addWidget(sources);
  sections_->addWidget(lower);
  sections_->addStretch(1);
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);
  layout->addWidget(scroll_);
  pages_->addWidget(page);
  return page;
}

QWidget* SessionDetailSheet::buildSources(QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName("sessionDetailSources");
  auto* layout = column(holder, 14);
  std::vector<SegmentedPicker::Segment> segments;
  for (SessionSourceTab tab : allSessionSourceTabs()) {
    const std::string_view key = rawValue(tab);
    const std::string_view title = lanternmoss::title(tab);
    segments.push_back({QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                        QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))});
  }
  picker_ = new SegmentedPicker(
      QString::fromUtf8(SessionSourcesPresentation::kPickerTitle), "sessionSourceTab", std::move(segments),
      [this](int index) {
        tab_ = index == 1 ? SessionSourceTab::websites : SessionSourceTab::apps;
        showSources();
      },
      holder);
  layout->addWidget(picker_);
  sourcesExplanation_ = makeLabel(QString::fromUtf8(SessionSourcesPresentation::kExplanation),
                                  Typography::font(TextStyle::caption), NamedColor::secondary, holder, true);
  sourcesExplanation_->setObjectName("sessionSourcesExplanation");
  layout->addWidget(sourcesExplanation_);
  sourceList_ = new SourceBreakdownList(
      true,
      [this](const RuleTarget& target, RuleClassification classification) { saveSourceRule(target, classification); },
      holder);
  sourceList_->setObjectName("sessionSourceList");
  layout->addWidget(sourceList_);
  sourcesEmpty_ = makeLabel(QString(), Typography::font(TextStyle::body), NamedColor::secondary, holder, true);
  sourcesEmpty_->setObjectName("sessionSourcesEmpty");
  sourcesEmpty_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  sourcesEmpty_->setMinimumHeight(220);
  layout->addWidget(sourcesEmpty_);
  auto* footer = makeLabel(QString::fromUtf8(SessionSourcesPresentation::kFooter), Typography::font(TextStyle::caption),
                           NamedColor::secondary, holder);
  footer->setObjectName("sessionSourcesFooter");
  layout->addWidget(footer);
  return holder;
}

void SessionDetailSheet::showDetail(const SessionDetailPresentation& detail, const SessionSnapshot& snapshot) {
  if (!shownDetail_ || shownDetail_->verdict != detail.verdict) {
    auto* banner = new InsightBanner(
        qt(detail.verdict.title), qt(detail.verdict.detail), detail.verdict.tint, detail.verdict.systemImage,
        std::nullopt, [] {}, sections_->parentWidget());
    banner->setObjectName("sessionVerdict");
    if (banner_) {
      delete sections_->replaceWidget(banner_, banner);  // the old banner's layout item is ours
      banner_->deleteLater();
    } else {
      sections_->insertWidget(1, banner);
    }
    banner_ = banner;
  }
  if (!shownDetail_ || shownDetail_->timelineTitle != detail.timelineTitle ||
      shownDetail_->timelineCardSubtitle != detail.timelineCardSubtitle)
    timelineCard_->setOptions({qt(detail.timelineTitle), qt(detail.timelineCardSubtitle), std::nullopt, 0});
  timeline_->setSegments(view_.interface.selectedSessionSegments.get());
  share_->setShared(qt(detail.shareText), qt(detail.shareSubject));
  for (std::size_t i = 0; i < tiles_.size() && i < detail.tiles.size(); ++i)
    static_cast<BreakdownTile*>(tiles_[i])->setTile(detail.tiles[i]);
  for (std::size_t i = 0; i < factValues_.size() && i < detail.facts.size(); ++i)
    factValues_[i]->setText(qt(detail.facts[i].value));
  eventLog_->setEvents(snapshot.eventLog);
  eventLog_->setVisible(detail.hasEventLog);
  eventLogEmpty_->setVisible(!detail.hasEventLog);
  shownDetail_ = detail;
}

void SessionDetailSheet::showSources() {
  if (!sourceList_) return;
  shownSources_ =
      SessionSourcesPresentation::make(view_.selectedSessionUsage(), tab_, overrides_, view_.history.rules.get());
  picker_->setSelected(tab_ == SessionSourceTab::websites ? 1 : 0);
  const bool hasRows = !shownSources_.rows.empty();
  sourcesExplanation_->setVisible(hasRows);
  sourceList_->setVisible(hasRows);
  sourceList_->setRows(shownSources_.rows, shownSources_.totalSeconds);
  sourcesEmpty_->setVisible(!hasRows);
  sourcesEmpty_->setText(qt(shownSources_.emptyText));
}

void SessionDetailSheet::saveSourceRule(const RuleTarget& target, RuleClassification classification) {
  const bool saved = requests_.classifyTarget(target, classification);
  // The line that confirms it (or says why not) is drawn behind the sheet, not heard.
  accessibility::announce(*this, qt(view_.interface.warningBanner.get().value_or("")));
  if (!saved) return;
  overrides_[ruleTargetKey(target)] = classification;
  showSources();
}

}  // namespace lanternmoss
