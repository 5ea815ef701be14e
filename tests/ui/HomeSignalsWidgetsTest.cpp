// The home screen's signals grid and session breakdown laid out offscreen over a real
// coordinator: the setup cards as buttons and their equal heights, the live classification
// card saving a rule for the frontmost application, the breakdown's bar and tiles, and the
// detail sheet a tile opens, which follows the live session; the bar's pulse and when it plays.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/ui/EventTally.hpp"
#include "tests/ui/HomeScreenFixture.hpp"
#include "tests/ui/ImageDifference.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/SheetCloseButton.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/screens/home/HomeScreen.hpp"
#include "ui/screens/home/HomeSignalsGrid.hpp"
#include "ui/screens/home/LiveSessionHero.hpp"
#include "ui/screens/home/LiveSourceClassificationCard.hpp"
#include "ui/screens/home/SessionBreakdownDetailSheet.hpp"
#include "ui/screens/home/SessionBreakdownSection.hpp"
#include "ui/screens/home/SetupSignalCard.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using P = CameraPermissionState;

class HomeSignalsWidgets : public HomeScreenFixture {};

TEST_F(HomeSignalsWidgets, WithoutASessionTheSetupCardsAreButtonsOfOneHeightThatLeadToTheirFix) {
  TextFixtureState state;
  state.cameraPermission = P::notDetermined;
  test::apply(coordinator(), state);
  auto screen = show();
  HomeSignalsGrid* grid = screen->signalsGrid();
  ASSERT_TRUE(grid->isVisible());
  SetupSignalCard* camera = grid->cameraCard();
  SetupSignalCard* browser = grid->browserCard();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(grid->currentRiskCard(), nullptr);
  // Between the hero and "Today".
  EXPECT_LT(screen->hero()->geometry().bottom(), grid->geometry().top());
  EXPECT_LT(grid->geometry().bottom(), screen->findChild<QWidget*>("homeToday")->geometry().top());
  EXPECT_EQ(camera->titleLabel()->text(), "Camera");
  EXPECT_EQ(camera->status().textLabel().text(), "Camera Setup Optional");
  EXPECT_EQ(camera->cue().textLabel().text(), "Turn on Camera Access");
  EXPECT_TRUE(camera->isAccented());
  EXPECT_EQ(browser->subtitleLabel()->text(), "Optional setup for website-aware recaps.");
  // Side by side at one height, the whole card the button.
  EXPECT_EQ(camera->y(), browser->y());
  EXPECT_EQ(camera->height(), browser->height());
  EXPECT_EQ(browser->button()->geometry(), browser->rect());
  EXPECT_EQ(browser->button()->accessibleName(), "Open Browser Setup");

  browser->button()->click();
  EXPECT_TRUE(coordinator().interface.showsBrowserSetupOnboarding.get());
  EXPECT_EQ(coordinator().interface.browserSetupSurfaceID, "home_browser_card");

  // Access decided and a first message from an extension: nothing left to set up, no grid.
  state.cameraPermission = P::authorized;
  state.lastBrowserMessageAt = kTextNow - 5;
  test::apply(coordinator(), state);
  refresh(*screen);
  EXPECT_FALSE(grid->isVisible());
}

TEST_F(HomeSignalsWidgets, DuringASessionTheCardsShowTheLiveSignalsAndTakeNoClicks) {
  TextFixtureState state = running({segment(S::phoneDistraction, "phone_visible")});
  state.cameraPermission = P::unavailable;
  state.lastBrowserMessageAt = kTextNow - 5;
  state.browserName = "Chrome";
  state.browserDomain = "docs.example.org";
  state.frontmostBundleID = "com.google.Chrome";
  state.frontmostAppName = "Google Chrome";
  test::apply(coordinator(), state);
  auto screen = show();
  HomeSignalsGrid* grid = screen->signalsGrid();
  ASSERT_NE(grid->currentRiskCard(), nullptr);
  EXPECT_FALSE(grid->cameraCard()->button()->isVisible());
  EXPECT_FALSE(grid->cameraCard()->cue().isVisible());
  EXPECT_FALSE(grid->cameraCard()->isAccented());
  EXPECT_EQ(grid->browserCard()->status().textLabel().text(), "docs.example.org");
  EXPECT_EQ(grid->browserCard()->status().symbolName(), "network");
  EXPECT_EQ(grid->currentRiskCard()->value().symbolName(), "iphone.gen3.circle.fill");
  EXPECT_EQ(grid->currentRiskCard()->tint(), NamedColor::red);
  EXPECT_EQ(grid->attentionCard()->titleLabel()->text(), "Attention");
  // Five cards, every one as tall as the tallest.
  const int height = grid->cameraCard()->height();
  for (QWidget* card : std::vector<QWidget*>{grid->browserCard(), grid->currentSourceCard(), grid->currentRiskCard(),
                                             grid->attentionCard()})
    EXPECT_EQ(card->height(), height) << card->objectName().toStdString();
  EXPECT_DOUBLE_EQ(grid->grid().equalHeight(), height);

  // The cards stay and redraw while the list stays the same.
  QPointer<QuickSignalCard> risk = grid->currentRiskCard();
  state.segments = {segment(S::focused, "productive_match")};
  test::apply(coordinator(), state);
  refresh(*screen);
  EXPECT_EQ(grid->currentRiskCard(), risk.data());
  EXPECT_EQ(risk->value().symbolName(), "checkmark.circle.fill");
  // Paused by hand: the browser card says so.
  state.session->status = SessionStatus::paused;
  state.session->lastPauseReason = "manual";
  test::apply(coordinator(), state);
  refresh(*screen);
  EXPECT_EQ(grid->browserCard()->status().textLabel().text(), "Paused");
  EXPECT_EQ(risk->value().symbolName(), "pause.fill");
}

TEST_F(HomeSignalsWidgets, TheCurrentSourceButtonsSaveAnExactRuleForTheFrontmostAppAndReclassifyTheSession) {
  harness.start("Essay", FocusSessionMode::cameraLess);
  TextFixtureState state = running({segment(S::focused, "productive_match")});
  state.session = coordinator().live.currentSession.get();
  state.frontmostBundleID = "x11.arcade";
  state.frontmostAppName = "Arcade";
  test::apply(coordinator(), state);
  auto screen = show();
  LiveSourceClassificationCard* card = screen->signalsGrid()->currentSourceCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->titleLabel()->text(), "Current Source");
  EXPECT_EQ(card->activity().textLabel().text().toStdString(), currentActivityLine(coordinator()));
  ASSERT_TRUE(card->bar().isVisible());
  EXPECT_EQ(card->bar().accessibleName(), "Classify Arcade");
  struct Case {
    const char* button;
    RuleClassification classification;
    const char* banner;
  };
  for (const Case& c : std::vector<Case>{
           {"liveSource.classify.distracting", RuleClassification::distracting, "Marked Arcade as Distracting."},
           {"liveSource.classify.productive", RuleClassification::productive, "Marked Arcade as Productive."},
           {"liveSource.classify.neutral", RuleClassification::neutral, "Marked Arcade as Neutral."}}) {
    SCOPED_TRACE(c.button);
    auto* button = card->findChild<QuickRuleClassificationButton*>(c.button);
    ASSERT_NE(button, nullptr);
    button->click();
    // One exact rule for the application, its id kept from click to click.
    std::vector<RuleRecord> matching;
    for (const RuleRecord& rule : coordinator().history.rules.get())
      if (rule.matchValue == "x11.arcade") matching.push_back(rule);
    ASSERT_EQ(matching.size(), 1u);
    EXPECT_EQ(matching[0].kind, RuleKind::bundleID);
    EXPECT_EQ(matching[0].matchType, RuleMatchType::exact);
    EXPECT_EQ(matching[0].classification, c.classification);
    EXPECT_EQ(coordinator().interface.warningBanner.get(), c.banner);
    refresh(*screen);
    // The saved choice shows as the chosen button, and only it.
    EXPECT_EQ(card->bar().selectedClassification(), c.classification);
  }

  // This application in front: the card leaves the grid.
  state = running(coordinator().live.currentSegments.get());
  state.session = coordinator().live.currentSession.get();
  state.frontmostBundleID = "com.velmora.Lanternmoss";
  test::apply(coordinator(), state);
  refresh(*screen);
  EXPECT_EQ(screen->signalsGrid()->currentSourceCard(), nullptr);
}

TEST_F(HomeSignalsWidgets, WithoutATargetTheCurrentSourceCardHasNoButtons) {
  TextFixtureState state = running({segment(S::unknown, "activity_missing")});
  test::apply(coordinator(), state);
  auto screen = show();
  LiveSourceClassificationCard* card = screen->signalsGrid()->currentSourceCard();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->bar().isVisible());
  EXPECT_EQ(card->explanation().text(),
            "Only frontmost activity can count toward distraction rules. Mark it once here to update the live "
            "session immediately and save that choice in Rules.");
}

// A running session of ten minutes: 400 s focused in two apps, 60 s distracted, 140 s away.
TextFixtureState breakdownSession() {
  const auto span = [](S state, const char* reason, double from, double to, const char* app = nullptr) {
    StateSegmentRecord record = segment(state, reason);
    static std::int64_t next = 100;
    record.id = next++;
    record.startedAt = kTextNow - 600 + from;
    record.endedAt = kTextNow - 600 + to;
    if (app) {
      record.payload.app = ActivityClassificationSnapshot{app, "productive", std::string("x11.") + app};
      record.payload.sourceLabel = std::string(app);
    }
    return record;
  };
  return running({span(S::focused, "productive_match", 0, 300, "editor"),
                  span(S::digitalDistraction, "distracting_app", 300, 360, "arcade"),
                  span(S::focused, "productive_match", 360, 460, "notes"), span(S::away, "idle_afk", 460, 600)});
}

TEST(SessionBreakdownSection, EachSecondShowsTheNewDurationsWithoutLayingThePageOutAgain) {
  const auto metrics = [](double focused) {
    const double total = focused + 120;
    return std::vector<SessionBreakdownMetric>{
        {"focused", SessionState::focused, "Focused", NamedColor::green, focused, total},
        {"away", SessionState::away, "Away", NamedColor::gray, 120, total}};
  };
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* section = new SessionBreakdownSection(&page);
  column->addWidget(section);
  page.resize(900, 300);
  section->setContent(metrics(400), std::nullopt);
  page.show();
  QApplication::processEvents();
  // The first second on screen measures the shown texts once.
  section->setContent(metrics(400.5), std::nullopt);
  QApplication::processEvents();
  const EventTally layouts(page, QEvent::LayoutRequest);
  const EventTally barPaints(section->bar(), QEvent::Paint);

  // The same figures again: nothing is drawn.
  section->setContent(metrics(400.5), std::nullopt);
  QApplication::processEvents();
  EXPECT_EQ(barPaints.count, 0);

  for (double focused = 401; focused <= 405; ++focused) section->setContent(metrics(focused), std::nullopt);
  QApplication::processEvents();
  // Five seconds, not five new layouts of the page.
  EXPECT_LE(layouts.count, 1);
  EXPECT_GT(barPaints.count, 0);
  ASSERT_EQ(section->tiles().size(), 2u);
  EXPECT_EQ(section->tiles()[0]->duration().text(), "00:06:45");
  EXPECT_EQ(section->tiles()[0]->share().text(), "77%");

  // A hundred hours need more room: the tile makes it, and the text is shown whole. (Whether the
  // page is laid out again for it depends on the rows' heights, which a wider text leaves alone.)
  const std::vector<SessionBreakdownMetric> hundredHours = metrics(100 * 3600);
  ASSERT_GT(hundredHours[0].durationText().size(), 8u);
  const int before = section->tiles()[0]->duration().width();
  section->setContent(hundredHours, std::nullopt);
  QApplication::processEvents();
  const QLabel& duration = section->tiles()[0]->duration();
  EXPECT_EQ(duration.text().toStdString(), hundredHours[0].durationText());
  EXPECT_GT(duration.width(), before);
  EXPECT_GE(duration.width(), QFontMetrics(duration.font()).horizontalAdvance(duration.text()));
  EXPECT_TRUE(section->tiles()[0]->rect().contains(duration.geometry()));
}

TEST(SessionBreakdownSection, ASecondThatLeavesTheSharesAsTheyWereDrawsNoNewBar) {
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  auto* section = new SessionBreakdownSection(&page);
  column->addWidget(section);
  page.resize(900, 300);
  page.show();

  // A session in one state: its seconds go by, its whole bar stays as drawn, its tile counts on.
  const auto alone = [](double focused) {
    return std::vector<SessionBreakdownMetric>{
        {"focused", SessionState::focused, "Focused", NamedColor::green, focused, focused}};
  };
  section->setContent(alone(60), std::nullopt);
  QApplication::processEvents();
  const EventTally barPaints(section->bar(), QEvent::Paint);
  for (double focused = 61; focused <= 63; ++focused) section->setContent(alone(focused), std::nullopt);
  QApplication::processEvents();
  EXPECT_EQ(barPaints.count, 0);
  EXPECT_EQ(section->tiles()[0]->duration().text(), "00:01:03");
  // Its name changing is drawn.
  auto renamed = alone(64);
  renamed[0].label = "Deep Focus";
  section->setContent(renamed, std::nullopt);
  QApplication::processEvents();
  EXPECT_GT(barPaints.count, 0);
  EXPECT_EQ(section->bar().accessibleName(), "Deep Focus");
}

TEST_F(HomeSignalsWidgets, TheBreakdownShowsATileAndASegmentPerStateWithTimeAndWaitsWithoutAny) {
  test::apply(coordinator(), running());
  auto screen = show();
  SessionBreakdownSection* breakdown = screen->hero()->breakdown();
  ASSERT_NE(breakdown, nullptr);
  EXPECT_TRUE(breakdown->tiles().empty());
  EXPECT_EQ(breakdown->bar().accessibleName(), "Waiting for tracked time");
  EXPECT_FALSE(breakdown->bar().pulses());

  test::apply(coordinator(), breakdownSession());
  refresh(*screen);
  breakdown = screen->hero()->breakdown();
  ASSERT_EQ(breakdown->tiles().size(), 3u);
  EXPECT_EQ(breakdown->tiles()[0]->label().text(), "Focused");
  EXPECT_EQ(breakdown->tiles()[0]->share().text(), "67%");
  EXPECT_EQ(breakdown->tiles()[0]->duration().text(), "00:06:40");
  EXPECT_EQ(breakdown->tiles()[0]->toolTip(), "Show focused sources");
  EXPECT_EQ(breakdown->tiles()[2]->label().text(), "Away");
  // The segments fill the bar inside its inset, 4 apart.
  const std::vector<QRectF> segments = breakdown->bar().segmentRects();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_DOUBLE_EQ(segments[0].left(), 4);
  EXPECT_NEAR(segments[2].right(), breakdown->bar().width() - 4, 1e-9);
  EXPECT_NEAR(segments[1].left() - segments[0].right(), 4, 1e-9);
  EXPECT_TRUE(breakdown->bar().showsLabel(0));
  // The last segment is away, so the moment pulses in the away colour; with motion reduced it
  // stands at its peak instead of breathing.
  EXPECT_TRUE(breakdown->bar().pulses());
  EXPECT_DOUBLE_EQ(breakdown->bar().pulseLevel(), 1);
  // Three tiles fit one row at this width; a narrow screen wraps them into columns.
  EXPECT_EQ(breakdown->tileColumns(), 3);
  EXPECT_EQ(breakdown->tiles()[0]->y(), breakdown->tiles()[2]->y());
}

TEST_F(HomeSignalsWidgets, ATileOpensTheSheetOfItsStateWhichFollowsTheLiveSessionUntilClosed) {
  test::apply(coordinator(), breakdownSession());
  auto screen = show();
  SessionBreakdownSection* breakdown = screen->hero()->breakdown();
  ASSERT_NE(breakdown, nullptr);
  ASSERT_EQ(breakdown->tiles().size(), 3u);
  breakdown->tiles()[0]->click();
  settle();
  SessionBreakdownDetailSheet* sheet = screen->breakdownSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(screen->explainerHost().current(), sheet);
  ASSERT_TRUE(screen->selectedSessionBreakdownMetric().has_value());
  EXPECT_EQ(screen->selectedSessionBreakdownMetric()->id, "focused");
  EXPECT_GE(sheet->width(), 520);
  EXPECT_GE(sheet->height(), 420);
  EXPECT_EQ(sheet->pill().presentation().title(), "Focused");
  EXPECT_EQ(sheet->duration().text(), "00:06:40");
  EXPECT_EQ(sheet->shareLine().text(), "67% of the current session.");
  EXPECT_EQ(sheet->sourcesCard().titleLabel()->text(), "Sources");
  ASSERT_EQ(sheet->rows().size(), 2u);
  EXPECT_EQ(sheet->rows()[0]->label().text(), "editor");
  EXPECT_EQ(sheet->rows()[0]->percent().text(), "75%");
  EXPECT_EQ(sheet->closeButton().accessibleName(), "Close Breakdown Details");
  // The sheet has the keyboard itself, where a screen reader starts reading it.
  EXPECT_EQ(screen->window()->focusWidget(), sheet);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(sheet)->state().focusable);

  // The session goes on focused in the editor for another minute: the sheet follows.
  QPointer<SessionBreakdownSourceRow> editorRow = sheet->rows()[0];
  TextFixtureState later = breakdownSession();
  later.segments.back().state = S::focused;
  later.segments.back().reason = "productive_match";
  later.segments.back().payload = later.segments.front().payload;
  later.segments.back().endedAt = kTextNow;
  later.now = kTextNow + 60;
  test::apply(coordinator(), later);
  refresh(*screen);
  EXPECT_EQ(screen->breakdownSheet(), sheet);
  EXPECT_EQ(sheet->duration().text(), "00:10:00");
  EXPECT_EQ(sheet->shareLine().text(), "91% of the current session.");
  ASSERT_EQ(sheet->rows().size(), 2u);
  EXPECT_EQ(sheet->rows()[0], editorRow.data());
  EXPECT_EQ(sheet->rows()[0]->duration().text(), "00:08:20");

  // A classification from a row saves the rule and leaves the sheet open.
  ASSERT_NE(sheet->rows()[1]->bar(), nullptr);
  sheet->rows()[1]->bar()->buttons()[2]->click();
  refresh(*screen);
  bool saved = false;
  for (const RuleRecord& rule : coordinator().history.rules.get())
    saved = saved || (rule.matchValue == "x11.notes" && rule.classification == RuleClassification::distracting);
  EXPECT_TRUE(saved);
  EXPECT_EQ(screen->breakdownSheet(), sheet);

  sheet->closeButton().click();
  settle();
  EXPECT_EQ(screen->selectedSessionBreakdownMetric(), std::nullopt);
  EXPECT_EQ(screen->explainerHost().current(), nullptr);
}

TEST_F(HomeSignalsWidgets, TheSheetOfAStateWithoutSourcesSaysSoAndUnknownTimeIsTitledSignals) {
  test::apply(coordinator(), breakdownSession());
  auto screen = show();
  SessionBreakdownMetric unknown{"unknown", S::unknown, "Unknown", NamedColor::gray, 0, 600};
  screen->selectSessionBreakdownMetric(unknown);
  settle();
  SessionBreakdownDetailSheet* sheet = screen->breakdownSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->sourcesCard().titleLabel()->text(), "Signals");
  EXPECT_TRUE(sheet->rows().empty());
  auto* empty = sheet->findChild<QLabel*>("breakdownSourcesEmpty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisibleTo(sheet));
  EXPECT_EQ(empty->text(), "No source details were recorded for this state.");
}

// Records where each widget of a window is painted and whether any is laid out again.
class PaintRecord : public QObject {
 public:
  explicit PaintRecord(QWidget& root) : root_(root) {
    root.installEventFilter(this);
    for (QWidget* widget : root.findChildren<QWidget*>()) widget->installEventFilter(this);
  }
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && event->type() == QEvent::Paint) {
      const QRegion region = static_cast<QPaintEvent*>(event)->region();
      painted += region.translated(widget->mapTo(&root_, QPoint(0, 0)));
      if (widget == watched) watchedRegion += region;
    }
    if (event->type() == QEvent::LayoutRequest) ++layouts;
    return false;
  }
  QRegion painted;
  QWidget* watched = nullptr;
  QRegion watchedRegion;
  int layouts = 0;

 private:
  QWidget& root_;
};

// A second of a session in which nothing else happens: the clock's digits that changed, the
// breakdown's figures and the timeline's newest block are drawn again, nothing else on the page is,
// nothing is laid out again, and the window shows what a repaint of all of it shows.
TEST_F(HomeSignalsWidgets, AQuietSecondDrawsOnlyTheClocksNewDigitsAndTheBreakdownAndLaysNothingOut) {
  // Eight minutes distracted, then focused on: the shares move at every second.
  const auto atSecond = [](int second) {
    StateSegmentRecord distracted = segment(S::digitalDistraction, "distracting_app");
    distracted.startedAt = kTextNow - 600;
    distracted.endedAt = kTextNow - 120;
    StateSegmentRecord focused = segment(S::focused, "productive_match");
    distracted.id = focused.id - 1;
    focused.startedAt = kTextNow - 120;
    focused.endedAt = kTextNow + second;
    TextFixtureState state = running({distracted, focused});
    state.now = kTextNow + second;
    return state;
  };
  test::apply(coordinator(), atSecond(0));
  auto screen = show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return screen->windowHandle()->isExposed(); }));
  // A first second after the first paint measures the shown texts.
  test::apply(coordinator(), atSecond(1));
  refresh(*screen);
  NumericText* clock = screen->hero()->clockLabel();
  SessionBreakdownSection* breakdown = screen->hero()->breakdown();
  ASSERT_NE(clock, nullptr);
  ASSERT_NE(breakdown, nullptr);
  const QString before = clock->text();
  const int clockFrames = clock->tickFrames().framesDrawn();
  PaintRecord record(*screen);
  record.watched = clock;

  test::apply(coordinator(), atSecond(2));
  refresh(*screen);
  ASSERT_NE(clock->text(), before);
  EXPECT_EQ(record.layouts, 0);
  // The clock from its last digits on, not all of it, drawn straight into the window: Qt paints
  // none of it, nor anything beneath it.
  EXPECT_EQ(clock->tickFrames().framesDrawn(), clockFrames + 1);
  EXPECT_LT(clock->tickFrames().lastDrawn().width(), clock->width() / 2);
  EXPECT_TRUE(record.watchedRegion.isEmpty());
  // Besides, the session timeline's newest block grows.
  const auto placed = [&](const QWidget& widget) {
    return QRect(widget.mapTo(screen.get(), QPoint(0, 0)), widget.size());
  };
  auto* timeline = screen->findChild<QWidget*>("sessionStateTimeline");
  ASSERT_NE(timeline, nullptr);
  const QRegion changing =
      QRegion(placed(*breakdown).adjusted(-40, -40, 40, 40)) + QRegion(placed(*clock)) + QRegion(placed(*timeline));
  const QRect elsewhere = (record.painted - changing).boundingRect();
  EXPECT_TRUE(elsewhere.isEmpty()) << "drawn elsewhere: " << elsewhere.x() << "," << elsewhere.y() << " "
                                   << elsewhere.width() << "x" << elsewhere.height();
  const QImage shown = screen->screen()->grabWindow(screen->winId()).toImage();
  screen->repaint();
  EXPECT_EQ(largestChannelDifference(shown, screen->screen()->grabWindow(screen->winId()).toImage()), 0);
}

TEST_F(HomeSignalsWidgets, ASegmentNamesItsStateOnlyWhereTheNameFits) {
  SessionBreakdownBar bar;
  bar.resize(400, SessionBreakdownBar::kHeight);
  const auto metric = [](const char* id, S state, const char* label, double seconds) {
    return SessionBreakdownMetric{id, state, label, NamedColor::green, seconds, 1000};
  };
  bar.setContent({metric("focused", S::focused, "Focused", 960), metric("away", S::away, "Away", 40)}, std::nullopt);
  const std::vector<QRectF> segments = bar.segmentRects();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_TRUE(bar.showsLabel(0));
  EXPECT_FALSE(bar.showsLabel(1));
  EXPECT_NEAR(segments[0].width() + segments[1].width(), 400 - 4 - 8, 1e-9);
  // No pulse without a glow colour, nor over an empty bar.
  EXPECT_FALSE(bar.pulses());
  bar.setContent({}, PresentedColor(NamedColor::red));
  EXPECT_FALSE(bar.pulses());
}

// At its peak the bar is stretched by a fiftieth about its middle row, each row mixed from the
// two it comes between, as Qt's smooth transform of its picture would stretch it.
TEST(SessionBreakdownPulse, TheBreathingBarIsStretchedAsQtsSmoothTransformStretchesIt) {
  // The suite's motion is reduced: the pulse stands at its peak.
  SessionBreakdownBar bar;
  bar.resize(400, SessionBreakdownBar::kHeight);
  bar.setContent({{"focused", S::focused, "Focused", NamedColor::green, 600, 700},
                  {"away", S::away, "Away", NamedColor::yellow, 100, 700}},
                 PresentedColor(NamedColor::yellow));
  bar.setPulseActive(true);
  ASSERT_DOUBLE_EQ(bar.pulseLevel(), 1);
  const auto painted = [&bar](const QTransform& transform) {
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 44, 52));
    QPainter painter(&image);
    painter.setTransform(transform);
    bar.paintInFrame(painter);
    return image;
  };
  const QImage drawn = painted(QTransform());
  // Moved by a hair, the painter no longer lays the picture down pixel for pixel: Qt stretches it.
  const QImage qts = painted(QTransform::fromTranslate(0, 1e-6));
  EXPECT_LE(largestChannelDifference(drawn, qts), 2);
  bar.setPulseActive(false);
  ASSERT_DOUBLE_EQ(bar.pulseLevel(), 0);
  EXPECT_GT(largestChannelDifference(drawn, painted(QTransform())), 16) << "at rest the bar is not stretched";
}

// The pulse breathes in frames that draw only the bar and its glow, and only while the bar can be
// seen: a window covered wholly, minimised or closed, a screen locked, or the desktop asking for
// less motion stops its frames, and the end of each starts them again.
TEST(SessionBreakdownPulse, BreathesOnlyWhileItCanBeSeenAndEachFrameDrawsOnlyTheBarAndItsGlow) {
  MotionAllowed motion;
  // The window's first tile takes the focus as it shows; a ring around it (the keyboard in use,
  // as an earlier test may leave it) lies over the glow, and frames there are Qt's to draw.
  FocusRing::setKeyboardNavigating(false);
  QWidget window;
  window.resize(640, 320);
  auto* clock = new QLabel("00:12:34", &window);
  clock->setGeometry(20, 10, 200, 30);
  auto* section = new SessionBreakdownSection(&window);
  section->setGeometry(20, 110, 600, 200);
  section->setContent({{"focused", S::focused, "Focused", NamedColor::green, 600, 700},
                       {"away", S::away, "Away", NamedColor::yellow, 100, 700}},
                      PresentedColor(NamedColor::yellow));
  section->setPulseActive(true);
  window.show();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return window.windowHandle()->isExposed(); }));
  SessionBreakdownBar& bar = section->bar();
  ASSERT_TRUE(bar.isPulseAnimating());
  EventTally clockPaints(*clock, QEvent::Paint);
  std::vector<double> levels;
  ASSERT_TRUE(test::processQtEventsUntil(
      [&] {
        if (levels.empty() || levels.back() != bar.pulseLevel()) levels.push_back(bar.pulseLevel());
        // Drawn straight over what lies beneath, not by Qt's repaint of the area, once Qt has
        // painted the window (a first step may come before that, and is Qt's).
        return levels.size() >= 4 && section->pulseFrames().framesDrawn() >= 2;
      },
      5));
  EXPECT_EQ(clockPaints.count, 0) << "a frame draws the bar and its glow, not the window";
  // Each frame is a step of the glow's pictures, each drawn once; a loaded machine may draw two
  // frames between two looks of the test, which then sees the level two steps on.
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const double steps = std::abs(levels[i] - levels[i - 1]) * PulseGlow::kSteps;
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
    EXPECT_GE(std::round(steps), 1);
  }
  EXPECT_LE(bar.glow().picturesDrawn(), PulseGlow::kSteps + 1);

  AmbientMotion& ambient = AmbientMotion::instance();
  struct Unseen {
    const char* name;
    std::function<void()> hide;
    std::function<void()> show;
  };
  for (const Unseen& u : std::vector<Unseen>{
           {"covered", [&] { ambient.setWindowCovered(window.windowHandle(), true); },
            [&] { ambient.setWindowCovered(window.windowHandle(), false); }},
           {"minimised", [&] { window.showMinimized(); }, [&] { window.showNormal(); }},
           {"closed", [&] { window.hide(); }, [&] { window.show(); }},
           {"the screen locked", [&] { ambient.handle(SystemEvent::screenLocked); },
            [&] { ambient.handle(SystemEvent::screenUnlocked); }},
       }) {
    SCOPED_TRACE(u.name);
    u.hide();
    EXPECT_TRUE(test::processQtEventsUntil([&] { return !bar.isPulseAnimating(); }));
    u.show();
    EXPECT_TRUE(test::processQtEventsUntil([&] { return bar.isPulseAnimating(); }));
  }

  // The desktop asks for less motion: the pulse stands at its peak; and moves again after.
  ambient.setDesktopReducesMotion(true);
  EXPECT_FALSE(bar.isPulseAnimating());
  EXPECT_DOUBLE_EQ(bar.pulseLevel(), 1);
  ambient.setDesktopReducesMotion(false);
  EXPECT_TRUE(bar.isPulseAnimating());

  // The pulse ends: the glow settles to rest and the frames stop.
  section->setPulseActive(false);
  EXPECT_TRUE(test::processQtEventsUntil([&] { return !bar.isPulseAnimating(); }));
  EXPECT_DOUBLE_EQ(bar.pulseLevel(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
