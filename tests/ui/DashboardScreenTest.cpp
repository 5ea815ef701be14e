// The analytics screen laid out offscreen over a real coordinator on a temporary database: the
// rebuild on appearance and on each change of range, the pager at the current period, the
// tiles and sources of stored sessions, the session breakdown sheet, an empty profile's texts
// at their cards' full heights, and a refresh that fails.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "tests/ui/TextLines.hpp"
#include "ui/kit/AnalyticsCharts.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/HeroMetricTile.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/screens/analytics/DashboardRecordView.hpp"
#include "ui/screens/analytics/DashboardScreen.hpp"
#include "ui/screens/analytics/SessionBreakdownSheet.hpp"

namespace lanternmoss::test {
namespace {

void settleDashboard() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

QStringList rowNames(const SourceBreakdownList& list) {
  QStringList names;
  for (SourceBreakdownRow* row : list.rows()) names << row->nameLabel()->text();
  return names;
}

class DashboardScreenWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    coordinator().interface.selectedDestination.set(AppDestination::analytics);
    rebuilds = coordinator().history.dashboardSnapshot.subscribe([this](const DashboardSnapshot&) { ++snapshots; });
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }

  std::unique_ptr<DashboardScreen> show(int width = 1000) {
    auto screen = std::make_unique<DashboardScreen>(coordinator().shared_from_this(), coordinator().shared_from_this());
    screen->resize(width, 2400);
    screen->show();
    settleDashboard();
    return screen;
  }
  // The window's observer: a redraw after the coordinator changed.
  void redraw(DashboardScreen& screen) {
    screen.refresh();
    settleDashboard();
  }

  // A stopped session of today (the harness's clock stands at Tuesday 2026-03-10 09:00 UTC)
  // that started `hoursAgo` hours before now, with its applications each used for `seconds`.
  std::string seedSession(const std::string& goal, double hoursAgo,
                          const std::vector<std::pair<std::string, double>>& apps) {
    BucketStore& store = coordinator().store();
    const Date start = harness.clock().now() - hoursAgo * 3600;
    const std::string id =
        store
            .createSession(SamplingMode::standard, goal, false, FocusScoringMode::strict, FocusSessionMode::cameraLess,
                           false, false, SessionOrigin::manual, "manual", start)
            .session.id;
    Date at = start;
    for (const auto& [name, seconds] : apps) {
      store.appendEvent(BucketID::rawFrontmostApp, id, at, FrontmostAppEventPayload{"x11." + name, name, 7, {}});
      store.recordDerivedState(id, SessionState::focused, "productive_app", {}, at);
      at += seconds;
    }
    store.recordDerivedState(id, SessionState::neutral, "neutral_app", {}, at);
    store.stopSession(id, "manual", at);
    return id;
  }

  CoordinatorHarness harness;
  int snapshots = 0;
  Subscription rebuilds;
};

TEST_F(DashboardScreenWidgets, ShowingAndEachNewRangeRebuildTheSnapshotOnceAndThePagerStopsAtNow) {
  seedSession("Essay", 3, {{"Editor", 1200}, {"Browser", 600}});
  coordinator().reloadFromStore();
  snapshots = 0;
  auto screen = show();
  EXPECT_EQ(snapshots, 1) << "the refresh on appearance";
  EXPECT_EQ(screen->findChild<QLabel*>("analyticsPeriodTitle")->text(), "Today");
  EXPECT_EQ(screen->tiles()[0]->valueLabel()->text(), "00:30:00");
  EXPECT_EQ(screen->findChild<QLabel*>("analyticsHeadline")->text(), "Today is trending cleanly.");
  EXPECT_EQ(screen->rangePicker()->selected(), 0);
  EXPECT_TRUE(screen->previousButton()->isEnabled());
  EXPECT_FALSE(screen->nextButton()->isEnabled()) << "the current day has no next";

  struct Step {
    const char* segment;
    AnalyticsPeriod period;
    int rebuilds;
    const char* title;
  };
  const Step steps[] = {{"analyticsRange.week", AnalyticsPeriod::week, 1, "This Week"},
                        {"analyticsRange.week", AnalyticsPeriod::week, 0, "This Week"},
                        {"analyticsRange.month", AnalyticsPeriod::month, 1, "March 2026"},
                        {"analyticsRange.today", AnalyticsPeriod::today, 1, "Today"}};
  for (const Step& step : steps) {
    snapshots = 0;
    auto* segment = screen->findChild<QAbstractButton*>(step.segment);
    ASSERT_NE(segment, nullptr) << step.segment;
    segment->click();
    redraw(*screen);
    EXPECT_EQ(snapshots, step.rebuilds) << step.segment;
    EXPECT_EQ(coordinator().history.analyticsPeriod.get(), step.period);
    EXPECT_EQ(screen->findChild<QLabel*>("analyticsPeriodTitle")->text(), step.title);
    EXPECT_TRUE(screen->rangePicker()->segment(static_cast<int>(step.period))->isChecked());
    if (step.period == AnalyticsPeriod::month) {
      // March seen on the 10th: the line ends at today, the axis runs to the 31st.
      EXPECT_EQ(screen->trendChart()->model().points.size(), 10u);
      EXPECT_EQ(screen->trendChart()->model().xTicks.back().label, "31");
    }
  }

  // A day back: nothing was focused, and Next leads back to today.
  screen->previousButton()->click();
  redraw(*screen);
  EXPECT_EQ(screen->findChild<QLabel*>("analyticsHeadline")->text(),
            screen->findChild<QLabel*>("analyticsPeriodTitle")->text() + " is waiting for more sessions.");
  EXPECT_TRUE(screen->nextButton()->isEnabled());
  screen->nextButton()->click();
  redraw(*screen);
  EXPECT_FALSE(screen->nextButton()->isEnabled());
}

TEST_F(DashboardScreenWidgets, TheSourcesCardListsTheTabsSourcesAndItsTabIsTheScreensOwn) {
  seedSession("Essay", 3, {{"Editor", 1200}, {"Browser", 600}, {"Terminal", 60}});
  coordinator().reloadFromStore();
  auto screen = show();
  EXPECT_EQ(rowNames(*screen->sourceList()), (QStringList{"Editor", "Browser", "Terminal"}));
  snapshots = 0;
  screen->findChild<QAbstractButton*>("sourceTab.websites")->click();
  settleDashboard();
  EXPECT_EQ(screen->selectedSourceTab(), SourceCardTab::websites);
  EXPECT_FALSE(screen->sourceList()->isVisible());
  auto* empty = screen->findChild<QLabel*>("sourcesEmpty");
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), "No website data yet.");
  EXPECT_GE(empty->height(), DashboardScreen::kSourcesEmptyMinimumHeight);
  EXPECT_EQ(snapshots, 0) << "a tab asks nothing of the coordinator";
  screen->findChild<QAbstractButton*>("sourceTab.apps")->click();
  settleDashboard();
  EXPECT_EQ(rowNames(*screen->sourceList()).size(), 3);
}

TEST_F(DashboardScreenWidgets, TheBreakdownSheetListsTheSourcesOfTheChosenSession) {
  seedSession("Essay", 5, {{"Editor", 1200}, {"Terminal", 300}});
  seedSession("Reading", 2, {{"Viewer", 900}});
  coordinator().reloadFromStore();
  auto screen = show();
  ASSERT_TRUE(screen->sessionBreakdownButton()->isEnabled());
  screen->sessionBreakdownButton()->click();
  settleDashboard();
  ASSERT_TRUE(screen->showsSessionBreakdown());
  SessionBreakdownSheet* sheet = screen->sessionBreakdownSheet();
  ASSERT_NE(sheet, nullptr);
  // The rows scroll inside the card and let the card show between them.
  ASSERT_NE(sheet->list()->scrollArea(), nullptr);
  EXPECT_FALSE(sheet->list()->scrollArea()->widget()->autoFillBackground());
  const SessionBreakdownSheetPresentation& shown = sheet->presentation();
  ASSERT_EQ(shown.choices.size(), 2u);
  // The first listed session, with every application of it.
  const QString first = sheet->sessionPicker()->currentText();
  EXPECT_EQ(sheet->card()->titleLabel()->text(), first);
  EXPECT_EQ(sheet->card()->subtitleLabel()->text(), "Only the portion inside today is counted.");
  const QStringList firstRows = rowNames(*sheet->list());
  EXPECT_TRUE(firstRows == QStringList({"Editor", "Terminal"}) || firstRows == QStringList({"Viewer"}))
      << firstRows.join(",").toStdString();

  // The other session from the menu; the tab stays.
  sheet->tabPicker()->segment(1)->click();
  settleDashboard();
  EXPECT_EQ(screen->selectedSessionSourceTab(), SessionSourceTab::websites);
  EXPECT_EQ(sheet->findChild<QLabel*>("sessionBreakdownListEmpty")->text(), "No website data yet for this session.");
  const int other = sheet->sessionPicker()->currentIndex() == 0 ? 1 : 0;
  sheet->sessionPicker()->setCurrentIndex(other);
  Q_EMIT sheet->sessionPicker()->activated(other);
  settleDashboard();
  EXPECT_EQ(screen->selectedSessionSourceTab(), SessionSourceTab::websites);
  sheet->tabPicker()->segment(0)->click();
  settleDashboard();
  const QStringList otherRows = rowNames(*sheet->list());
  EXPECT_NE(otherRows, firstRows);
  EXPECT_EQ(sheet->card()->titleLabel()->text(), sheet->sessionPicker()->currentText());

  // Escape closes it; the next opening keeps the chosen session and resets the tab.
  sheet->tabPicker()->segment(1)->click();
  QTest::keyClick(&screen->sheetHost(), Qt::Key_Escape);
  settleDashboard();
  EXPECT_FALSE(screen->showsSessionBreakdown());
  EXPECT_EQ(screen->sessionBreakdownSheet(), nullptr);
  screen->sessionBreakdownButton()->click();
  settleDashboard();
  EXPECT_EQ(screen->selectedSessionSourceTab(), SessionSourceTab::apps);
  EXPECT_EQ(rowNames(*screen->sessionBreakdownSheet()->list()), otherRows);
}

TEST_F(DashboardScreenWidgets, AnEmptyProfileShowsEveryEmptyTextAtItsCardsFullHeight) {
  auto screen = show();
  EXPECT_EQ(screen->findChild<QLabel*>("analyticsHeadline")->text(), "Today is waiting for more sessions.");
  // The builder gives every day of the period a point, but none holds tracked time: each chart
  // card says so at the chart's full height instead of drawing a flat zero.
  const auto expectEmptyCharts = [&] {
    EXPECT_FALSE(screen->trendChart()->isVisible());
    EXPECT_FALSE(screen->breakdownChart()->isVisible());
    for (const char* name : {"focusTrendEmpty", "breakdownEmpty"}) {
      auto* empty = screen->findChild<QLabel*>(name);
      ASSERT_NE(empty, nullptr);
      EXPECT_TRUE(empty->isVisible()) << name;
      EXPECT_GE(empty->height(), DashboardScreen::kAnalyticsCardContentHeight) << name;
    }
    EXPECT_EQ(screen->findChild<QLabel*>("focusTrendEmpty")->text(), "No chart data yet.");
    EXPECT_EQ(screen->findChild<QLabel*>("breakdownEmpty")->text(), "No breakdown data yet.");
  };
  ASSERT_EQ(coordinator().history.dashboardSnapshot.get().analytics.focusTrend.size(), 1u);
  expectEmptyCharts();
  EXPECT_EQ(screen->findChild<QLabel*>("sourcesEmpty")->text(), "No app data yet.");
  EXPECT_GE(screen->findChild<QLabel*>("sourcesEmpty")->height(), DashboardScreen::kSourcesEmptyMinimumHeight);
  EXPECT_FALSE(screen->sessionBreakdownButton()->isEnabled());
  for (DashboardRecordKind kind :
       {DashboardRecordKind::best, DashboardRecordKind::longestUninterrupted, DashboardRecordKind::worst}) {
    DashboardCard* card = screen->recordCard(kind);
    auto* empty = card->findChild<QLabel*>(card->objectName().replace("recordCard.", "recordEmpty."));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text().toStdString(), dashboardRecordCard(kind).emptyText);
    EXPECT_GE(empty->height(), DashboardScreen::kRecordEmptyMinimumHeight);
  }
  EXPECT_EQ(screen->tiles()[1]->valueLabel()->text(), "0%");
  // The page ends with its last section: the grids' one-column height is not its minimum.
  QWidget* page = screen->scrollArea()->widget();
  EXPECT_EQ(page->height(),
            std::max(screen->scrollArea()->viewport()->height(), page->layout()->totalHeightForWidth(page->width())));

  // A snapshot without day points (the one before the first refresh) says the same.
  const int trendCardHeight = screen->findChild<DashboardCard*>("focusTrendCard")->height();
  DashboardSnapshot bare = coordinator().history.dashboardSnapshot.get();
  bare.analytics.focusTrend.clear();
  bare.analytics.dailyBreakdowns.clear();
  coordinator().history.dashboardSnapshot.set(bare);
  redraw(*screen);
  expectEmptyCharts();

  // A session today: both charts draw, and the cards keep their size.
  seedSession("Essay", 3, {{"Editor", 1200}});
  coordinator().reloadFromStore();
  coordinator().refreshDashboardSnapshot(false);
  redraw(*screen);
  EXPECT_TRUE(screen->trendChart()->isVisible());
  EXPECT_TRUE(screen->breakdownChart()->isVisible());
  EXPECT_FALSE(screen->findChild<QLabel*>("focusTrendEmpty")->isVisible());
  EXPECT_EQ(screen->trendChart()->height(), DashboardScreen::kAnalyticsCardContentHeight);
  EXPECT_EQ(screen->breakdownChart()->model().bars.size(), 1u);
  EXPECT_EQ(screen->findChild<DashboardCard*>("focusTrendCard")->height(), trendCardHeight);
}

TEST_F(DashboardScreenWidgets, ARecordAppearsInItsOwnCardAndOnlyTheBestOffersSharing) {
  seedSession("Essay", 3, {{"Editor", 1200}});
  coordinator().reloadFromStore();
  auto screen = show();
  auto* best = screen->recordCard(DashboardRecordKind::best)->findChild<DashboardRecordView*>();
  ASSERT_NE(best, nullptr);
  EXPECT_NE(best->shareButton(), nullptr);
  EXPECT_EQ(best->findChild<QLabel*>("recordHeadlineValue")->text(), "00:20:00");
  // Wide, the title takes the left column's whole width, up to 18 points before the right one.
  ASSERT_EQ(best->heroArrangement()->arrangement(), 0);
  auto* title = best->findChild<QLabel*>("recordSessionTitle");
  const QWidget* right = best->findChild<QWidget*>("recordHeadlineMetric")->parentWidget();
  EXPECT_EQ(title->mapTo(best->heroArrangement(), QPoint(title->width(), 0)).x() + 18, right->x());
  EXPECT_EQ(best->shareButton()->shareLook(), ShareMenuButton::ShareLook::capsule);
  auto* longest = screen->recordCard(DashboardRecordKind::longestUninterrupted)->findChild<DashboardRecordView*>();
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->shareButton(), nullptr);
  // Copying hands over the share text unchanged.
  best->shareButton()->copyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), best->presentation().shareText);
}

// At launch the records are read after the window shows: until they arrive a card claims
// neither a record nor that there is none, and keeps its height.
TEST_F(DashboardScreenWidgets, ARecordCardClaimsNothingUntilTheRecordsAreKnown) {
  coordinator().history.sessionRecordsKnown.set(false);
  auto screen = show();
  const auto emptyLabel = [&](DashboardRecordKind kind) {
    // A replaced label is deleted later; it must not be the one found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DashboardCard* card = screen->recordCard(kind);
    return card->findChild<QLabel*>(card->objectName().replace("recordCard.", "recordEmpty."));
  };
  for (DashboardRecordKind kind :
       {DashboardRecordKind::best, DashboardRecordKind::longestUninterrupted, DashboardRecordKind::worst}) {
    QLabel* empty = emptyLabel(kind);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->text().isEmpty()) << empty->text().toStdString();
    EXPECT_GE(empty->height(), DashboardScreen::kRecordEmptyMinimumHeight);
  }

  // Known to be none: the cards say how to earn them.
  coordinator().history.sessionRecordsKnown.set(true);
  redraw(*screen);
  EXPECT_EQ(emptyLabel(DashboardRecordKind::best)->text().toStdString(),
            dashboardRecordCard(DashboardRecordKind::best).emptyText);

  // Arrived: the record takes the card.
  seedSession("Essay", 3, {{"Editor", 1200}});
  coordinator().history.sessionRecordsKnown.set(false);
  redraw(*screen);
  coordinator().reloadFromStore();
  redraw(*screen);
  ASSERT_NE(screen->recordCard(DashboardRecordKind::best)->findChild<DashboardRecordView*>(), nullptr);
}

TEST_F(DashboardScreenWidgets, ANewBestSessionRollsTheRecordsHeadlineFromTheOldValue) {
  seedSession("Essay", 5, {{"Editor", 1200}});
  coordinator().reloadFromStore();
  auto screen = show();
  const QPointer<DashboardRecordView> old =
      screen->recordCard(DashboardRecordKind::best)->findChild<DashboardRecordView*>();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->headlineValue().text(), "00:20:00");

  MotionAllowed motion;
  seedSession("Thesis", 3, {{"Editor", 1800}});
  coordinator().reloadFromStore();
  redraw(*screen);
  DashboardRecordView* best = nullptr;
  for (auto* view : screen->recordCard(DashboardRecordKind::best)->findChildren<DashboardRecordView*>())
    if (view != old) best = view;
  ASSERT_NE(best, nullptr);
  ASSERT_TRUE(best->isVisible());
  best->headlineValue().grab();
  EXPECT_EQ(best->headlineValue().text(), "00:30:00");
  EXPECT_EQ(best->headlineValue().lastRollFrom(), "00:20:00");
}

TEST_F(DashboardScreenWidgets, ReliabilityTilesShowTheStatusesAndCutALongDetailAfterItsThirdLine) {
  for (int width : {700, 1000}) {
    auto screen = show(width);
    std::vector<QLabel*> values;
    std::vector<QLabel*> details;
    for (const char* label : {"Camera", "Browser Extension", "Notifications", "Telemetry"}) {
      auto* tile = screen->findChild<QWidget*>(QStringLiteral("trustTile.") + label);
      ASSERT_NE(tile, nullptr) << label;
      values.push_back(tile->findChild<QLabel*>("trustValue"));
      details.push_back(tile->findChild<QLabel*>("trustDetail"));
    }
    EXPECT_EQ(values[0]->text().toStdString(), cameraStatusTitle(coordinator()));
    EXPECT_EQ(values[1]->text().toStdString(), browserStatusTitle(coordinator()));
    EXPECT_EQ(details[1]->text().toStdString(), browserStatusDetail(coordinator()));
    EXPECT_EQ(values[3]->text(), "Not Configured");
    // Each detail has the lines it needs at its width, three at the most.
    for (QLabel* detail : details) {
      EXPECT_EQ(detail->height(), std::min(detail->heightForWidth(detail->width()), heightOfLines(detail->font(), 3)))
          << width << ": " << detail->text().toStdString();
    }
  }
}

TEST_F(DashboardScreenWidgets, ARefreshThatFailsOnAppearanceGoesToTheBannerAndThePageStillDraws) {
  harness.rows("DROP TABLE state_segments; DROP TABLE focus_sessions; DROP TABLE bucket_events");
  coordinator().forgetPeriodFigures();
  auto screen = show();
  const std::optional<std::string> banner = coordinator().interface.warningBanner.get();
  ASSERT_TRUE(banner.has_value());
  // In the program's words; SQLite's own ("no such table") is in the log.
  EXPECT_EQ(banner->rfind("Lanternmoss could not read or save its data.", 0), 0u) << *banner;
  EXPECT_EQ(screen->tiles().size(), 3u);
  EXPECT_EQ(screen->findChild<QLabel*>("analyticsPeriodTitle")->text(), "Today");
}

}  // namespace
}  // namespace lanternmoss::test
