// The session history views laid out offscreen: the state timeline's strip, its blocks and
// its following of the newest one; the event log's columns; and, fed from a real
// coordinator's observed values through the window's observer, rows updated in place and left
// alone by redraws that do not concern them. The session row and the source list: texts,
// clicks and the classify action.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/ui/EventTally.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/EventLogList.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/RuleBadges.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/StateTimelineView.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;

const LocaleContext kGermanLocale{"de_DE", "UTC"};

StateSegmentRecord liveSegment(std::int64_t id, S state, double from, double to) {
  StateSegmentRecord record;
  record.id = id;
  record.sessionID = "S";
  record.state = state;
  record.startedAt = kHarnessStart + from;
  record.endedAt = kHarnessStart + to;
  return record;
}

void settleHistory() { QApplication::processEvents(); }

template <class W>
std::vector<QPointer<W>> tracked(const std::vector<W*>& widgets) {
  return {widgets.begin(), widgets.end()};
}

TEST(StateTimelineView, DrawsBlocksAsWideAsTheirShareInAStripFiftyHigh) {
  StateTimelineView timeline(false);
  timeline.resize(603, 80);
  timeline.show();
  timeline.setSegments({liveSegment(1, S::focused, 0, 150), liveSegment(2, S::digitalDistraction, 150, 150),
                        liveSegment(3, S::neutral, 150, 600)});
  settleHistory();
  EXPECT_EQ(timeline.height(), 50);
  const auto& blocks = timeline.blocks();
  ASSERT_EQ(blocks.size(), 3u);
  // 603 wide less two gaps of 3, over 600 s: a quarter, the 8-point least, three quarters.
  EXPECT_EQ(blocks[0]->geometry(), QRect(0, 0, 149, 50));
  EXPECT_EQ(blocks[1]->geometry(), QRect(152, 0, 8, 50));
  EXPECT_EQ(blocks[2]->geometry().left(), 163);
  EXPECT_EQ(blocks[2]->width(), 448);
  EXPECT_EQ(blocks[0]->toolTip(), "Focused: 00:02:30");
  EXPECT_TRUE(blocks[0]->block().showsTitle);
  EXPECT_FALSE(blocks[1]->block().showsTitle);

  // Empty, it is an empty strip of the offered width.
  timeline.setSegments({});
  settleHistory();
  EXPECT_TRUE(timeline.blocks().empty());
  EXPECT_EQ(timeline.strip()->width(), 603);
  EXPECT_EQ(timeline.height(), 50);
}

TEST(StateTimelineView, AFollowingStripOfManyBlocksScrollsToTheNewestAfterEveryChange) {
  std::vector<StateSegmentRecord> many;
  for (int index = 0; index < 60; ++index)
    many.push_back(liveSegment(index + 1, index % 2 ? S::neutral : S::focused, index * 10, index * 10 + 10));
  StateTimelineView following(true);
  StateTimelineView history(false);
  for (StateTimelineView* view : {&following, &history}) {
    view->resize(300, 50);
    view->show();
    view->setSegments(many);
  }
  settleHistory();
  // At least 14 per block: the strip is wider than the view and scrolls.
  EXPECT_GE(following.strip()->width(), 60 * 14);
  QScrollBar* live = following.scrollArea()->horizontalScrollBar();
  EXPECT_GT(live->maximum(), 0);
  EXPECT_EQ(live->value(), live->maximum());
  EXPECT_EQ(history.scrollArea()->horizontalScrollBar()->value(), 0);

  // The user looks back; the next segment brings the newest block into view again.
  live->setValue(0);
  many.push_back(liveSegment(61, S::away, 600, 700));
  following.setSegments(many);
  settleHistory();
  EXPECT_EQ(live->value(), live->maximum());
  EXPECT_EQ(following.blocks().back()->block().id, 61);
}

TEST(EventLogList, ShowsTheTimeInAColumn110WideBesideItsWrappingLabel) {
  EventLogList log(kGermanLocale);
  log.setEvents({{"B", kHarnessStart + 60, "Paused by hand"},
                 {"A", kHarnessStart, std::string(300, 'x').replace(100, 1, " ").replace(200, 1, " ")}});
  log.resize(420, log.heightForWidth(420));
  log.show();
  settleHistory();
  const std::vector<EventLogRow*> rows = log.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->timeLabel()->text(), "10.03.26, 09:01");
  EXPECT_EQ(rows[0]->textLabel()->text(), "Paused by hand");
  EXPECT_EQ(rows[1]->timeLabel()->width(), 110);
  // The long label takes several lines; the time stays at its first.
  EXPECT_GT(rows[1]->textLabel()->height(), 2 * rows[1]->timeLabel()->height());
  EXPECT_EQ(rows[1]->timeLabel()->geometry().top(), rows[1]->textLabel()->geometry().top());
  EXPECT_EQ(rows[1]->geometry().top() - rows[0]->geometry().bottom() - 1, 10);
}

// The live session's timeline and log as a window shows them: one observer, one refresh per
// turn, reading the coordinator's segments and event log.
struct LiveHistory {
  explicit LiveHistory(SessionCoordinator& c) : coordinator(c), log(kGermanLocale) {
    observer.observe(c.live.currentSegments);
    observer.observe(c.live.currentEventLog);
    observer.observe(c.live.now);
    observer.observe(c.interface.warningBanner);
    refresh();
  }
  ~LiveHistory() { observer.stopObserving(); }
  void refresh() {
    ++refreshes;
    timeline.setSegments(coordinator.live.currentSegments.get());
    log.setEvents(coordinator.live.currentEventLog.get());
  }

  SessionCoordinator& coordinator;
  StateTimelineView timeline{true};
  EventLogList log;
  int refreshes = 0;
  CoordinatorObserver observer{[this] { refresh(); }};
};

TEST(SessionHistoryViews, RedrawsUpdateChangedRowsInPlaceAndLeaveTheOthersAlone) {
  CoordinatorHarness harness;
  SessionCoordinator& c = harness.launch();
  LiveHistory views(c);
  c.live.currentSegments.set(
      {liveSegment(1, S::focused, 0, 300), liveSegment(2, S::neutral, 300, 400), liveSegment(3, S::focused, 400, 410)});
  c.live.currentEventLog.set(
      {{"E2", kHarnessStart + 300, "Neutral activity"}, {"E1", kHarnessStart, "Session started"}});
  settleHistory();
  ASSERT_EQ(views.timeline.blocks().size(), 3u);
  ASSERT_EQ(views.log.rows().size(), 2u);
  const auto blocks = tracked(views.timeline.blocks());
  const auto rows = tracked(views.log.rows());
  const StateTimelineBlock first = blocks[0]->block();

  // A redraw for something else (the clock, a banner) rebuilds nothing and changes no row.
  const int before = views.refreshes;
  c.live.now.set(c.live.now.get() + 1);
  c.interface.warningBanner.set("Marked Editor as Productive.");
  settleHistory();
  EXPECT_EQ(views.refreshes, before + 1);
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    ASSERT_FALSE(blocks[index].isNull());
    EXPECT_EQ(views.timeline.blocks()[index], blocks[index].data());
  }
  for (std::size_t index = 0; index < rows.size(); ++index) EXPECT_EQ(views.log.rows()[index], rows[index].data());

  // The open segment grows and a new line arrives on top: the growing block is updated in
  // place, the older blocks keep their look, the older log rows move down unchanged.
  c.live.currentSegments.set({liveSegment(1, S::focused, 0, 300), liveSegment(2, S::neutral, 300, 400),
                              liveSegment(3, S::focused, 400, 500), liveSegment(4, S::away, 500, 500)});
  // Read again, as the coordinator does after a pause, its entries come with new ids.
  c.live.currentEventLog.set({{"E3", kHarnessStart + 500, "Away from the desk"},
                              {"E2-again", kHarnessStart + 300, "Neutral activity"},
                              {"E1-again", kHarnessStart, "Session started"}});
  settleHistory();
  ASSERT_EQ(views.timeline.blocks().size(), 4u);
  for (std::size_t index = 0; index < blocks.size(); ++index)
    EXPECT_EQ(views.timeline.blocks()[index], blocks[index].data());
  EXPECT_EQ(views.timeline.blocks()[0]->block(), first);
  EXPECT_EQ(views.timeline.blocks()[2]->block().duration, 100);
  EXPECT_EQ(views.timeline.blocks()[3]->block().state, S::away);
  const std::vector<EventLogRow*> after = views.log.rows();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0]->textLabel()->text(), "Away from the desk");
  EXPECT_EQ(after[1], rows[0].data());
  EXPECT_EQ(after[2], rows[1].data());

  // A new session: the old blocks and rows that no longer exist go.
  c.live.currentSegments.set({liveSegment(9, S::neutral, 0, 10)});
  c.live.currentEventLog.set({});
  settleHistory();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(views.timeline.blocks().size(), 1u);
  EXPECT_EQ(views.timeline.blocks()[0], blocks[0].data());
  EXPECT_TRUE(blocks[1].isNull());
  EXPECT_TRUE(views.log.rows().empty());
  EXPECT_TRUE(rows[0].isNull());
}

SessionSnapshot snapshot(SessionBreakdown breakdown, std::optional<std::string> source = std::nullopt) {
  SessionSnapshot value;
  value.session.id = "S1";
  value.session.goalText = "Essay draft";
  value.session.startedAt = kHarnessStart;
  value.breakdown = breakdown;
  value.primarySource = std::move(source);
  return value;
}

TEST(SessionSnapshotRow, ShowsTheSessionAndLeavesTheClickToItsList) {
  SessionSnapshotRow row(snapshot({.focused = 1800, .neutral = 600, .digital = 300}, "youtube.com"), false,
                         kGermanLocale);
  row.resize(480, row.heightForWidth(480));
  row.show();
  settleHistory();
  EXPECT_EQ(row.titleLabel()->text(), "Essay draft · 09:00");
  EXPECT_EQ(row.dateLabel()->text(), "10.03.2026");
  EXPECT_EQ(row.focusRateLabel()->text(), "67%");
  EXPECT_EQ(row.focusRateLabel()->palette().color(QPalette::WindowText), Palette::color(NamedColor::green));
  EXPECT_EQ(row.statePill()->presentation().title(), "Focused");
  EXPECT_EQ(row.durationLabel()->text(), "00:45:00");
  EXPECT_EQ(row.sourceLabel()->text(), "youtube.com");
  EXPECT_EQ(row.accessibleName(), "Essay draft · 09:00");
  // The rate sits at the trailing edge, inside the 14-point padding.
  EXPECT_EQ(row.width() - 1 - row.focusRateLabel()->geometry().right(), 14);

  // A click anywhere on it, also on its texts, is the row's click; it does nothing itself.
  QSignalSpy clicked(&row, &QAbstractButton::clicked);
  EXPECT_TRUE(row.sourceLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
  row.click();
  EXPECT_EQ(clicked.count(), 1);

  // Updated in place: the same labels take the new values.
  QLabel* rate = row.focusRateLabel();
  row.setSnapshot(snapshot({.setup = 45}), true);
  EXPECT_EQ(row.focusRateLabel(), rate);
  EXPECT_EQ(rate->text(), "0%");
  EXPECT_EQ(rate->palette().color(QPalette::WindowText), Palette::color(NamedColor::secondary));
  EXPECT_EQ(row.statePill()->presentation().title(), "Setup");
  EXPECT_EQ(row.sourceLabel()->text(), "No dominant distraction source");
  EXPECT_TRUE(row.presentation().isSelected);
}

// The running session's row in the recent list: its rate and duration change as it goes, in
// widths that stay as they were, and the list is not laid out again for them.
TEST(SessionSnapshotRow, ARunningSessionsNewRateAndDurationLeaveTheListAsItWasLaidOut) {
  const auto running = [](double focused) { return snapshot({.focused = focused, .away = 120}); };
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* row = new SessionSnapshotRow(running(400), false, kGermanLocale, &page);
  column->addWidget(row);
  column->addStretch(1);
  page.resize(700, 300);
  page.show();
  settleHistory();
  // A label's new width would be asked of the row's own layout first.
  const EventTally layouts(*row, QEvent::LayoutRequest);

  // Five seconds, the rate going from 76 % to 77 % on the way.
  for (double focused = 401; focused <= 405; ++focused) {
    row->setSnapshot(running(focused), false);
    QApplication::processEvents();
  }
  EXPECT_EQ(layouts.count, 0);
  EXPECT_EQ(row->durationLabel()->text(), "00:08:45");
  EXPECT_EQ(row->focusRateLabel()->text(), "77%");
  for (const QLabel* label : {row->durationLabel(), row->focusRateLabel()}) {
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()))
        << label->objectName().toStdString();
    EXPECT_TRUE(row->rect().contains(label->geometry())) << label->objectName().toStdString();
  }

  // A session past a hundred hours needs more room: the row makes it.
  const int before = row->durationLabel()->width();
  row->setSnapshot(running(100 * 3600), false);
  QApplication::processEvents();
  EXPECT_GT(row->durationLabel()->width(), before);
  EXPECT_GE(row->durationLabel()->width(),
            QFontMetrics(row->durationLabel()->font()).horizontalAdvance(row->durationLabel()->text()));
}

RuleTarget youtubeTarget() { return {RuleKind::domain, "youtube.com", "youtube.com"}; }

TEST(SourceBreakdownList, TheEditorHandsTheChosenClassificationToTheCallerEvenWhenAlreadySaved) {
  std::vector<std::pair<RuleTarget, RuleClassification>> classified;
  SourceBreakdownList list(false, [&classified](const RuleTarget& target, RuleClassification classification) {
    classified.emplace_back(target, classification);
  });
  list.setRows({{.name = "youtube.com",
                 .seconds = 900,
                 .dominantState = S::digitalDistraction,
                 .ruleTarget = youtubeTarget(),
                 .savedClassification = RuleClassification::distracting,
                 .showsRuleEditor = true},
                {.name = "Editor", .seconds = 2700, .dominantState = S::focused}},
               3600);
  list.resize(520, list.heightForWidth(520));
  list.show();
  settleHistory();
  const std::vector<SourceBreakdownRow*> rows = list.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->shareLabel()->text(), "25%");
  EXPECT_EQ(rows[0]->durationLabel()->text(), "00:15:00");
  EXPECT_EQ(rows[0]->findChild<SourceStateBadge*>()->text(), "Distracted");
  EXPECT_EQ(rows[0]->findChild<SavedRuleBadge*>()->text(), "Future: Distracting");
  ASSERT_NE(rows[0]->editor(), nullptr);
  EXPECT_EQ(rows[0]->editorStatusLabel()->text(), "Currently distracting.");
  EXPECT_EQ(rows[1]->editor(), nullptr);
  EXPECT_EQ(rows[1]->geometry().top() - rows[0]->geometry().bottom() - 1, 14);

  QuickRuleClassificationBar* bar = rows[0]->classificationBar();
  EXPECT_EQ(bar->accessibleName(), "Classify youtube.com");
  bar->findChild<QAbstractButton*>("classify.productive")->click();
  bar->findChild<QAbstractButton*>("classify.distracting")->click();
  EXPECT_EQ(classified, (std::vector<std::pair<RuleTarget, RuleClassification>>{
                            {youtubeTarget(), RuleClassification::productive},
                            {youtubeTarget(), RuleClassification::distracting}}));

  // The saved rule changes: the same row widget shows it.
  QPointer<SourceBreakdownRow> first = rows[0];
  list.setRows({{.name = "youtube.com",
                 .seconds = 960,
                 .ruleTarget = youtubeTarget(),
                 .savedClassification = RuleClassification::productive,
                 .showsRuleEditor = true},
                {.name = "Editor", .seconds = 2700, .dominantState = S::focused}},
               3600);
  EXPECT_EQ(list.rows()[0], first.data());
  EXPECT_EQ(first->editorStatusLabel()->text(), "Currently productive.");
  EXPECT_EQ(first->findChild<SavedRuleBadge*>()->text(), "Future: Productive");
  EXPECT_EQ(first->findChild<SourceStateBadge*>(), nullptr);
  EXPECT_EQ(list.rows()[1], rows[1]);
}

TEST(SourceBreakdownList, WithoutAClassifyActionNoRowEditsAndTheScrollingListStaysBetween220And380) {
  SourceBreakdownList list(true, {});
  std::vector<SourceBreakdownRowModel> models;
  for (int index = 0; index < 12; ++index)
    models.push_back({.name = "site" + std::to_string(index) + ".example",
                      .seconds = 60.0 * (index + 1),
                      .ruleTarget = RuleTarget{RuleKind::domain, "site" + std::to_string(index) + ".example", ""},
                      .savedClassification = RuleClassification::neutral,
                      .showsRuleEditor = true});
  list.setRows(models, 3600);
  list.resize(520, 1000);
  list.show();
  settleHistory();
  ASSERT_NE(list.scrollArea(), nullptr);
  EXPECT_LE(list.scrollArea()->height(), 380);
  EXPECT_GE(list.scrollArea()->height(), 220);
  EXPECT_GT(list.scrollArea()->verticalScrollBar()->maximum(), 0);
  for (SourceBreakdownRow* row : list.rows()) {
    EXPECT_EQ(row->editor(), nullptr);
    // The saved rule still shows as a badge.
    EXPECT_NE(row->findChild<SavedRuleBadge*>(), nullptr);
  }
}

}  // namespace
}  // namespace lanternmoss::test
