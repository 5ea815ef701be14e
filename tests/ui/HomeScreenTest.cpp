// The home screen laid out offscreen over a real coordinator (a temporary database, a fake
// clock, the harness's manual loop running the hero's tasks): its sections by session state,
// the hero's two live layouts and the controls that run the session, the equal "Today"
// tiles, the refresh on appearance and its failure; and the two layout pieces it stands on,
// the width-fitting box and the adaptive grid.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <set>

#include "model/VocabularyTexts.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/ui/HomeScreenFixture.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/GoalSuggestionChip.hpp"
#include "ui/kit/HeroMetricTile.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/SessionModeExplainerSheet.hpp"
#include "ui/kit/SessionModeSelectionOption.hpp"
#include "ui/kit/SessionSnapshotRow.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/StateTimelineView.hpp"
#include "ui/kit/TransitionBox.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/screens/home/HomePanel.hpp"
#include "ui/screens/home/HomeScreen.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"
#include "ui/screens/home/SessionControlsColumn.hpp"
#include "ui/screens/home/StartSessionCard.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using M = FocusSessionMode;

void settleHome() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

QWidget* fixed(int width, int height) {
  auto* widget = new QWidget;
  widget->setFixedSize(width, height);
  return widget;
}

TEST(FitBox, TakesTheRowWhileItFitsAndStacksLeadingOrTrailingOtherwise) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* box = new FitBox(FitBox::rowElseColumn(10, Qt::AlignVCenter, 6, Qt::AlignRight, 0));
  QWidget* a = fixed(100, 30);
  QWidget* b = fixed(80, 50);
  box->addWidget(a);
  box->addWidget(b);
  layout->addWidget(box);
  window.resize(300, 200);
  window.show();
  settleHome();
  EXPECT_EQ(box->arrangement(), 0);
  // The flexible space after the first child pushes the second to the end; the row is
  // centred across.
  EXPECT_EQ(a->geometry(), QRect(0, 10, 100, 30));
  EXPECT_EQ(b->geometry(), QRect(220, 0, 80, 50));
  EXPECT_EQ(box->arrangementFor(190), 0);
  EXPECT_EQ(box->arrangementFor(189), 1);

  window.resize(150, 200);
  settleHome();
  EXPECT_EQ(box->arrangement(), 1);
  EXPECT_EQ(a->geometry(), QRect(50, 0, 100, 30));
  EXPECT_EQ(b->geometry(), QRect(70, 36, 80, 50));
  EXPECT_EQ(box->heightForWidth(150), 86);
  box->setArrangementAlignment(1, Qt::AlignLeft);
  settleHome();
  EXPECT_EQ(b->geometry().x(), 0);
}

TEST(FitBox, ARowsGrowingChildTakesTheWidthLeftSoItsTextWrapsOnlyThere) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* box = new FitBox({{Qt::Horizontal, 18, Qt::AlignTop, -1, 0}, {Qt::Vertical, 16, Qt::AlignLeft, -1}});
  // A column holding a wrapping title: its ideal width is the label's own guess, not the room.
  auto* column = new QWidget;
  auto* inner = new QVBoxLayout(column);
  inner->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel("Organic chemistry, reactions of alkenes and alkynes, with the practice problems");
  title->setWordWrap(true);
  inner->addWidget(title);
  QWidget* side = fixed(180, 60);
  box->addWidget(column);
  box->addWidget(side);
  layout->addWidget(box);
  window.resize(1400, 300);
  window.show();
  settleHome();
  ASSERT_EQ(box->arrangement(), 0);
  EXPECT_EQ(column->geometry(), QRect(0, 0, 1400 - 18 - 180, column->height()));
  EXPECT_EQ(side->x(), 1400 - 180);
  // With the room, the title stands on one line.
  EXPECT_EQ(title->height(), title->heightForWidth(column->width()));
  EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
}

TEST(FlowGrid, FitsAdaptiveColumnsAndGivesEveryCardTheTallestHeight) {
  QWidget window;
  auto* grid = new FlowGrid(180, 16, 16, true, &window);
  std::vector<QWidget*> cards;
  for (int height : {60, 96, 80}) {
    QWidget* card = fixed(10, 10);
    card->setMinimumSize(0, height);
    card->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    card->resize(0, height);
    grid->addWidget(card);
    cards.push_back(card);
  }
  struct Case {
    int width;
    int columns;
    int height;
  };
  // 3 columns at 572 (180 * 3 + 32), two at 571; one below 376.
  for (const Case& c :
       std::vector<Case>{{572, 3, 96}, {571, 2, 96 + 16 + 96}, {375, 1, 3 * 96 + 2 * 16}, {900, 4, 96}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(grid->columnCount(c.width), c.columns);
    EXPECT_EQ(grid->heightForWidth(c.width), c.height);
  }
  // Held to two columns, a wide grid shares its width between two, and a narrow one still stacks.
  grid->setMaximumColumns(2);
  for (const Case& c : std::vector<Case>{{900, 2, 96 + 16 + 96}, {572, 2, 96 + 16 + 96}, {375, 1, 3 * 96 + 2 * 16}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(grid->columnCount(c.width), c.columns);
    EXPECT_EQ(grid->heightForWidth(c.width), c.height);
  }
  EXPECT_EQ(grid->sizeHint().width(), 2 * 180 + 16);
  grid->setMaximumColumns(0);
  window.resize(572, 300);
  window.show();
  settleHome();
  for (QWidget* card : cards) EXPECT_EQ(card->height(), 96);
  EXPECT_EQ(cards[2]->geometry(), QRect(392, 0, 180, 96));
  EXPECT_DOUBLE_EQ(grid->equalHeight(), 96);
}

class HomeScreenWidgets : public HomeScreenFixture {
 protected:
  UserDefaults& defaults() { return *coordinator().dependencies().userDefaults; }

  // The running session moves into a state; the screen is told.
  void moveTo(HomeScreen& screen, SessionState state, const char* reason) {
    test::apply(coordinator(), running({segment(state, reason)}));
    refresh(screen);
  }
  static QString text(QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(name);
    return label && label->isVisibleTo(&root) ? label->text() : QString("<none>");
  }
};

TEST_F(HomeScreenWidgets, WithoutASessionTheHeroOffersTheStartAndThePageHasTodayAndRecentSessions) {
  test::apply(coordinator(), {});
  auto screen = show();
  LiveSessionHero* hero = screen->hero();
  EXPECT_EQ(hero->layout(), LiveSessionHero::Layout::start);
  EXPECT_EQ(hero->titleLabel()->text(), "Start Session");
  EXPECT_EQ(hero->subtitleLabel()->text(), "Choose how you want to study, then add an optional goal before you begin.");
  EXPECT_FALSE(screen->sessionTimelineCard()->isVisible());
  EXPECT_TRUE(screen->recentSessionsCard()->isVisible());
  EXPECT_EQ(text(*screen, "recentSessionsEmpty"),
            "No sessions yet. Start a session and Lanternmoss will build your first timeline here.");
  // Sections top to bottom: hero, today, recent sessions.
  EXPECT_LT(hero->geometry().bottom(), screen->findChild<QWidget*>("homeToday")->geometry().top());
  EXPECT_LT(screen->findChild<QWidget*>("homeToday")->geometry().bottom(),
            screen->recentSessionsCard()->geometry().top());
  // "Customize…" opens the prompt afresh with its mode picker.
  auto* customize = screen->findChild<QAbstractButton*>("startCustomizeButton");
  ASSERT_NE(customize, nullptr);
  customize->click();
  EXPECT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_TRUE(coordinator().interface.sessionStartShowsModePicker.get());
}

TEST_F(HomeScreenWidgets, TheTodayTilesShareOneHeightAndShowTheDashboardsDay) {
  DashboardSnapshot dashboard;
  dashboard.focusTodaySeconds = 3725;
  dashboard.focusRateToday = 0.5;
  dashboard.interruptionsToday = 3;
  coordinator().history.dashboardSnapshot.set(dashboard);
  auto screen = show();
  // The refresh on appearance read today's (empty) figures from the store.
  EXPECT_EQ(coordinator().history.dashboardSnapshot.get().focusTodaySeconds, 0);
  coordinator().history.dashboardSnapshot.set(dashboard);
  refresh(*screen);
  const std::vector<HeroMetricTile*>& tiles = screen->todayTiles();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0]->valueLabel()->text(), "01:02:05");
  EXPECT_EQ(tiles[1]->valueLabel()->text(), "50%");
  EXPECT_EQ(tiles[2]->valueLabel()->text(), "3");
  EXPECT_EQ(tiles[0]->subtitleLabel(), nullptr);
  EXPECT_EQ(tiles[1]->subtitleLabel()->text(), "Across recorded sessions");
  EXPECT_EQ(tiles[0]->height(), tiles[1]->height());
  EXPECT_EQ(tiles[1]->height(), tiles[2]->height());
  EXPECT_EQ(tiles[0]->y(), tiles[2]->y());
}

TEST_F(HomeScreenWidgets, ARunningSessionShowsTheFullLayoutUntilItIsPlainlyFocused) {
  TextFixtureState state = running({segment(S::digitalDistraction, "distracting_domain")});
  state.session->goalText = "Essay draft";
  state.session->sessionMode = FocusSessionMode::mixedStudy;
  state.frontmostBundleID = "org.gnome.TextEditor";
  state.frontmostAppName = "Text Editor";
  test::apply(coordinator(), state);
  auto screen = show();
  LiveSessionHero* hero = screen->hero();
  EXPECT_EQ(hero->layout(), LiveSessionHero::Layout::full);
  EXPECT_EQ(hero->titleLabel()->text(), "Live Session");
  EXPECT_EQ(hero->headlineLabel()->text(), "Not Focused");
  EXPECT_EQ(hero->detailLabel()->text(), "A distracting app or site is frontmost.");
  EXPECT_EQ(hero->statePill()->presentation().title(), "Distracted");
  EXPECT_EQ(hero->goalLabel()->text(), "Essay draft");
  EXPECT_EQ(hero->clockLabel()->text(), QString::fromStdString(currentSessionElapsedText(coordinator())));
  EXPECT_EQ(hero->controls()->settingsLabel()->text(), "Mixed Study");
  EXPECT_EQ(hero->controls()->sourceLabel()->text(), "Text Editor");
  // Beside the clock at this width: the column is trailing and bounded.
  EXPECT_EQ(hero->topRow()->arrangement(), 0);
  EXPECT_EQ(hero->controls()->alignment(), Qt::AlignRight);
  EXPECT_LE(hero->controls()->width(), SessionControlsColumn::kSettingsMaximumWidth);
  EXPECT_TRUE(screen->sessionTimelineCard()->isVisible());

  state.segments = {segment(S::focused, "productive_match")};
  test::apply(coordinator(), state);
  refresh(*screen);
  // With motion reduced the card jumps to the new presentation rather than springing.
  EXPECT_FALSE(hero->isAnimating());
  // Back from a distraction: the recovery form for three seconds, then the steady layout.
  EXPECT_EQ(hero->layout(), LiveSessionHero::Layout::full);
  EXPECT_EQ(hero->headlineLabel()->text(), "Back on track");
  harness.loop().advance(3);
  settleHome();
  EXPECT_EQ(hero->layout(), LiveSessionHero::Layout::steady);
  EXPECT_EQ(hero->subtitleLabel(), nullptr);
  EXPECT_EQ(hero->controls()->pill()->presentation().title(), "Focused");
  EXPECT_EQ(text(*hero, "sessionGoal"), "Essay draft");
}

TEST_F(HomeScreenWidgets, TheClockRollsTheDigitsThatChangeAsItCountsUp) {
  test::apply(coordinator(), running({segment(S::focused, "productive_match")}));
  auto screen = show();
  NumericText* clock = screen->hero()->clockLabel();
  ASSERT_NE(clock, nullptr);
  clock->grab();
  const QString before = clock->text();
  MotionAllowed motion;
  harness.clock().advance(1);
  coordinator().tick();
  refresh(*screen);
  clock->grab();
  EXPECT_NE(clock->text(), before);
  EXPECT_EQ(clock->lastRollFrom(), before);
}

// Most seconds only the clock moves; one in which something beside it changes shows that too.
TEST_F(HomeScreenWidgets, EverySecondShowsTheClockAndWhateverChangedBesideIt) {
  TextFixtureState state = running({segment(S::digitalDistraction, "distracting_domain")});
  state.frontmostBundleID = "org.gnome.TextEditor";
  state.frontmostAppName = "Text Editor";
  test::apply(coordinator(), state);
  auto screen = show();
  LiveSessionHero* hero = screen->hero();
  const auto second = [&] {
    harness.clock().advance(1);
    coordinator().tick();
    refresh(*screen);
    EXPECT_EQ(hero->clockLabel()->text(), QString::fromStdString(currentSessionElapsedText(coordinator())));
  };
  second();
  second();
  EXPECT_EQ(hero->controls()->sourceLabel()->text(), "Text Editor");
  EXPECT_EQ(hero->headlineLabel()->text(), "Not Focused");

  state.frontmostBundleID = "org.gnome.Calculator";
  state.frontmostAppName = "Calculator";
  test::apply(coordinator(), state);
  second();
  EXPECT_EQ(hero->controls()->sourceLabel()->text(), "Calculator");
  state.segments = {segment(S::focused, "productive_match")};
  test::apply(coordinator(), state);
  second();
  EXPECT_EQ(hero->headlineLabel()->text(), "Back on track");
  second();
  EXPECT_EQ(hero->headlineLabel()->text(), "Back on track");
  EXPECT_EQ(hero->controls()->sourceLabel()->text(), "Calculator");
}

TEST_F(HomeScreenWidgets, TheControlsRunTheSessionAndStackBelowTheClockWhenNarrow) {
  harness.start("Essay", FocusSessionMode::cameraLess);
  auto screen = show(420);
  LiveSessionHero* hero = screen->hero();
  EXPECT_EQ(hero->topRow()->arrangement(), 1);
  EXPECT_EQ(hero->controls()->alignment(), Qt::AlignLeft);
  auto* pause = hero->findChild<SessionControlButton*>("homePause");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->accessibleName(), "Pause Session");
  EXPECT_EQ(pause->toolTip(), "Pause Session");
  pause->click();
  EXPECT_TRUE(coordinator().isSessionPaused());
  refresh(*screen);
  EXPECT_EQ(hero->headlineLabel()->text(), "Session paused");
  auto* resume = hero->findChild<SessionControlButton*>("homeResume");
  ASSERT_NE(resume, nullptr);
  EXPECT_TRUE(resume->isEnabled());
  resume->click();
  EXPECT_TRUE(coordinator().isSessionRunning());
  refresh(*screen);
  hero->findChild<SessionControlButton*>("homeStop")->click();
  EXPECT_FALSE(coordinator().live.currentSession.get());
  refresh(*screen);
  EXPECT_EQ(hero->layout(), LiveSessionHero::Layout::start);
  EXPECT_EQ(harness.lifecycleRows(),
            (std::vector<std::string>{"start:manual", "pause:manual", "resume:manual", "stop:manual"}));
}

// Pausing from the steady layout brings the full one, resuming the steady one back, stopping the
// start card: each makes the buttons anew, and the keyboard on one stays at its place among them.
TEST_F(HomeScreenWidgets, TheKeyboardStaysOnTheSessionButtonsWhenTheHerosLayoutChanges) {
  TextFixtureState focused = running({segment(S::focused, "productive_match")});
  focused.session->sessionMode = M::mixedStudy;
  TextFixtureState pausedByHand = paused(std::nullopt, focused.segments);
  pausedByHand.session->sessionMode = M::mixedStudy;
  test::apply(coordinator(), focused);
  auto screen = show();
  screen->activateWindow();
  settle();
  LiveSessionHero* hero = screen->hero();
  ASSERT_EQ(hero->layout(), LiveSessionHero::Layout::steady);
  hero->findChild<SessionControlButton*>("homePause")->setFocus(Qt::TabFocusReason);
  const auto keyboard = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("<nothing>");
  };
  struct Step {
    const char* name;
    TextFixtureState state;
    LiveSessionHero::Layout layout;
    const char* keeps;
  };
  const std::vector<Step> steps{
      {"paused", pausedByHand, LiveSessionHero::Layout::full, "homeResume"},
      {"resumed", focused, LiveSessionHero::Layout::steady, "homePause"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    test::apply(coordinator(), step.state);
    refresh(*screen);
    ASSERT_EQ(hero->layout(), step.layout);
    EXPECT_EQ(keyboard(), step.keeps);
    EXPECT_TRUE(hero->controls()->isAncestorOf(QApplication::focusWidget()));
  }
  // Stop: the start card that comes has it.
  for (SessionControlButton* button : hero->controls()->buttons())
    if (button->objectName() == "homeStop") button->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(keyboard(), "homeStop");
  test::apply(coordinator(), {});
  refresh(*screen);
  ASSERT_EQ(hero->layout(), LiveSessionHero::Layout::start);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(hero->startCard()->isAncestorOf(QApplication::focusWidget())) << keyboard();
}

// The start card of a screen without a session, and the explainer it shows, if any.
struct StartCard {
  explicit StartCard(HomeScreen& home) : screen(home), card(*home.hero()->startCard()) {}
  void tap(FocusSessionMode mode) {
    card.options()[index(mode)]->cardButton()->click();
    settleHome();
  }
  void info(FocusSessionMode mode) {
    card.options()[index(mode)]->infoButton()->click();
    settleHome();
  }
  static std::size_t index(FocusSessionMode mode) {
    const std::vector<FocusSessionMode>& modes = sessionModesInOrder();
    return static_cast<std::size_t>(std::find(modes.begin(), modes.end(), mode) - modes.begin());
  }
  SessionModeExplainerSheet* explainer() const {
    return qobject_cast<SessionModeExplainerSheet*>(screen.explainerHost().current());
  }

  HomeScreen& screen;
  StartSessionCard& card;
};

TEST_F(HomeScreenWidgets, TheFirstTapOnAModeExplainsItAndLaterTapsOnlyPickIt) {
  test::apply(coordinator(), {});
  // Explained in the session-start prompt before: not again here.
  defaults().setBool(firstTapExplainerKey(M::cameraLess), true);
  auto screen = show();
  StartCard start(*screen);
  EXPECT_FALSE(screen->findChild<QWidget*>("selectedStartModePanel")->isVisible());

  start.tap(M::mixedStudy);
  EXPECT_EQ(start.card.selectedMode(), M::mixedStudy);
  EXPECT_EQ(coordinator().interface.sessionStartMode.get(), M::mixedStudy);
  ASSERT_NE(start.explainer(), nullptr);
  EXPECT_EQ(start.explainer()->presentation().mode, M::mixedStudy);
  EXPECT_FALSE(start.card.goalField()->hasFocus());
  EXPECT_TRUE(defaults().boolValue(firstTapExplainerKey(M::mixedStudy)).value_or(false));
  EXPECT_FALSE(defaults().boolValue(firstTapExplainerKey(M::screenFocus)).value_or(false));
  // Its continue button closes it; the pick stays and the keyboard is on the mode's card.
  start.explainer()->continueButton()->click();
  settleHome();
  EXPECT_EQ(start.explainer(), nullptr);
  EXPECT_EQ(start.card.selectedMode(), M::mixedStudy);
  for (SessionModeSelectionOption* option : start.card.options())
    if (option->mode() == M::mixedStudy) {
      EXPECT_EQ(screen->window()->focusWidget(), option->cardButton());
    }
  EXPECT_TRUE(screen->findChild<QWidget*>("selectedStartModePanel")->isVisible());
  EXPECT_EQ(start.card.startButton()->text(), "Start Mixed Study");

  start.tap(M::mixedStudy);
  EXPECT_EQ(start.explainer(), nullptr);
  start.tap(M::cameraLess);
  EXPECT_EQ(start.explainer(), nullptr);
  EXPECT_EQ(start.card.selectedMode(), M::cameraLess);
  // The info button explains a mode seen before, and picks it.
  start.info(M::mixedStudy);
  ASSERT_NE(start.explainer(), nullptr);
  EXPECT_EQ(start.card.selectedMode(), M::mixedStudy);
  start.explainer()->closeButton()->click();
  settleHome();
  EXPECT_EQ(start.explainer(), nullptr);
}

TEST_F(HomeScreenWidgets, TheStartCardStartsWithTheGoalOrHandsOverToThePrompt) {
  test::apply(coordinator(), {});
  for (M mode : sessionModesInOrder()) defaults().setBool(firstTapExplainerKey(mode), true);
  auto screen = show();
  StartCard start(*screen);
  // "Customize…" with nothing picked: the prompt afresh with its mode picker.
  coordinator().interface.sessionStartGoalText.set("Old goal");
  screen->findChild<QAbstractButton*>("startCustomizeButton")->click();
  EXPECT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_TRUE(coordinator().interface.sessionStartShowsModePicker.get());
  EXPECT_EQ(coordinator().interface.sessionStartGoalText.get(), "");
  coordinator().dismissSessionStartPrompt();

  start.tap(M::cameraLess);
  refresh(*screen);
  screen->findChild<QAbstractButton*>("homeSuggestion.Reading")->click();
  refresh(*screen);
  EXPECT_EQ(start.card.goalField()->text(), "Reading");
  EXPECT_TRUE(screen->findChild<GoalSuggestionChip*>("homeSuggestion.Reading")->isHighlighted());
  // "Customize…" of the panel: the prompt for that mode, the goal kept, no mode picker.
  screen->findChild<QAbstractButton*>("selectedStartModeCustomize")->click();
  EXPECT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_FALSE(coordinator().interface.sessionStartShowsModePicker.get());
  EXPECT_EQ(coordinator().interface.sessionStartGoalText.get(), "Reading");
  EXPECT_EQ(coordinator().interface.sessionStartMode.get(), M::cameraLess);
  coordinator().interface.showsSessionStartPrompt.set(false);

  // Return in the goal field starts the session as the start button does.
  QTest::keyClicks(start.card.goalField(), " notes");
  QTest::keyClick(start.card.goalField(), Qt::Key_Return);
  const std::optional<FocusSessionRecord>& session = coordinator().live.currentSession.get();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->goalText, "Reading notes");
  EXPECT_EQ(session->sessionMode, M::cameraLess);
  refresh(*screen);
  EXPECT_EQ(screen->hero()->layout(), LiveSessionHero::Layout::full);
}

TEST_F(HomeScreenWidgets, TheTimelineComesWithTheFirstSegmentAndFiveRecentSessionsOpenTheirDetail) {
  test::apply(coordinator(), running());
  std::vector<SessionSnapshot> recent;
  for (const char* id : {"s1", "s2", "s3", "s4", "s5", "s6", "s7"}) {
    SessionSnapshot snapshot;
    snapshot.session.id = id;
    snapshot.session.goalText = std::string("Goal ") + id;
    snapshot.session.startedAt = kTextNow - 7200;
    snapshot.session.status = SessionStatus::stopped;
    recent.push_back(snapshot);
  }
  coordinator().history.recentSessions.set(recent);
  coordinator().interface.selectedSessionID.set(std::string("s2"));
  auto screen = show();
  EXPECT_FALSE(screen->sessionTimelineCard()->isVisible());
  ASSERT_EQ(screen->recentRows().size(), 5u);
  EXPECT_FALSE(screen->recentRows()[0]->presentation().isSelected);
  EXPECT_TRUE(screen->recentRows()[1]->presentation().isSelected);
  EXPECT_EQ(screen->recentRows()[4]->titleLabel()->text().left(7), "Goal s5");

  test::apply(coordinator(), running({segment(S::neutral, "neutral_match")}));
  refresh(*screen);
  EXPECT_TRUE(screen->sessionTimelineCard()->isVisible());
  EXPECT_EQ(screen->timeline()->blocks().size(), 1u);
  EXPECT_EQ(text(*screen, "latestReasonTileValue"), "<none>");  // the details start collapsed
  screen->findChild<QAbstractButton*>("technicalDetailsToggle")->click();
  settleHome();
  EXPECT_EQ(text(*screen, "latestReasonTileValue").toStdString(), currentStateExplanation(coordinator()));
  EXPECT_EQ(text(*screen, "currentTriggerTileValue"), "None");

  // A selection change redraws the rows in place.
  QPointer<SessionSnapshotRow> first = screen->recentRows()[0];
  coordinator().interface.selectedSessionID.set(std::string("s1"));
  refresh(*screen);
  EXPECT_EQ(screen->recentRows()[0], first.data());
  EXPECT_TRUE(first->presentation().isSelected);
  screen->recentRows()[3]->click();
  EXPECT_EQ(coordinator().interface.selectedDestination.get(), AppDestination::sessions);
  EXPECT_EQ(coordinator().interface.selectedSessionID.get(), "s4");
}

TEST_F(HomeScreenWidgets, AtTheMinimumWindowSizeThePageIsNoWiderThanTheScreen) {
  // The window's minimum of 700 leaves the screen 424 beside the sidebar's ideal width.
  constexpr int kNarrow = 424;
  for (FocusSessionMode mode : sessionModesInOrder()) defaults().setBool(firstTapExplainerKey(mode), true);
  TextFixtureState live = running({segment(S::digitalDistraction, "distracting_domain")});
  live.session->goalText = "A goal long enough to take both of its lines in the details box";
  live.session->sessionMode = FocusSessionMode::strictAccountability;
  live.session->scoringMode = FocusScoringMode::strict;
  live.session->requiresAttentionForFocus = true;
  live.frontmostAppName = "An application with a rather long name";
  live.frontmostWindowTitle = "and a window title that goes on and on";
  struct Case {
    const char* name;
    TextFixtureState state;
    bool picksAMode;
  };
  TextFixtureState steady = live;
  steady.segments = {segment(S::focused, "productive_match")};
  for (const Case& c : std::vector<Case>{
           {"idle", {}, false}, {"a mode picked", {}, true}, {"distracted", live, false}, {"focused", steady, false}}) {
    SCOPED_TRACE(c.name);
    test::apply(coordinator(), c.state);
    auto screen = show(kNarrow);
    if (c.picksAMode) {
      StartCard(*screen).tap(FocusSessionMode::strictAccountability);
      refresh(*screen);
    }
    EXPECT_LE(screen->scrollArea()->widget()->width(), screen->scrollArea()->viewport()->width());
  }
}

TEST_F(HomeScreenWidgets, TheModeCardsShowTheirNamesWholeInTwoColumnsOrOneWhenNarrow) {
  test::apply(coordinator(), {});
  struct Case {
    int width;
    std::size_t columns;
  };
  // 424 is what the window's minimum leaves the screen; two columns there would cut "Strict
  // Accountability".
  for (const Case& c : std::vector<Case>{{424, 1}, {900, 2}}) {
    SCOPED_TRACE(c.width);
    auto screen = show(c.width);
    const StartCard start(*screen);
    std::set<int> columns;
    for (SessionModeSelectionOption* option : start.card.options()) {
      const SessionStartSelectionCard& card = *option->cardButton();
      EXPECT_EQ(card.shownTitle().toStdString(), card.text().toStdString());
      // Clear of the info button over the corner, too.
      EXPECT_GE(option->width(), SessionModeSelectionOption::widthShowingTitle(card.text().toStdString()))
          << card.text().toStdString();
      columns.insert(option->x());
    }
    EXPECT_EQ(columns.size(), c.columns);
    // In the modes' order, row by row.
    const std::vector<SessionModeSelectionOption*>& options = start.card.options();
    for (std::size_t i = 1; i < options.size(); ++i)
      EXPECT_TRUE(options[i]->y() > options[i - 1]->y() ||
                  (options[i]->y() == options[i - 1]->y() && options[i]->x() > options[i - 1]->x()));
    EXPECT_LE(screen->scrollArea()->widget()->width(), screen->scrollArea()->viewport()->width());
  }
}

TEST_F(HomeScreenWidgets, LeavingTheScreenCancelsTheHerosTasks) {
  test::apply(coordinator(), running({segment(S::digitalDistraction, "distracting_domain")}));
  auto screen = show();
  test::apply(coordinator(), running({segment(S::focused, "productive_match")}));
  refresh(*screen);
  ASSERT_TRUE(screen->animator().hasFlashTask());
  ASSERT_TRUE(screen->animator().hasRecoveryDismissTask());
  screen->hide();
  EXPECT_FALSE(screen->animator().hasFlashTask());
  EXPECT_FALSE(screen->animator().hasRecoveryDismissTask());
  harness.loop().advance(5);
  EXPECT_TRUE(screen->animator().showsRecoveryCallout());
}

// The colour's channels, for comparing colours on the way between two others.
std::vector<double> channels(const QColor& color) { return channelsOf(color); }
bool between(double value, double a, double b) {
  return value > std::min(a, b) + 1e-6 && value < std::max(a, b) - 1e-6;
}

TEST_F(HomeScreenWidgets, APresentationChangeSpringsTheCardAndChangesTheLayoutWithItsTransitions) {
  MotionAllowed motion;
  test::apply(coordinator(), running({segment(S::focused, "productive_match")}));
  auto screen = show();
  LiveSessionHero* hero = screen->hero();
  ASSERT_EQ(hero->layout(), LiveSessionHero::Layout::steady);
  EXPECT_FALSE(hero->isAnimating());
  EXPECT_EQ(hero->drawnAccentStrength(), 0);

  moveTo(*screen, S::digitalDistraction, "distracting_domain");
  // At the start of the spring: the distraction's colour, faded in from no accent; the steady
  // layout still fully drawn as the full one enters invisible from above.
  const QColor digital = Palette::color(SrgbColor{0.92, 0.56, 0.20}, Appearance::light);
  EXPECT_EQ(hero->drawnAccentTint(), digital);
  EXPECT_EQ(hero->drawnAccentStrength(), 0);
  TransitionBox* area = hero->layoutArea();
  EXPECT_EQ(hero->layout(), LiveSessionHero::Layout::full);
  EXPECT_EQ(area->leavingCount(), 1);
  // What leaves is a picture of the steady layout, so the page holds one live layout only.
  QWidget* steady = area->findChild<QWidget*>("leavingContent");
  ASSERT_NE(steady, nullptr);
  EXPECT_EQ(area->lookOf(steady), (ContentTransition{1, 1, 0}));
  const QWidget* oldLayout = area->findChild<QWidget*>("liveHeroSteadyLayout");
  EXPECT_TRUE(!oldLayout || !oldLayout->isVisible());
  EXPECT_EQ(area->lookOf(area->content()), ContentTransition::fadeFromTop());
  EXPECT_DOUBLE_EQ(hero->flashOpacity(), 0);

  harness.loop().advance(0.07);
  settleHome();
  EXPECT_TRUE(between(hero->drawnAccentStrength(), 0, 0.08));
  EXPECT_TRUE(between(area->lookOf(steady).opacity, 0, 1));
  EXPECT_TRUE(between(area->lookOf(area->content()).raise, 0, 1));
  // The tint flash rises along its ease-out: about two thirds of the way halfway through.
  EXPECT_NEAR(hero->flashOpacity(), 0.07 * 0.6846, 0.002);

  harness.loop().advance(1);
  settleHome();
  EXPECT_DOUBLE_EQ(hero->drawnAccentStrength(), 0.08);
  EXPECT_EQ(area->leavingCount(), 0);
  EXPECT_EQ(area->content()->graphicsEffect(), nullptr);
  EXPECT_DOUBLE_EQ(hero->flashOpacity(), 0);
  EXPECT_FALSE(hero->isAnimating());
}

TEST_F(HomeScreenWidgets, AChangeMidSpringTurnsTheCardFromWhereItIs) {
  MotionAllowed motion;
  test::apply(coordinator(), running({segment(S::digitalDistraction, "distracting_domain")}));
  auto screen = show();
  LiveSessionHero* hero = screen->hero();
  HomePanel* stateCard = hero->findChild<HomePanel*>("liveHeroStateCard");
  ASSERT_NE(stateCard, nullptr);
  const QColor digitalCover = stateCard->cover();

  moveTo(*screen, S::phoneDistraction, "phone_visible");
  harness.loop().advance(0.1);
  settleHome();
  const QColor tintMidway = hero->drawnAccentTint();
  const double strengthMidway = hero->drawnAccentStrength();
  const QColor coverMidway = stateCard->cover();
  EXPECT_TRUE(between(strengthMidway, 0.08, 0.10));
  EXPECT_TRUE(between(coverMidway.greenF(), digitalCover.greenF(),
                      Palette::color(SrgbColor{0.84, 0.24, 0.22}, Appearance::light).greenF()));

  moveTo(*screen, S::away, "idle_afk");
  // Nothing jumps as the third presentation takes over.
  EXPECT_EQ(channels(hero->drawnAccentTint()), channels(tintMidway));
  EXPECT_DOUBLE_EQ(hero->drawnAccentStrength(), strengthMidway);
  EXPECT_EQ(channels(stateCard->cover()), channels(coverMidway));
  harness.loop().advance(1);
  settleHome();
  EXPECT_EQ(hero->drawnAccentTint(), Palette::color(SrgbColor{0.86, 0.73, 0.22}, Appearance::light));
  EXPECT_DOUBLE_EQ(hero->drawnAccentStrength(), 0.07);
  EXPECT_FALSE(hero->isAnimating());
}

TEST_F(HomeScreenWidgets, LeavingTheScreenMidAnimationEndsItAndNothingMovesAfterwards) {
  MotionAllowed motion;
  test::apply(coordinator(), running({segment(S::focused, "productive_match")}));
  auto screen = show();
  moveTo(*screen, S::digitalDistraction, "distracting_domain");
  harness.loop().advance(0.05);
  LiveSessionHero* hero = screen->hero();
  ASSERT_TRUE(hero->isAnimating());
  screen->hide();
  EXPECT_FALSE(hero->isAnimating());
  EXPECT_DOUBLE_EQ(hero->drawnAccentStrength(), 0.08);
  EXPECT_EQ(hero->layoutArea()->leavingCount(), 0);
  const double flash = hero->flashOpacity();
  harness.loop().advance(2);
  settleHome();
  EXPECT_DOUBLE_EQ(hero->drawnAccentStrength(), 0.08);
  EXPECT_DOUBLE_EQ(hero->flashOpacity(), flash);
  EXPECT_FALSE(hero->isAnimating());
}

TEST_F(HomeScreenWidgets, ThePickedModesPanelComesInFromTheTopAndItsBorderEasesWithTheGoalFocus) {
  MotionAllowed motion;
  test::apply(coordinator(), {});
  defaults().setBool(firstTapExplainerKey(FocusSessionMode::screenFocus), true);
  defaults().setBool(firstTapExplainerKey(FocusSessionMode::cameraLess), true);
  auto screen = show();
  screen->activateWindow();
  StartCard start(*screen);
  TransitionBox* choice = start.card.choiceArea();
  ASSERT_EQ(choice->content(), start.card.promptRow());

  // A mode seen before: picked, and the goal field takes the keyboard.
  start.card.selectStartMode(FocusSessionMode::screenFocus);
  settleHome();
  ASSERT_TRUE(start.card.goalField()->hasFocus());
  EXPECT_EQ(choice->content(), start.card.panel());
  EXPECT_EQ(choice->lookOf(start.card.panel()), ContentTransition::fadeFromTop());
  EXPECT_EQ(choice->lookOf(start.card.promptRow()), (ContentTransition{1, 1, 0}));
  const QColor outline = HomePanel::outlineColor();
  const QColor accent = Palette::color(NamedColor::accent, Appearance::light, 0.1);
  EXPECT_EQ(channels(start.card.panel()->stroke()), channels(outline));

  // The border's ease-in-out is about halfway at 0.08 s, done at 0.16 s.
  harness.loop().advance(0.08);
  settleHome();
  EXPECT_NEAR(start.card.panel()->stroke().alphaF(), (outline.alphaF() + accent.alphaF()) / 2, 0.012);
  EXPECT_TRUE(choice->isChanging());
  harness.loop().advance(0.08 + AnimatedValue::kFrameInterval);
  EXPECT_EQ(channels(start.card.panel()->stroke()), channels(accent));
  harness.loop().advance(StartSessionCard::kSelectionSpring.duration());
  settleHome();
  EXPECT_FALSE(choice->isChanging());
  EXPECT_FALSE(start.card.promptRow()->isVisible());
  EXPECT_FALSE(start.card.isAnimating());

  // Another mode only changes the panel's texts.
  start.card.selectStartMode(FocusSessionMode::cameraLess);
  EXPECT_FALSE(choice->isChanging());
  EXPECT_EQ(start.card.startButton()->text(), "Start Camera-less");
  // Losing the keyboard eases the border back.
  start.card.goalField()->clearFocus();
  harness.loop().advance(0.08);
  EXPECT_TRUE(between(start.card.panel()->stroke().alphaF(), outline.alphaF(), accent.alphaF()));
  harness.loop().advance(0.08 + AnimatedValue::kFrameInterval);
  EXPECT_EQ(channels(start.card.panel()->stroke()), channels(outline));
  EXPECT_FALSE(start.card.isAnimating());
}

TEST_F(HomeScreenWidgets, ARefreshThatFailsOnAppearanceGoesToTheBannerAndThePageStillDraws) {
  harness.rows("DROP TABLE state_segments; DROP TABLE focus_sessions; DROP TABLE bucket_events");
  coordinator().forgetPeriodFigures();
  auto screen = show();
  const std::optional<std::string> banner = coordinator().interface.warningBanner.get();
  ASSERT_TRUE(banner.has_value());
  // In the program's words; SQLite's own ("no such table") is in the log.
  EXPECT_EQ(banner->rfind("Lanternmoss could not read or save its data.", 0), 0u) << *banner;
  EXPECT_EQ(screen->hero()->titleLabel()->text(), "Start Session");
  EXPECT_EQ(screen->todayTiles().size(), 3u);
}

}  // namespace
}  // namespace lanternmoss::test
