// The main window's content over a real coordinator: navigation both ways, a screen made anew
// per destination, the warning strip, the toolbar status, and the sheets with their dismiss
// paths. Redraws come once per event-loop turn.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <set>

#include "app/MainWindow.hpp"
#include "app/RootSplitView.hpp"
#include "engine/EngineConstants.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/SessionTimerText.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/TickingFigures.hpp"
#include "ui/screens/home/HomeScreen.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"

namespace lanternmoss::test {
namespace {

class RootSplitViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
    view = std::make_unique<RootSplitView>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                           [this](RootSheet sheet, const SessionView&, SessionRequests&) -> QWidget* {
                                             made.push_back(sheet);
                                             if (sheet == RootSheet::firstOpenOnboarding && !onboardingBuilt)
                                               return nullptr;
                                             auto* content = new QLabel("sheet");
                                             content->setObjectName("sheetContent");
                                             content->resize(300, 200);
                                             return content;
                                           });
    QObject::connect(view.get(), &RootSplitView::titleChanged, [this](const QString& t) { title = t; });
    view->resize(1180, 760);
    view->show();
    settle();
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  void settle() { QApplication::processEvents(); }
  QAbstractButton* row(const char* name) { return view->findChild<QAbstractButton*>(name); }
  void press(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view->sheetHost(), &event);
    settle();
  }

  CoordinatorHarness harness;
  std::unique_ptr<RootSplitView> view;
  std::vector<RootSheet> made;
  bool onboardingBuilt = true;
  QString title;
};

TEST_F(RootSplitViewTest, TheSidebarAndTheCoordinatorSelectTogetherAndEachChangeMakesAFreshScreen) {
  EXPECT_TRUE(row("sidebar.home")->isChecked());
  EXPECT_EQ(view->currentScreen()->objectName(), "screen.home");
  QPointer<QWidget> home = view->currentScreen();

  row("sidebar.rules")->click();
  EXPECT_EQ(coordinator().interface.selectedDestination.get(), AppDestination::rules);
  settle();
  EXPECT_EQ(title, "Rules");
  EXPECT_EQ(view->currentScreen()->objectName(), "screen.rules");

  // From outside, as a challenge link does.
  coordinator().interface.selectedDestination.set(AppDestination::challenges);
  settle();
  EXPECT_TRUE(row("sidebar.challenges")->isChecked());
  EXPECT_FALSE(row("sidebar.rules")->isChecked());
  EXPECT_EQ(title, "Challenges");

  coordinator().interface.selectedDestination.set(AppDestination::home);
  settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view->currentScreen()->objectName(), "screen.home");
  EXPECT_TRUE(home.isNull());
  EXPECT_NE(view->currentScreen()->findChild<QWidget*>("liveHeroCard"), nullptr);
  // Every destination has a screen of its own.
  for (const auto& [destination, name] :
       std::vector<std::pair<AppDestination, const char*>>{{AppDestination::sessions, "screen.sessions"},
                                                           {AppDestination::challenges, "screen.challenges"},
                                                           {AppDestination::analytics, "screen.analytics"},
                                                           {AppDestination::rules, "screen.rules"},
                                                           {AppDestination::privacy, "screen.privacy"},
                                                           {AppDestination::settings, "screen.settings"}}) {
    coordinator().interface.selectedDestination.set(destination);
    settle();
    EXPECT_EQ(view->currentScreen()->objectName(), name);
  }
}

TEST_F(RootSplitViewTest, AHiddenViewMakesNoScreenUntilItIsShownAgain) {
  // The window closed to the tray: the coordinator goes on writing, every second in a session.
  view->hide();
  settle();
  const QPointer<QWidget> home = view->currentScreen();
  coordinator().interface.selectedDestination.set(AppDestination::rules);
  coordinator().interface.warningBanner.set(std::string("Disk full"));
  settle();
  EXPECT_EQ(view->currentScreen(), home.data());

  view->show();
  settle();
  EXPECT_EQ(view->currentScreen()->objectName(), "screen.rules");
  EXPECT_EQ(title, "Rules");
  EXPECT_TRUE(row("sidebar.rules")->isChecked());
}

TEST_F(RootSplitViewTest, TheSidebarStartsAtItsIdealWidthKeepsItsMinimumAndTheScreenIsPadded) {
  auto* split = view->findChild<QSplitter*>("rootSplit");
  auto* sidebar = view->findChild<QWidget*>("sidebar");
  ASSERT_NE(split, nullptr);
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->width(), 220);
  EXPECT_EQ(view->findChild<QWidget*>("sidebarWordmark")->height(), 34);
  EXPECT_EQ(view->findChild<QLabel*>("sidebarHeader")->text(), "Workspace");
  // The screen lies 28 inside the detail column on every side it touches.
  QWidget* detail = view->findChild<QWidget*>("detailColumn");
  const QRect screen = view->currentScreen()->geometry();
  EXPECT_EQ(screen.left(), 28);
  EXPECT_EQ(detail->width() - 1 - screen.right(), 28);
  EXPECT_EQ(detail->height() - 1 - screen.bottom(), 28);

  // Dragged narrower than its minimum, the sidebar stops at 180.
  split->setSizes({60, split->width() - 60});
  settle();
  EXPECT_EQ(sidebar->width(), 180);
}

TEST_F(RootSplitViewTest, ManyWritesInOneTurnRedrawOnce) {
  int redraws = 0;
  QObject::connect(view.get(), &RootSplitView::titleChanged, [&redraws] { ++redraws; });
  coordinator().interface.selectedDestination.set(AppDestination::rules);
  coordinator().interface.selectedDestination.set(AppDestination::privacy);
  coordinator().interface.selectedDestination.set(AppDestination::settings);
  EXPECT_EQ(redraws, 0);
  settle();
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(title, "Settings");
}

TEST_F(RootSplitViewTest, TheWarningStripShowsTheBannerAboveTheScreenAndItsCloseButtonClearsIt) {
  auto* strip = view->findChild<WarningBannerStrip*>("warningBanner");
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->isVisible());
  coordinator().interface.warningBanner.set("No supported app or site is available to classify right now.");
  settle();
  ASSERT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->textLabel()->text(), "No supported app or site is available to classify right now.");
  // It takes its own room: the screen starts below it.
  EXPECT_GE(view->currentScreen()->geometry().top(), strip->geometry().bottom());
  strip->closeButton()->click();
  EXPECT_EQ(coordinator().interface.warningBanner.get(), std::nullopt);
  settle();
  EXPECT_FALSE(strip->isVisible());
}

TEST_F(RootSplitViewTest, TheToolbarStatusReadsReadyInGreenWithoutASession) {
  EXPECT_EQ(view->toolbarStatus()->presentation().title, "Ready");
  EXPECT_EQ(view->toolbarStatus()->presentation().pill().tint(), NamedColor::green);
  harness.start();
  settle();
  EXPECT_EQ(view->toolbarStatus()->presentation().title, currentStateLabel(coordinator()));
  EXPECT_EQ(view->toolbarStatus()->presentation().systemImageOverride, std::nullopt);
}

// A second moves the toolbar's timer everywhere, and on home the hero's clock and the tiles of
// the breakdown, whose open segment counts on.
TEST_F(RootSplitViewTest, EachSecondMovesTheClocksAndTheBreakdownOnEveryDestination) {
  harness.clock().set(kTextNow);
  test::apply(coordinator(), running({segment(SessionState::focused, "productive_match")}));
  for (const AppDestination destination : {AppDestination::home, AppDestination::sessions}) {
    SCOPED_TRACE(DestinationRow::of(destination).title);
    coordinator().interface.selectedDestination.set(destination);
    settle();
    for (int second = 0; second < 2; ++second) {
      const std::string before = currentSessionElapsedText(coordinator());
      harness.clock().advance(1);
      coordinator().tick();
      settle();
      const TickingFigures figures = TickingFigures::of(coordinator());
      ASSERT_NE(figures.elapsedText, before);
      EXPECT_EQ(view->toolbarStatus()->timer().text().toStdString(), figures.elapsedText);
      auto* home = qobject_cast<HomeScreen*>(view->currentScreen());
      if (!home) continue;
      ASSERT_NE(home->hero()->clockLabel(), nullptr);
      EXPECT_EQ(home->hero()->clockLabel()->text().toStdString(), figures.elapsedText);
      const std::vector<SessionBreakdownTile*>& tiles = home->hero()->breakdown()->tiles();
      ASSERT_EQ(tiles.size(), figures.breakdown.size());
      for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i]->duration().text().toStdString(), figures.breakdown[i].durationText());
        EXPECT_EQ(tiles[i]->share().text().toStdString(), figures.breakdown[i].shareText());
      }
    }
  }
}

// Whether a session paused for the user's absence may resume follows how long ago the camera
// last saw them: the time alone turns Resume off, on the hero and in the toolbar.
TEST_F(RootSplitViewTest, TheTimeAloneTurnsResumeOffOnceTheCameraSawTheUserTooLongAgo) {
  harness.clock().set(kTextNow);
  TextFixtureState state = paused(std::string(reason::autoPausePersonMissing));
  state.cameraHealth = CameraHealth::ok;
  state.personPresent = true;
  state.lastCameraSampleAt = kTextNow;
  const std::vector<std::pair<AppDestination, const char*>> places{{AppDestination::home, "homeResume"},
                                                                   {AppDestination::sessions, "toolbarResume"}};
  for (const auto& [destination, button] : places) {
    SCOPED_TRACE(button);
    harness.clock().set(kTextNow);
    test::apply(coordinator(), state);
    coordinator().interface.selectedDestination.set(destination);
    settle();
    const auto resume = [&] { return view->findChild<SessionControlButton*>(button); };
    ASSERT_NE(resume(), nullptr);
    EXPECT_TRUE(resume()->isEnabled());
    harness.clock().advance(2 * samplingInterval(SamplingMode::standard) + 1);
    coordinator().tick();
    settle();
    ASSERT_NE(resume(), nullptr);
    EXPECT_FALSE(resume()->isEnabled());
  }
}

// The home screen's toolbar shows no session controls; the toolbar keeps its height anyway, so
// the sidebar and the screen do not move when the destination changes.
TEST_F(RootSplitViewTest, TheToolbarStatusKeepsOneHeightOnEveryDestinationWithAndWithoutASession) {
  const auto height = [this] {
    const ToolbarStatusSummary& status = *view->toolbarStatus();
    return status.sizeHint().expandedTo(status.minimumSize()).height();
  };
  std::set<int> heights;
  for (const bool inSession : {false, true}) {
    if (inSession) harness.start();
    for (const AppDestination destination :
         {AppDestination::home, AppDestination::sessions, AppDestination::settings}) {
      coordinator().interface.selectedDestination.set(destination);
      settle();
      heights.insert(height());
    }
  }
  EXPECT_EQ(heights.size(), 1u);
  EXPECT_GE(*heights.begin(), SessionControlButton::kMinimumSize.height());
}

// In the smallest window every destination fits its width: a screen that scrolls only up and
// down holds nothing wider than what it shows, and one that does not scroll is no wider.
TEST_F(RootSplitViewTest, EveryDestinationFitsTheWidthOfTheSmallestWindow) {
  view->resize(MainWindow::kMinimumSize.width(), MainWindow::kMinimumSize.height() - 80);
  for (const DestinationRow& row : DestinationRow::all()) {
    SCOPED_TRACE(row.title);
    coordinator().interface.selectedDestination.set(row.destination);
    for (int turn = 0; turn < 4; ++turn) {
      settle();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QWidget* screen = view->currentScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_LE(screen->geometry().right(), view->width()) << screen->geometry().right();
    EXPECT_LE(screen->minimumSizeHint().width(), screen->width());
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
      if (!area->isVisible() || !area->widget() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        continue;
      EXPECT_LE(area->widget()->width(), area->viewport()->width()) << area->objectName().toStdString();
    }
  }
}

TEST_F(RootSplitViewTest, TheStartPromptAnswersEscapeAndThenOpensTheDeferredBrowserSetup) {
  coordinator().interface.showsSessionStartPrompt.set(true);
  settle();
  ASSERT_NE(view->sheetHost().current(), nullptr);
  EXPECT_TRUE(view->sheetHost().isVisible());
  // Centred over the window.
  EXPECT_EQ(view->sheetHost().current()->geometry().center(), view->rect().center());
  coordinator().interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss = "home_browser_card";
  press(Qt::Key_Escape);
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
  settle();
  EXPECT_TRUE(coordinator().interface.showsBrowserSetupOnboarding.get());
  EXPECT_EQ(view->sheets().presented(), RootSheet::browserSetup);
  EXPECT_EQ(made, (std::vector<RootSheet>{RootSheet::sessionStartPrompt, RootSheet::browserSetup}));
  press(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(coordinator().interface.showsBrowserSetupOnboarding.get());
  EXPECT_FALSE(view->sheetHost().isVisible());
}

TEST_F(RootSplitViewTest, TheOnboardingIgnoresEscapeAndUnbuiltSheetsShowTheScreenBehind) {
  coordinator().interface.showsFirstOpenOnboarding.set(true);
  settle();
  ASSERT_NE(view->sheetHost().current(), nullptr);
  press(Qt::Key_Escape);
  EXPECT_TRUE(coordinator().interface.showsFirstOpenOnboarding.get());
  EXPECT_NE(view->sheetHost().current(), nullptr);
  coordinator().completeFirstOpenOnboarding();
  settle();
  EXPECT_FALSE(view->sheetHost().isVisible());

  // A sheet whose content does not exist yet presents nothing.
  onboardingBuilt = false;
  coordinator().interface.showsFirstOpenOnboarding.set(true);
  settle();
  EXPECT_EQ(view->sheetHost().current(), nullptr);
  EXPECT_FALSE(view->sheetHost().isVisible());
}

}  // namespace
}  // namespace lanternmoss::test
