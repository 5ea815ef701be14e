#include "ui/screens/analytics/DashboardScreen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/AnalyticsCharts.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/HeroMetricTile.hpp"
#include "ui/kit/InsightBanner.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/ScreenScrollArea.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/DashboardRefresh.hpp"
#include "ui/presenters/SymbolName.hpp"
#include "ui/screens/analytics/DashboardRecordView.hpp"
#include "ui/screens/analytics/SessionBreakdownSheet.hpp"

namespace lanternmoss {

namespace {

constexpr AnalyticsPeriod kPeriods[] = {AnalyticsPeriod::today, AnalyticsPeriod::week, AnalyticsPeriod::month};
constexpr int kTrustDetailLines = 3;

QVBoxLayout* stack(QWidget* owner, int spacing) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

DashboardCard* card(const QString& title, const QString& subtitle, const QString& objectName, QWidget* parent) {
  auto* result = new DashboardCard({title, subtitle, std::nullopt, 0}, parent);
  result->setObjectName(objectName);
  return result;
}

// A text in place of missing data: secondary colour, the card's full width and at least
// `minimumHeight`, so the card keeps its size without data.
QLabel* missingDataText(const QString& objectName, int minimumHeight, Qt::Alignment alignment, QWidget* parent) {
  auto* label = makeLabel(QString(), Typography::font(TextStyle::body), NamedColor::secondary, parent, true);
  label->setObjectName(objectName);
  label->setMinimumHeight(minimumHeight);
  label->setAlignment(alignment);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return label;
}

// A grid section of adaptive columns.
QWidget* gridSection(const QString& objectName, int minimumColumn, const std::vector<QWidget*>& cards,
                     QWidget* parent) {
  auto* section = new QWidget(parent);
  section->setObjectName(objectName);
  auto* grid =
      new FlowGrid(minimumColumn, DashboardScreen::kGridSpacing, DashboardScreen::kGridSpacing, false, section);
  for (QWidget* item : cards) {
    item->setParent(section);
    grid->addWidget(item);
  }
  return section;
}

// A reliability tile's surface: white at 0.04 in a rounded rectangle of radius 16.
class TrustTile : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedSurface(painter, QRectF(rect()), 16, Palette::color(NamedColor::white, 0.04));
  }
};

// The scrolling page: as tall as its sections at the width it is given. Its grids' one-column
// height is no minimum of its own, or the page would end in a long empty stretch.
class SectionPage : public QWidget {
 public:
  using QWidget::QWidget;
  QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

}  // namespace

DashboardScreen::DashboardScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                                 QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)) {
  setObjectName("screen.analytics");
  scroll_ = makeScreenScrollArea(this, "analyticsScroll");

  auto* page = new SectionPage(scroll_);
  page->setObjectName("analyticsPage");
  page->setAutoFillBackground(false);
  column_ = stack(page, kSectionSpacing);
  column_->setSizeConstraint(QLayout::SetNoConstraint);
  banner_ = new QWidget(page);
  banner_->setObjectName("analyticsBannerSlot");
  stack(banner_, 0);
  column_->addWidget(banner_);
  column_->addWidget(buildRange(page));
  column_->addWidget(buildTiles(page));
  column_->addWidget(buildRecordCard(DashboardRecordKind::best, page));
  column_->addWidget(buildCharts(page));
  column_->addWidget(buildSourcesAndReliability(page));
  column_->addWidget(buildRecordGrid(page));
  column_->addStretch(1);
  setScreenPage(*scroll_, page);
  sheets_ = new SheetHost(this);
  sheets_->setObjectName("analyticsSheetHost");
  sheets_->raise();
  refresh();
}

QWidget* DashboardScreen::buildRange(QWidget* parent) {
  auto* range = card("Range", "Switch between day, week, and month views, then page through past periods.",
                     "analyticsRangeCard", parent);
  range->contentLayout()->setSpacing(14);
  // The segments are named by the periods' raw values.
  rangePicker_ = new SegmentedPicker(
      "Analytics Range", "analyticsRange", {{"today", "Day"}, {"week", "Week"}, {"month", "Month"}},
      [this](int index) {
        const AnalyticsPeriod period = kPeriods[index];
        // The coordinator ignores the period already shown.
        requests_->setAnalyticsPeriod(period);
      },
      range);
  range->contentLayout()->addWidget(rangePicker_);

  auto* row = new QHBoxLayout();
  BorderedButton::Look previousLook;
  previousLook.symbolName = "chevron.left"_symbol;
  previous_ = new BorderedButton("Previous", previousLook, range);
  previous_->setObjectName("analyticsPrevious");
  previous_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(previous_, &QAbstractButton::clicked, this, [this] { requests_->showPreviousAnalyticsPeriod(); });
  BorderedButton::Look nextLook;
  nextLook.symbolName = "chevron.right"_symbol;
  next_ = new BorderedButton("Next", nextLook, range);
  next_->setObjectName("analyticsNext");
  next_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(next_, &QAbstractButton::clicked, this, [this] { requests_->showNextAnalyticsPeriod(); });
  auto* block = new QVBoxLayout();
  block->setSpacing(4);
  periodTitle_ = makeLabel(QString(), Typography::font(TextStyle::headline, FontWeight::semibold), NamedColor::primary,
                           range, true);
  periodTitle_->setObjectName("analyticsPeriodTitle");
  periodTitle_->setAlignment(Qt::AlignCenter);
  periodDetail_ = makeLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary, range, true);
  periodDetail_->setObjectName("analyticsPeriodDetail");
  periodDetail_->setAlignment(Qt::AlignCenter);
  block->addWidget(periodTitle_);
  block->addWidget(periodDetail_);
  // The period block takes the width between the two buttons, at least 12 points from each, and
  // centres its lines in it.
  row->addWidget(previous_, 0, Qt::AlignVCenter);
  row->addSpacing(12);
  row->addLayout(block, 1);
  row->addSpacing(12);
  row->addWidget(next_, 0, Qt::AlignVCenter);
  range->contentLayout()->addLayout(row);
  return range;
}

QWidget* DashboardScreen::buildTiles(QWidget* parent) {
  std::vector<QWidget*> cards;
  for (const char* label : {"Focused", "Focus Rate", "Interruptions"}) {
    auto* tile = new HeroMetricTile(label, QString(), QString(), parent);
    tile->setObjectName(QStringLiteral("analyticsTile.") + label);
    tile->valueLabel()->setObjectName(QStringLiteral("analyticsTileValue.") + label);
    tiles_.push_back(tile);
    cards.push_back(tile);
  }
  return gridSection("analyticsTiles", kTileColumnMinimum, cards, parent);
}

QWidget* DashboardScreen::buildCharts(QWidget* parent) {
  const LocaleContext& locale = view_->locale();
  auto* trend = card("Focus Trend", "How your focus rate moved across this range.", "focusTrendCard", parent);
  trendChart_ = new FocusTrendChart(locale, trend);
  trendChart_->setFixedHeight(kAnalyticsCardContentHeight);
  trendEmpty_ = missingDataText("focusTrendEmpty", kAnalyticsCardContentHeight, Qt::AlignCenter, trend);
  trendEmpty_->setText(DashboardPresentation::kNoTrendText);
  trend->contentLayout()->addWidget(trendChart_);
  trend->contentLayout()->addWidget(trendEmpty_);

  auto* breakdown = card("Breakdown", "How time split across focus, neutral, phone, digital, away, and unknown.",
                         "breakdownCard", parent);
  breakdownChart_ = new DailyBreakdownChart(locale, breakdown);
  breakdownChart_->setFixedHeight(kAnalyticsCardContentHeight);
  breakdownEmpty_ = missingDataText("breakdownEmpty", kAnalyticsCardContentHeight, Qt::AlignCenter, breakdown);
  breakdownEmpty_->setText(DashboardPresentation::kNoBreakdownText);
  breakdown->contentLayout()->addWidget(breakdownChart_);
  breakdown->contentLayout()->addWidget(breakdownEmpty_);
  return gridSection("analyticsCharts", kCardColumnMinimum, {trend, breakdown}, parent);
}

QWidget* DashboardScreen::buildSourcesAndReliability(QWidget* parent) {
  auto* sources = card("Sources", "Where tracked session time was spent in this range.", "sourcesCard", parent);
  auto* content = new QWidget(sources);
  content->setMinimumHeight(kAnalyticsCardContentHeight);
  auto* column = stack(content, 14);
  std::vector<SegmentedPicker::Segment> segments;
  for (SourceCardTab tab : allSourceCardTabs()) segments.push_back({qt(rawValue(tab)), qt(title(tab))});
  sourceTabs_ = new SegmentedPicker(
      "Source Type", "sourceTab", std::move(segments),
      [this](int index) { chooseSourceTab(allSourceCardTabs().at(static_cast<std::size_t>(index))); }, content);
  column->addWidget(sourceTabs_);
  sourceList_ = new SourceBreakdownList(false, nullptr, content);
  sourceList_->setObjectName("sourcesList");
  column->addWidget(sourceList_);
  sourceEmpty_ = missingDataText("sourcesEmpty", kSourcesEmptyMinimumHeight, Qt::AlignLeft | Qt::AlignTop, content);
  column->addWidget(sourceEmpty_);
  column->addStretch(1);
  auto* footer = new QHBoxLayout();
  footer->addWidget(makeLabel(DashboardSourcesPresentation::kFooterText, Typography::font(TextStyle::caption),
                              NamedColor::secondary, content),
                    0, Qt::AlignVCenter);
  footer->addSpacing(12);
  footer->addStretch(1);
  breakdownButton_ = new BorderedButton("Session Breakdown", {}, content);
  breakdownButton_->setObjectName("sessionBreakdownButton");
  breakdownButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(breakdownButton_, &QAbstractButton::clicked, this, [this] { openSessionBreakdown(); });
  footer->addWidget(breakdownButton_, 0, Qt::AlignVCenter);
  column->addLayout(footer);
  sources->contentLayout()->addWidget(content);

  auto* reliability = card("Reliability", "The trust layer around the analytics.", "reliabilityCard", parent);
  auto* tiles = new QWidget(reliability);
  tiles->setMinimumHeight(kAnalyticsCardContentHeight);
  auto* tileColumn = stack(tiles, 14);
  for (const char* label : {"Camera", "Browser Extension", "Notifications", "Telemetry"}) {
    auto* tile = new TrustTile(tiles);
    tile->setObjectName(QStringLiteral("trustTile.") + label);
    auto* inner = stack(tile, 4);
    inner->setContentsMargins(12, 12, 12, 12);
    auto* row = new QHBoxLayout();
    row->addWidget(
        makeLabel(label, Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary, tile), 0,
        Qt::AlignVCenter);
    row->addStretch(1);
    auto* value = makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::semibold),
                            NamedColor::secondary, tile);
    value->setObjectName("trustValue");
    row->addWidget(value, 0, Qt::AlignVCenter);
    inner->addLayout(row);
    auto* detail = makeLineLimitedLabel(QString(), Typography::font(TextStyle::subheadline), NamedColor::secondary,
                                        kTrustDetailLines, tile);
    detail->setObjectName("trustDetail");
    inner->addWidget(detail);
    trustValues_.push_back(value);
    trustDetails_.push_back(detail);
    tileColumn->addWidget(tile);
  }
  tileColumn->addStretch(1);
  reliability->contentLayout()->addWidget(tiles);
  return gridSection("analyticsSources", kCardColumnMinimum, {sources, reliability}, parent);
}

DashboardCard* DashboardScreen::buildRecordCard(DashboardRecordKind kind, QWidget* parent) {
  const DashboardRecordCard& texts = dashboardRecordCard(kind);
  static const char* const names[] = {"recordCard.best", "recordCard.longestUninterrupted", "recordCard.worst"};
  auto* result = card(qt(texts.title), qt(texts.subtitle), names[static_cast<int>(kind)], parent);
  RecordSlot& slot = kind == DashboardRecordKind::best                   ? best_
                     : kind == DashboardRecordKind::longestUninterrupted ? longest_
                                                                         : worst_;
  slot.card = result;
  return result;
}

QWidget* DashboardScreen::buildRecordGrid(QWidget* parent) {
  return gridSection("analyticsRecords", kCardColumnMinimum,
                     {buildRecordCard(DashboardRecordKind::longestUninterrupted, parent),
                      buildRecordCard(DashboardRecordKind::worst, parent)},
                     parent);
}

DashboardCard* DashboardScreen::recordCard(DashboardRecordKind kind) const {
  switch (kind) {
    case DashboardRecordKind::best:
      return best_.card;
    case DashboardRecordKind::longestUninterrupted:
      return longest_.card;
    case DashboardRecordKind::worst:
      return worst_.card;
  }
  return nullptr;
}

SessionBreakdownSheet* DashboardScreen::sessionBreakdownSheet() const {
  return qobject_cast<SessionBreakdownSheet*>(sheets_->current());
}

void DashboardScreen::refresh() {
  const AnalyticsPeriodSnapshot& snapshot = view_->history.dashboardSnapshot.get().analytics;
  DashboardPresentation page = DashboardPresentation::make(snapshot);
  if (!shownPage_ || page != *shownPage_) refreshPeriod(page);
  shownPage_ = std::move(page);
  const AnalyticsPeriod period = view_->history.analyticsPeriod.get();
  for (int i = 0; i < 3; ++i)
    if (kPeriods[i] == period && rangePicker_->selected() != i) rangePicker_->setSelected(i);
  refreshCharts();
  refreshSources();
  refreshReliability();
  refreshRecord(DashboardRecordKind::best, best_);
  refreshRecord(DashboardRecordKind::longestUninterrupted, longest_);
  refreshRecord(DashboardRecordKind::worst, worst_);
  refreshSheet();
}

void DashboardScreen::refreshPeriod(const DashboardPresentation& page) {
  if (!shownPage_ || page.headline != shownPage_->headline || page.summaryLine != shownPage_->summaryLine ||
      page.bannerTint != shownPage_->bannerTint) {
    QLayout* slot = banner_->layout();
    while (QLayoutItem* item = slot->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    auto* insight = new InsightBanner(
        qt(page.headline), qt(page.summaryLine), page.bannerTint, page.bannerSymbol, std::nullopt, [] {}, banner_);
    insight->setObjectName("analyticsBanner");
    insight->titleLabel()->setObjectName("analyticsHeadline");
    insight->detailLabel()->setObjectName("analyticsSummary");
    slot->addWidget(insight);
  }
  periodTitle_->setText(qt(page.periodTitle));
  periodDetail_->setText(qt(page.periodDetail));
  periodDetail_->setVisible(!page.periodDetail.empty());
  previous_->setEnabled(page.previousEnabled);
  next_->setEnabled(page.nextEnabled);
  for (std::size_t i = 0; i < tiles_.size() && i < page.tiles.size(); ++i) {
    HeroMetricTile* tile = tiles_[i];
    DashboardCard::Options options = tile->options();
    if (options.subtitle != qt(*page.tiles[i].delta)) {
      options.subtitle = qt(*page.tiles[i].delta);
      tile->setOptions(options);
    }
    tile->setValue(qt(page.tiles[i].value));
  }
  trendChart_->setVisible(page.showsTrendChart);
  trendEmpty_->setVisible(!page.showsTrendChart);
  breakdownChart_->setVisible(page.showsBreakdownChart);
  breakdownEmpty_->setVisible(!page.showsBreakdownChart);
}

void DashboardScreen::refreshCharts() {
  const AnalyticsPeriodSnapshot& snapshot = view_->history.dashboardSnapshot.get().analytics;
  const Date now = view_->live.now.get();
  // The charts keep their model when nothing changed.
  if (!snapshot.focusTrend.empty()) trendChart_->setPoints(snapshot.focusTrend, now);
  if (!snapshot.dailyBreakdowns.empty()) breakdownChart_->setPoints(snapshot.dailyBreakdowns, now);
}

void DashboardScreen::refreshSources() {
  const AnalyticsPeriodSnapshot& snapshot = view_->history.dashboardSnapshot.get().analytics;
  DashboardSourcesPresentation sources = DashboardSourcesPresentation::make(snapshot, selectedSourceTab_);
  const int tabIndex = static_cast<int>(selectedSourceTab_);
  if (sourceTabs_->selected() != tabIndex) sourceTabs_->setSelected(tabIndex);
  if (shownSources_ && sources == *shownSources_) return;
  sourceList_->setVisible(!sources.rows.empty());
  sourceEmpty_->setVisible(sources.rows.empty());
  sourceList_->setRows(sources.rows, sources.totalSeconds);
  sourceEmpty_->setText(qt(sources.emptyText));
  breakdownButton_->setEnabled(sources.sessionBreakdownEnabled);
  shownSources_ = std::move(sources);
}

void DashboardScreen::refreshReliability() {
  std::vector<ReliabilityTile> tiles = reliabilityTiles(ReliabilityFacts::of(*view_));
  if (shownTrust_ && tiles == *shownTrust_) return;
  for (std::size_t i = 0; i < tiles.size() && i < trustValues_.size(); ++i) {
    trustValues_[i]->setText(qt(tiles[i].value));
    setLabelColor(*trustValues_[i], Palette::color(tiles[i].valueColor));
    trustDetails_[i]->setText(qt(tiles[i].detail));
  }
  shownTrust_ = std::move(tiles);
}

void DashboardScreen::refreshRecord(DashboardRecordKind kind, RecordSlot& slot) {
  const HistoryState& history = view_->history;
  const std::optional<SessionSnapshot>& record = kind == DashboardRecordKind::best ? history.bestSessionSnapshot.get()
                                                 : kind == DashboardRecordKind::longestUninterrupted
                                                     ? history.longestUninterruptedSessionSnapshot.get()
                                                     : history.worstSessionSnapshot.get();
  std::optional<DashboardRecordPresentation> presented;
  if (record) presented = DashboardRecordPresentation::make(*record, kind, view_->locale());
  const bool known = history.sessionRecordsKnown.get();
  if (slot.drawn && presented == slot.shown && known == slot.shownKnown) return;
  slot.drawn = true;
  slot.shown = presented;
  slot.shownKnown = known;
  auto* previous = qobject_cast<DashboardRecordView*>(slot.content);
  const QString previousHeadline = previous ? previous->headlineValue().text() : QString();
  if (slot.content) {
    slot.card->contentLayout()->removeWidget(slot.content);
    slot.content->deleteLater();
  }
  if (presented) {
    auto* view = new DashboardRecordView(*presented, slot.card);
    // A new record of the same kind rolls its headline's digits from the old value.
    view->headlineValue().rollFrom(previousHeadline);
    slot.content = view;
  } else {
    QLabel* empty = missingDataText(slot.card->objectName().replace("recordCard.", "recordEmpty."),
                                    kRecordEmptyMinimumHeight, Qt::AlignLeft | Qt::AlignVCenter, slot.card);
    // While the records are still being read after launch, the card claims nothing yet.
    if (known) empty->setText(qt(dashboardRecordCard(kind).emptyText));
    slot.content = empty;
  }
  slot.card->contentLayout()->addWidget(slot.content);
}

void DashboardScreen::chooseSourceTab(SourceCardTab tab) {
  selectedSourceTab_ = tab;
  refreshSources();
}

void DashboardScreen::openSessionBreakdown() {
  const AnalyticsPeriodSnapshot& snapshot = view_->history.dashboardSnapshot.get().analytics;
  selectedSessionUsageID_ = SessionBreakdownSheetPresentation::resolvedSessionUsageID(snapshot, selectedSessionUsageID_,
                                                                                      view_->live.currentSession.get());
  selectedSessionSourceTab_ = SessionSourceTab::apps;
  showsSessionBreakdown_ = true;
  auto* sheet = new SessionBreakdownSheet(
      [this](const std::string& id) {
        selectedSessionUsageID_ = id;
        refreshSheet();
      },
      [this](SessionSourceTab tab) {
        selectedSessionSourceTab_ = tab;
        refreshSheet();
      });
  sheets_->present(sheet, {.onEscape = [this] { closeSessionBreakdown(); }, .onReturn = nullptr});
  refreshSheet();
}

void DashboardScreen::closeSessionBreakdown() {
  showsSessionBreakdown_ = false;
  sheets_->dismiss();
}

void DashboardScreen::refreshSheet() {
  SessionBreakdownSheet* sheet = sessionBreakdownSheet();
  if (!showsSessionBreakdown_ || !sheet) return;
  sheet->setPresentation(SessionBreakdownSheetPresentation::make(
                             view_->history.dashboardSnapshot.get().analytics, selectedSessionUsageID_,
                             view_->live.currentSession.get(), selectedSessionSourceTab_, view_->locale()),
                         selectedSessionSourceTab_);
}

void DashboardScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // On every appearance the period is rebuilt in full, after the screen has drawn once.
  QTimer::singleShot(0, this, [this] { refreshAnalytics(); });
}

void DashboardScreen::refreshAnalytics() { refreshDashboardShowingFailure(*requests_, false); }

}  // namespace lanternmoss
