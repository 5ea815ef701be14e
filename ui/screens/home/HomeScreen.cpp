#include "ui/screens/home/HomeScreen.hpp"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/HeroMetricTile.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/ScreenScrollArea.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/StateTimelineView.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/DashboardRefresh.hpp"
#include "ui/screens/home/HomePanel.hpp"
#include "ui/screens/home/HomeSignalsGrid.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"
#include "ui/screens/home/SessionBreakdownDetailSheet.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"

namespace lanternmoss {

namespace {

// A technical detail: its label over its value on a home panel.
QWidget* technicalDetailTile(const QString& title, const QString& objectName, QLabel*& value, QWidget* parent) {
  auto* tile = new HomePanel(16, parent);
  tile->setObjectName(objectName);
  tile->setOutline();
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);
  column->addWidget(
      makeLabel(title, Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary, tile));
  value = makeLineLimitedLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::semibold),
                               NamedColor::primary, 2, tile);
  value->setObjectName(objectName + "Value");
  column->addWidget(value);
  column->addStretch(1);
  return tile;
}

}  // namespace

HomeScreen::HomeScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                       MainLoop* loop, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)) {
  setObjectName("screen.home");
  if (!loop) {
    ownLoop_ = std::make_unique<QtMainLoop>();
    loop = ownLoop_.get();
  }
  animator_ = std::make_unique<LiveHeroAnimator>(
      *loop, Palette::appearance() == Appearance::dark,
      [this](bool showsRecovery) { return HomeStatePresentation::of(*view_, showsRecovery); },
      [this](HeroAnimatedValue value, Motion animation) { onAnimation(value, animation); });

  scroll_ = makeScreenScrollArea(this, "homeScroll");

  auto* page = new QWidget(scroll_);
  page->setObjectName("homePage");
  auto* column = homeColumn(page, kSectionSpacing);
  explainers_ = new SheetHost(this);
  explainers_->setObjectName("homeExplainerHost");
  hero_ = new LiveSessionHero(view_, requests_, explainers_, *loop, view_->clock(), page);
  column->addWidget(hero_);
  // Hidden, and so one section fewer, while there is nothing to show or set up.
  signals_ = new HomeSignalsGrid(view_, requests_, page);
  column->addWidget(signals_);
  column->addWidget(buildToday(page));
  timelineCard_ = buildTimeline(page);
  column->addWidget(timelineCard_);
  recentCard_ = buildRecent(page);
  column->addWidget(recentCard_);
  column->addStretch(1);
  setScreenPage(*scroll_, page);
  explainers_->raise();
  refresh();
}

HomeScreen::~HomeScreen() {
  animator_->cancel();
  // The loop may go before the hero (it may be this screen's own): nothing may wait on it then.
  hero_->finishAnimations();
}

HomeStatePresentation HomeScreen::statePresentation() const {
  return HomeStatePresentation::of(*view_, animator_->showsRecoveryCallout());
}

void HomeScreen::refresh() {
  const LiveHeroObservationKey key = LiveHeroObservationKey::of(*view_);
  if (shownKey_ && key != *shownKey_) animator_->handleLiveHeroChange(key);
  shownKey_ = key;
  refreshHero();
  refreshPage();
  // The hero makes its controls as the session changes, after the cards below it.
  if (QWidget* page = scroll_->widget(); page && page->layout()) followLayoutInTabOrder(*page->layout());
}

void HomeScreen::refreshHero() {
  const bool recovery = animator_->showsRecoveryCallout();
  const bool steady = showsSteadyFocusLayout(*view_, recovery);
  const HomeStatePresentation presentation = HomeStatePresentation::of(*view_, recovery);
  const TickingFigures figures = TickingFigures::of(*view_);
  // Before the content, so that a layout made anew shows the time from its first frame.
  hero_->showClock(figures.elapsedText);
  hero_->setContent(presentation, LiveSessionDetails::of(*view_, steady),
                    LiveSessionHero::layoutFor(view_->live.currentSession.get().has_value(), steady));
  SessionBreakdownSection* breakdown = hero_->breakdown();
  if (!breakdown) return;
  if (breakdown != connectedBreakdown_) {
    connectedBreakdown_ = breakdown;
    connect(breakdown, &SessionBreakdownSection::metricSelected, this, &HomeScreen::selectSessionBreakdownMetric);
  }
  breakdown->setContent(figures.breakdown,
                        presentation.pulses ? std::optional(presentation.flashTint()) : std::nullopt);
  breakdown->setPulseActive(animator_->pulseActive());
}

void HomeScreen::showSecond(const TickingFigures& figures) {
  hero_->showClock(figures.elapsedText);
  if (SessionBreakdownSection* breakdown = hero_->breakdown()) breakdown->setMetrics(figures.breakdown);
  // Its sources count the open segment up to now as the tiles do.
  if (breakdownSheet_) breakdownSheet_->refresh();
}

void HomeScreen::selectSessionBreakdownMetric(const SessionBreakdownMetric& metric) {
  explainers_->dismiss();
  auto* sheet = new SessionBreakdownDetailSheet(view_, requests_, metric, [this] { explainers_->dismiss(); });
  // Taller than its minimum as its sources need, as far as the screen allows.
  sheet->setMaximumHeight(std::max(SessionBreakdownDetailPresentation::kMinimumHeight, height() - 48));
  breakdownSheet_ = sheet;
  SheetHost::Behaviour behaviour;
  behaviour.onEscape = [this] { explainers_->dismiss(); };
  explainers_->present(sheet, std::move(behaviour));
}

std::optional<SessionBreakdownMetric> HomeScreen::selectedSessionBreakdownMetric() const {
  if (!breakdownSheet_ || explainers_->current() != breakdownSheet_) return std::nullopt;
  return breakdownSheet_->metric();
}

void HomeScreen::refreshPage() {
  HomePagePresentation page = HomePagePresentation::of(*view_);
  if (!shownPage_ || page != *shownPage_) {
    for (std::size_t i = 0; i < todayTiles_.size() && i < page.today.size(); ++i)
      todayTiles_[i]->setValue(qt(page.today[i].value));
    timelineCard_->setVisible(page.showsSessionTimeline);
    latestReason_->setText(qt(page.latestReason));
    currentTrigger_->setText(qt(page.currentTrigger));
  }
  signals_->setPresentation(HomeSignalsGridPresentation::of(*view_));
  if (breakdownSheet_) breakdownSheet_->refresh();
  // The views keep unchanged blocks and rows as they are.
  if (page.showsSessionTimeline) timeline_->setSegments(view_->live.currentSegments.get());
  showRecentSessions(page.recentSessions);
  shownPage_ = std::move(page);
}

void HomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // On every appearance: the day's figures afresh, and the hero takes the current moment.
  QTimer::singleShot(0, this, [this] { refreshDashboard(); });
  animator_->handleLiveHeroChange(LiveHeroObservationKey::of(*view_));
  refreshHero();
}

void HomeScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  animator_->cancel();
  hero_->finishAnimations();
}

void HomeScreen::refreshDashboard() { refreshDashboardShowingFailure(*requests_, true); }

void HomeScreen::onAnimation(HeroAnimatedValue value, Motion animation) {
  switch (value) {
    case HeroAnimatedValue::flashOpacity:
      hero_->setFlash(animator_->flashTint(), animator_->flashOpacity(), animation);
      return;
    case HeroAnimatedValue::recoveryCallout:
      refreshHero();
      return;
    case HeroAnimatedValue::pulse:
      if (SessionBreakdownSection* breakdown = hero_->breakdown()) breakdown->setPulseActive(animator_->pulseActive());
      return;
  }
}

QWidget* HomeScreen::buildToday(QWidget* parent) {
  auto* section = new QWidget(parent);
  section->setObjectName("homeToday");
  auto* column = homeColumn(section, 12);
  auto* title = makeLabel(QStringLiteral("Today"), Typography::font(TextStyle::title3, FontWeight::semibold),
                          NamedColor::primary, section);
  title->setObjectName("homeTodayTitle");
  column->addWidget(title);
  auto* grid = new QWidget(section);
  grid->setObjectName("homeTodayGrid");
  todayGrid_ = new FlowGrid(kTodayColumnMinimum, 16, 16, true, grid);
  const HomePagePresentation page = HomePagePresentation::of(*view_);
  for (const HomeMetricTileValue& value : page.today) {
    auto* tile = new HeroMetricTile(qt(value.label), qt(value.value),
                                    value.delta ? std::optional<QString>(qt(*value.delta)) : std::nullopt, grid);
    tile->setObjectName("todayTile." + qt(value.label));
    todayGrid_->addWidget(tile);
    todayTiles_.push_back(tile);
  }
  column->addWidget(grid);
  return section;
}

DashboardCard* HomeScreen::buildTimeline(QWidget* parent) {
  auto* card = new DashboardCard(
      {QStringLiteral("Session Timeline"),
       QStringLiteral("See how focus and interruptions changed during this session."), std::nullopt, 0},
      parent);
  card->setObjectName("sessionTimelineCard");
  auto* content = new QWidget(card);
  auto* column = homeColumn(content, 16);
  timeline_ = new StateTimelineView(true, content);
  timeline_->setObjectName("sessionStateTimeline");
  column->addWidget(timeline_);

  technicalToggle_ = new QToolButton(content);
  technicalToggle_->setObjectName("technicalDetailsToggle");
  technicalToggle_->setText(QStringLiteral("Technical Details"));
  technicalToggle_->setAccessibleName(QStringLiteral("Technical Details"));
  technicalToggle_->setCheckable(true);
  technicalToggle_->setChecked(false);
  technicalToggle_->setAutoRaise(true);
  technicalToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  technicalToggle_->setArrowType(Qt::RightArrow);
  column->addWidget(technicalToggle_, 0, Qt::AlignLeft);

  technicalDetails_ = new QWidget(content);
  technicalDetails_->setObjectName("technicalDetailsGrid");
  auto* grid = new FlowGrid(kTechnicalColumnMinimum, 16, 16, false, technicalDetails_);
  grid->setContentsMargins(0, 12, 0, 0);
  grid->addWidget(
      technicalDetailTile(QStringLiteral("Latest Reason"), "latestReasonTile", latestReason_, technicalDetails_));
  grid->addWidget(
      technicalDetailTile(QStringLiteral("Current Trigger"), "currentTriggerTile", currentTrigger_, technicalDetails_));
  technicalDetails_->setVisible(false);
  column->addWidget(technicalDetails_);
  connect(technicalToggle_, &QToolButton::toggled, this, [this](bool open) {
    technicalToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    technicalDetails_->setVisible(open);
  });
  card->contentLayout()->addWidget(content);
  return card;
}

DashboardCard* HomeScreen::buildRecent(QWidget* parent) {
  auto* card = new DashboardCard(
      {QStringLiteral("Recent Sessions"), QStringLiteral("Recent sessions and what shaped them."), std::nullopt, 0},
      parent);
  card->setObjectName("recentSessionsCard");
  return card;
}

void HomeScreen::showRecentSessions(const std::vector<HomeRecentSessionRow>& rows) {
  const std::vector<SessionSnapshot>& recent = view_->history.recentSessions.get();
  // The first rows of the coordinator's list, in its order (the presentation took them so).
  const auto snapshotAt = [&](std::size_t i) -> const SessionSnapshot& { return recent[i]; };
  std::vector<std::string> ids;
  for (const HomeRecentSessionRow& row : rows) ids.push_back(row.sessionID);
  if (recentList_ && ids == recentIDs_) {
    for (std::size_t i = 0; i < rows.size(); ++i) recentRows_[i]->setSnapshot(snapshotAt(i), rows[i].isSelected);
    return;
  }
  if (recentList_) {
    recentCard_->contentLayout()->removeWidget(recentList_);
    recentList_->deleteLater();
  }
  recentRows_.clear();
  recentIDs_ = std::move(ids);
  recentList_ = new QWidget(recentCard_);
  recentList_->setObjectName("recentSessionsContent");
  auto* column = homeColumn(recentList_, 12);
  if (rows.empty()) {
    auto* empty = makeLabel(qt(HomePagePresentation::kNoRecentSessionsText), Typography::font(TextStyle::body),
                            NamedColor::secondary, recentList_, true);
    empty->setObjectName("recentSessionsEmpty");
    column->addWidget(empty);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* row = new SessionSnapshotRow(snapshotAt(i), rows[i].isSelected, view_->locale(), recentList_);
    row->setObjectName("recentSessionRow");
    connect(row, &QAbstractButton::clicked, this,
            [requests = requests_, id = rows[i].sessionID] { requests->openSessionDetail(id); });
    column->addWidget(row);
    recentRows_.push_back(row);
  }
  recentCard_->contentLayout()->addWidget(recentList_);
}

}  // namespace lanternmoss
