// The session views laid out and painted offscreen over a real coordinator (a temporary
// database, a fake clock): the toolbar's and the menu-bar panel's buttons call the right
// coordinator operation, a refused resume shows why (in the panel's banner too), the
// classification bars store an exact rule, and the pill, buttons, cards and badges keep the
// sizes and colours their design fixes.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/MenuBarHeroCard.hpp"
#include "app/MenuBarPanel.hpp"
#include "engine/EngineConstants.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "tests/ui/MotionAllowed.hpp"
#include "tests/ui/TextLines.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/RuleBadges.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/SessionTimerText.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/ToolbarStatusSummary.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/presenters/SessionActions.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/TickingFigures.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;

void settleSessionWidgets() { QApplication::processEvents(); }

QColor pixel(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

// The same colour once the painted alpha is taken out (which rounds a little at low alphas).
void expectSameColour(const QColor& painted, const QColor& expected) {
  EXPECT_NEAR(painted.red(), expected.red(), 10) << painted.name().toStdString();
  EXPECT_NEAR(painted.green(), expected.green(), 10) << painted.name().toStdString();
  EXPECT_NEAR(painted.blue(), expected.blue(), 10) << painted.name().toStdString();
}

class SessionWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  std::vector<std::string> lifecycle() { return harness.lifecycleRows(); }

  CoordinatorHarness harness;
};

// The toolbar as the main window shows it away from home, redrawn from the coordinator.
struct Toolbar {
  explicit Toolbar(SessionCoordinator& c)
      : coordinator(c), summary([&c](SessionAction action) { performSessionAction(c, action); }) {
    c.interface.selectedDestination.set(AppDestination::sessions);
    refresh();
    summary.show();
  }
  void refresh() {
    summary.setPresentation(ToolbarStatusPresentation::make(coordinator));
    summary.showElapsed(TickingFigures::of(coordinator).elapsedText);
    settleSessionWidgets();
  }
  SessionControlButton* button(const char* name) {
    for (SessionControlButton* control : summary.controls())
      if (control->objectName() == name) return control;
    return nullptr;
  }
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    for (SessionControlButton* control : summary.controls()) names.push_back(control->objectName().toStdString());
    return names;
  }

  SessionCoordinator& coordinator;
  ToolbarStatusSummary summary;
};

TEST_F(SessionWidgets, TheToolbarButtonsRunTheSessionThroughTheCoordinator) {
  Toolbar toolbar(coordinator());
  ASSERT_EQ(toolbar.shown(), std::vector<std::string>{"toolbarStart"});
  EXPECT_EQ(toolbar.button("toolbarStart")->accessibleName(), "Start Session");
  EXPECT_EQ(toolbar.button("toolbarStart")->toolTip(), "Start Session");
  toolbar.button("toolbarStart")->click();
  // Start asks for the prompt afresh, with its mode picker.
  EXPECT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_TRUE(coordinator().interface.sessionStartShowsModePicker.get());
  EXPECT_FALSE(coordinator().live.currentSession.get());

  harness.start();
  toolbar.refresh();
  ASSERT_EQ(toolbar.shown(), (std::vector<std::string>{"toolbarPause", "toolbarStop"}));
  EXPECT_EQ(toolbar.button("toolbarPause")->accessibleName(), "Pause Session");
  toolbar.button("toolbarPause")->click();
  EXPECT_TRUE(coordinator().isSessionPaused());
  EXPECT_EQ(coordinator().live.currentSession.get()->lastPauseReason, "manual");

  toolbar.refresh();
  ASSERT_EQ(toolbar.shown(), (std::vector<std::string>{"toolbarResume", "toolbarStop"}));
  // Paused by hand, the pill keeps "Paused" and takes the pause look.
  EXPECT_EQ(toolbar.summary.pill().presentation().systemImage(), "pause.fill");
  toolbar.button("toolbarResume")->click();
  EXPECT_TRUE(coordinator().isSessionRunning());

  toolbar.refresh();
  toolbar.button("toolbarStop")->click();
  EXPECT_FALSE(coordinator().live.currentSession.get());
  EXPECT_EQ(lifecycle(), (std::vector<std::string>{"start:manual", "pause:manual", "resume:manual", "stop:manual"}));
  toolbar.refresh();
  EXPECT_EQ(toolbar.shown(), std::vector<std::string>{"toolbarStart"});
}

TEST_F(SessionWidgets, AResumeTheCoordinatorRefusesIsDisabledWithTheReasonAndARefusalGoesToTheBanner) {
  TextFixtureState state = paused("auto_pause_person_missing", {segment(S::away, "auto_pause_person_missing")});
  test::apply(coordinator(), state);
  Toolbar toolbar(coordinator());
  SessionControlButton* resume = toolbar.button("toolbarResume");
  ASSERT_NE(resume, nullptr);
  EXPECT_FALSE(resume->isEnabled());
  EXPECT_EQ(resume->toolTip(), "Return to the camera before resuming this session.");
  EXPECT_EQ(resume->accessibleName(), "Resume Session");
  QTest::mouseClick(resume, Qt::LeftButton);
  EXPECT_TRUE(coordinator().isSessionPaused());

  // Should the refusal come anyway, its description is the banner and nothing else moves.
  performSessionAction(coordinator(), SessionAction::resume);
  EXPECT_EQ(coordinator().interface.warningBanner.get(), "Return to the camera before resuming this session.");
  EXPECT_TRUE(coordinator().isSessionPaused());

  // The camera sees the person again: enabled, with the plain help text.
  state.cameraHealth = CameraHealth::ok;
  state.personPresent = true;
  state.lastCameraSampleAt = kTextNow - 1;
  test::apply(coordinator(), state);
  toolbar.refresh();
  EXPECT_TRUE(toolbar.button("toolbarResume")->isEnabled());
  EXPECT_EQ(toolbar.button("toolbarResume")->toolTip(), "Resume Session");
}

TEST_F(SessionWidgets, TheToolbarBarIsAtLeast250By44AndShowsNoControlsAtHome) {
  Toolbar toolbar(coordinator());
  coordinator().interface.selectedDestination.set(AppDestination::home);
  toolbar.refresh();
  EXPECT_FALSE(toolbar.summary.findChild<QWidget*>("toolbarControls")->isVisible());
  EXPECT_GE(toolbar.summary.width(), 250);
  EXPECT_GE(toolbar.summary.height(), 44);
  EXPECT_EQ(toolbar.summary.pill().presentation().title(), "Ready");
  EXPECT_EQ(toolbar.summary.timer().text(), "00:00");
  EXPECT_GE(toolbar.summary.timer().width(), 82);
}

// The live panel with its five actions recorded.
struct Panel {
  explicit Panel(SessionCoordinator& c)
      : panel(c.shared_from_this(), c.shared_from_this(),
              {[this] { calls.push_back("reveal"); }, [this] { calls.push_back("start"); },
               [this] { calls.push_back("pause"); }, [this] { calls.push_back("resume"); },
               [this] { calls.push_back("stop"); }}) {
    panel.show();
    settleSessionWidgets();
  }
  // Among the buttons shown (replaced ones wait for their deletion meanwhile).
  BorderedButton* button(const char* name) {
    for (BorderedButton* b : panel.sessionButtons())
      if (b->objectName() == name) return b;
    return panel.findChild<BorderedButton*>(name);
  }
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    for (BorderedButton* b : panel.sessionButtons()) names.push_back(b->objectName().toStdString());
    return names;
  }
  QString value(const char* name) { return panel.findChild<QLabel*>(name)->text(); }

  std::vector<std::string> calls;
  MenuBarPanel panel;
};

TEST_F(SessionWidgets, ThePanelOffersTheButtonsOfTheSessionsLifeAndCallsItsActions) {
  Panel panel(coordinator());
  EXPECT_EQ(panel.panel.width(), 372);
  ASSERT_EQ(panel.shown(), std::vector<std::string>{"panelStart"});
  EXPECT_EQ(panel.button("panelStart")->text(), "Start Session");
  EXPECT_TRUE(panel.button("panelStart")->look().prominent);
  EXPECT_EQ(panel.value("panelSubtitle"), "Ready to start a focus session");
  EXPECT_FALSE(panel.panel.findChild<QWidget*>("panelTag")->isVisible());
  EXPECT_EQ(panel.value("signalValue.browser"), "Standby");
  panel.button("panelStart")->click();

  harness.start("Essay draft");
  settleSessionWidgets();
  ASSERT_EQ(panel.shown(), (std::vector<std::string>{"panelPause", "panelStop"}));
  EXPECT_EQ(panel.button("panelStop")->accessibleName(), "Stop Session");
  EXPECT_TRUE(panel.button("panelStop")->look().prominent);
  EXPECT_TRUE(panel.button("panelStop")->look().destructive);
  EXPECT_FALSE(panel.button("panelPause")->look().prominent);
  EXPECT_TRUE(panel.panel.findChild<QWidget*>("panelTag")->isVisible());
  EXPECT_TRUE(panel.value("panelSubtitle").startsWith("Essay draft"));
  panel.button("panelPause")->click();
  panel.button("panelStop")->click();
  // Ctrl+O, as the open button.
  QTest::keyClick(&panel.panel, Qt::Key_O, Qt::ControlModifier);
  panel.button("panelOpenMainWindow")->click();
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"start", "pause", "stop", "reveal", "reveal"}));

  coordinator().pauseSessionManually();
  settleSessionWidgets();
  ASSERT_EQ(panel.shown(), (std::vector<std::string>{"panelResume", "panelStop"}));
  EXPECT_TRUE(panel.button("panelResume")->isEnabled());
  EXPECT_FALSE(panel.button("panelStop")->look().prominent);
  EXPECT_EQ(panel.value("signalValue.browser"), "Paused");
  EXPECT_FALSE(panel.panel.resumeHint()->isVisible());
  EXPECT_FALSE(panel.panel.heroCard().classificationSection().isVisible());
  panel.button("panelResume")->click();
  EXPECT_EQ(panel.calls.back(), "resume");
}

// Tab takes the panel's controls top to bottom from its first one, also once the session's
// buttons have been made anew: with no session Start Session, then Open Lanternmoss.
TEST_F(SessionWidgets, TheKeyboardTakesThePanelsControlsTopToBottom) {
  Panel panel(coordinator());
  // Once round the focus chain from the first stop.
  const auto tabStops = [&] {
    std::vector<std::string> names;
    QWidget* first = firstTabStop(panel.panel);
    QWidget* widget = first;
    do {
      if (panel.panel.isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
          (widget->focusPolicy() & Qt::TabFocus))
        names.push_back(widget->objectName().toStdString());
      widget = widget->nextInFocusChain();
    } while (widget && widget != first && names.size() < 20);
    return names;
  };
  EXPECT_EQ(tabStops(), (std::vector<std::string>{"panelStart", "panelOpenMainWindow"}));
  harness.start("Essay draft");
  // The new buttons show a turn after they are made.
  settleSessionWidgets();
  settleSessionWidgets();
  EXPECT_EQ(tabStops(), (std::vector<std::string>{"panelPause", "panelStop", "panelOpenMainWindow"}));
}

// The session's buttons are made anew as it starts, pauses, resumes and stops: the keyboard on
// one stays at its place in the row, in a camera mode as in a camera-less one, and never passes
// through "Open Lanternmoss" on the way.
TEST_F(SessionWidgets, TheKeyboardStaysOnThePanelsSessionButtonsThroughEveryAction) {
  for (const FocusSessionMode mode : {FocusSessionMode::mixedStudy, FocusSessionMode::cameraLess}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Panel panel(coordinator());
    panel.panel.activateWindow();
    settleSessionWidgets();
    std::vector<std::string> focusedOnTheWay;
    QObject::connect(qApp, &QApplication::focusChanged, &panel.panel, [&](QWidget*, QWidget* now) {
      if (now) focusedOnTheWay.push_back(now->objectName().toStdString());
    });
    panel.button("panelStart")->setFocus(Qt::TabFocusReason);
    struct Step {
      const char* action;
      std::function<void()> run;
      const char* keeps;
    };
    const std::vector<Step> steps{
        {"start", [&] { harness.start("Essay draft", mode); }, "panelPause"},
        {"pause", [&] { coordinator().pauseSessionManually(); }, "panelResume"},
        {"resume", [&] { coordinator().resumeSession(); }, "panelPause"},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.action);
      focusedOnTheWay.clear();
      step.run();
      settleSessionWidgets();
      settleSessionWidgets();
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), step.keeps);
      EXPECT_EQ(focusedOnTheWay, std::vector<std::string>{step.keeps});
    }
    // Stop from the keyboard: Start Session takes it.
    panel.button("panelStop")->setFocus(Qt::TabFocusReason);
    coordinator().stopSessionManually();
    settleSessionWidgets();
    settleSessionWidgets();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "panelStart");
  }
}

TEST_F(SessionWidgets, ThePanelDisablesResumeAndShowsTheHintUntilThePersonIsSeen) {
  TextFixtureState state = paused("auto_pause_person_missing", {segment(S::away, "auto_pause_person_missing")});
  test::apply(coordinator(), state);
  Panel panel(coordinator());
  ASSERT_EQ(panel.shown(), (std::vector<std::string>{"panelResume", "panelStop"}));
  EXPECT_FALSE(panel.button("panelResume")->isEnabled());
  EXPECT_TRUE(panel.button("panelStop")->isEnabled());
  ASSERT_TRUE(panel.panel.resumeHint()->isVisible());
  EXPECT_EQ(panel.panel.resumeHint()->text(), "Return to the camera before resuming this session.");
  // A disabled button ignores clicks.
  QTest::mouseClick(panel.button("panelResume"), Qt::LeftButton);
  EXPECT_TRUE(panel.calls.empty());

  state.cameraHealth = CameraHealth::ok;
  state.personPresent = true;
  state.lastCameraSampleAt = kTextNow - 1;
  test::apply(coordinator(), state);
  settleSessionWidgets();
  EXPECT_TRUE(panel.button("panelResume")->isEnabled());
  EXPECT_FALSE(panel.panel.resumeHint()->isVisible());
}

TEST_F(SessionWidgets, ARefusedResumeFromThePanelShowsInItsBannerAboveTheButtons) {
  test::apply(coordinator(), paused("auto_pause_person_missing", {segment(S::away, "auto_pause_person_missing")}));
  Panel panel(coordinator());
  WarningBannerStrip& banner = panel.panel.warningBanner();
  EXPECT_FALSE(banner.isVisible());
  // What the panel's Resume action does when the coordinator refuses it.
  performSessionAction(coordinator(), SessionAction::resume);
  settleSessionWidgets();
  ASSERT_TRUE(banner.isVisible());
  EXPECT_EQ(banner.textLabel()->text(), "Return to the camera before resuming this session.");
  const QWidget* controls = panel.panel.findChild<QWidget*>("panelSessionControls");
  EXPECT_LT(banner.geometry().bottom(), controls->geometry().top());
  EXPECT_GT(banner.geometry().top(), panel.panel.heroCard().geometry().bottom());
  // A long message wraps inside the panel's width instead of running out of it.
  coordinator().interface.warningBanner.set(
      "A long message that says at length what went wrong, why it went wrong and what to do next about it.");
  settleSessionWidgets();
  EXPECT_EQ(panel.panel.width(), 372);
  EXPECT_GT(banner.textLabel()->height(), QFontMetrics(banner.textLabel()->font()).lineSpacing());

  banner.closeButton()->click();
  settleSessionWidgets();
  EXPECT_EQ(coordinator().interface.warningBanner.get(), std::nullopt);
  EXPECT_FALSE(banner.isVisible());
}

TEST_F(SessionWidgets, ThePanelsElapsedTimeRollsTheDigitsThatChangeEachSecond) {
  harness.start();
  Panel panel(coordinator());
  NumericText& timer = panel.panel.heroCard().timer();
  timer.grab();
  const QString before = timer.text();
  {
    MotionAllowed motion;
    harness.clock().advance(1);
    coordinator().tick();
    settleSessionWidgets();
    timer.grab();
    EXPECT_NE(timer.text(), before);
    EXPECT_EQ(timer.lastRollFrom(), before);
  }
  // With motion reduced the next second jumps.
  harness.clock().advance(1);
  coordinator().tick();
  settleSessionWidgets();
  timer.grab();
  EXPECT_FALSE(timer.isRolling());
  EXPECT_EQ(timer.lastRollFrom(), "");
}

// Labels a whole redraw of the panel sets whatever they show, each given a text no redraw would:
// while they keep it, no whole redraw came.
const std::vector<std::string> kWhollyRedrawnLabels{"panelSubtitle", "signalValue.camera", "signalValue.browser",
                                                    "signalValue.risk"};

void markStale(MenuBarPanel& panel) {
  for (const std::string& name : kWhollyRedrawnLabels)
    panel.findChild<QLabel*>(QString::fromStdString(name))->setText("stale");
}

std::vector<std::string> staleLabels(MenuBarPanel& panel) {
  std::vector<std::string> stale;
  for (const std::string& name : kWhollyRedrawnLabels)
    if (panel.findChild<QLabel*>(QString::fromStdString(name))->text() == "stale") stale.push_back(name);
  return stale;
}

// A second that only moves the clock sets the hero's timer alone, running or paused; the rest
// waits for a real change.
TEST_F(SessionWidgets, ASecondThatOnlyMovesTheClockSetsThePanelsTimerAlone) {
  StateSegmentRecord stopped = segment(S::focused, "productive_match");
  stopped.endedAt = kTextNow - 30;
  struct Case {
    const char* name;
    TextFixtureState state;
    bool moves;
  };
  const std::vector<Case> cases{
      {"running", running({segment(S::focused, "productive_match")}), true},
      {"paused", paused("manual", {stopped}), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    harness.clock().set(kTextNow);
    test::apply(coordinator(), k.state);
    Panel panel(coordinator());
    NumericText& timer = panel.panel.heroCard().timer();
    const QString first = timer.text();
    markStale(panel.panel);
    for (int second = 1; second <= 2; ++second) {
      coordinator().live.now.set(kTextNow + second);
      settleSessionWidgets();
      const std::string elapsed = currentSessionElapsedText(coordinator());
      EXPECT_EQ(timer.text().toStdString(), elapsed);
      EXPECT_EQ(panel.panel.presentation().hero.timerText, elapsed);
      EXPECT_EQ(timer.text() != first, k.moves);
      EXPECT_EQ(staleLabels(panel.panel), kWhollyRedrawnLabels);
    }
    coordinator().interface.warningBanner.set("Something to say");
    settleSessionWidgets();
    EXPECT_EQ(staleLabels(panel.panel), std::vector<std::string>{});
    EXPECT_EQ(panel.panel.presentation(), MenuBarPanelPresentation::make(coordinator()));
    coordinator().interface.warningBanner.set(std::nullopt);
  }
}

// A closed panel is left alone each second, and by real changes, until it opens again: then it
// shows the present, and follows the clock again.
TEST_F(SessionWidgets, AHiddenPanelIsLeftAloneUntilShownAndThenShowsThePresent) {
  harness.clock().set(kTextNow);
  test::apply(coordinator(), running({segment(S::focused, "productive_match")}));
  Panel panel(coordinator());
  NumericText& timer = panel.panel.heroCard().timer();
  panel.panel.hide();
  const QString hiddenAt = timer.text();
  markStale(panel.panel);
  for (int second = 1; second <= 3; ++second) {
    coordinator().live.now.set(kTextNow + second);
    settleSessionWidgets();
  }
  coordinator().interface.warningBanner.set("Something to say");
  settleSessionWidgets();
  EXPECT_EQ(timer.text(), hiddenAt);
  EXPECT_EQ(staleLabels(panel.panel), kWhollyRedrawnLabels);

  panel.panel.show();
  settleSessionWidgets();
  EXPECT_NE(timer.text(), hiddenAt);
  EXPECT_EQ(timer.text().toStdString(), currentSessionElapsedText(coordinator()));
  EXPECT_EQ(staleLabels(panel.panel), std::vector<std::string>{});
  EXPECT_TRUE(panel.panel.warningBanner().isVisible());
  coordinator().live.now.set(kTextNow + 4);
  settleSessionWidgets();
  EXPECT_EQ(timer.text().toStdString(), currentSessionElapsedText(coordinator()));
}

// Whether a session paused for the user's absence may resume follows how long ago the camera
// last saw them: the time alone turns the panel's Resume off and brings its hint.
TEST_F(SessionWidgets, TheTimeAloneTurnsThePanelsResumeOffOnceTheCameraSawTheUserTooLongAgo) {
  harness.clock().set(kTextNow);
  TextFixtureState state = paused("auto_pause_person_missing", {segment(S::away, "auto_pause_person_missing")});
  state.cameraHealth = CameraHealth::ok;
  state.personPresent = true;
  state.lastCameraSampleAt = kTextNow;
  test::apply(coordinator(), state);
  Panel panel(coordinator());
  ASSERT_EQ(panel.shown(), (std::vector<std::string>{"panelResume", "panelStop"}));
  EXPECT_TRUE(panel.button("panelResume")->isEnabled());
  EXPECT_FALSE(panel.panel.resumeHint()->isVisible());

  coordinator().live.now.set(kTextNow + 2 * samplingInterval(SamplingMode::standard) + 1);
  settleSessionWidgets();
  EXPECT_FALSE(panel.button("panelResume")->isEnabled());
  ASSERT_TRUE(panel.panel.resumeHint()->isVisible());
  EXPECT_EQ(panel.panel.resumeHint()->text(), "Return to the camera before resuming this session.");
}

TEST_F(SessionWidgets, ThePanelsClassificationBarStoresAnExactRuleForTheCurrentApp) {
  harness.start();
  harness.activeWindow().activate({"org.example.Reader", "Reader", 42, "chapter.pdf", WindowKind::normal});
  harness.loop().drain();
  Panel panel(coordinator());
  settleSessionWidgets();
  MenuBarHeroCard& hero = panel.panel.heroCard();
  ASSERT_EQ(coordinator().currentClassificationTarget(),
            (RuleTarget{RuleKind::bundleID, "org.example.Reader", "Reader"}))
      << coordinator().inputs.liveFrontmostAppBundleID.get().value_or("none");
  ASSERT_TRUE(hero.classificationSection().isVisible());
  EXPECT_EQ(hero.classificationBar().accessibleName(), "Classify Reader");
  EXPECT_TRUE(hero.source().isVisible());
  hero.classificationBar().button(RuleClassification::distracting)->click();
  settleSessionWidgets();
  EXPECT_EQ(harness.rows("SELECT kind, match_type, match_value, classification, enabled FROM rules "
                         "WHERE match_value = 'org.example.Reader'"),
            Json::parse(R"([{"kind":"bundle_id","match_type":"exact","match_value":"org.example.Reader",)"
                        R"("classification":"distracting","enabled":1}])"));
  EXPECT_EQ(coordinator().interface.warningBanner.get(), "Marked Reader as Distracting.");
  // The saved choice shows, and is told, as the chosen button; the line confirms, not warns.
  EXPECT_EQ(hero.classificationBar().selectedClassification(), RuleClassification::distracting);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(hero.classificationBar().button(RuleClassification::distracting))
                  ->state()
                  .checked);
  EXPECT_TRUE(panel.panel.findChild<WarningBannerStrip*>("warningBanner")->confirms());
  // Again, now productive: the same rule changes, and the choice moves.
  hero.classificationBar().button(RuleClassification::productive)->click();
  settleSessionWidgets();
  EXPECT_EQ(harness.rows("SELECT classification FROM rules WHERE match_value = 'org.example.Reader'"),
            Json::parse(R"([{"classification":"productive"}])"));
  EXPECT_EQ(hero.classificationBar().selectedClassification(), RuleClassification::productive);
  // Opened anew, the panel shows the saved choice at once.
  Panel again(coordinator());
  EXPECT_EQ(again.panel.heroCard().classificationBar().selectedClassification(), RuleClassification::productive);
}

TEST(QuickRuleClassificationBar, ReportsEveryClickAndMarksOnlyTheSavedClassification) {
  std::vector<RuleClassification> chosen;
  QuickRuleClassificationBar bar({RuleKind::domain, "news.example", "a rather long news.example label"},
                                 RuleClassification::neutral,
                                 [&chosen](RuleClassification classification) { chosen.push_back(classification); });
  bar.resize(420, bar.sizeHint().height());
  bar.show();
  settleSessionWidgets();
  EXPECT_EQ(bar.accessibleName(), "Classify a rather long news.example label");
  std::vector<std::string> titles;
  std::vector<std::string> states;
  for (QuickRuleClassificationButton* button : bar.buttons()) {
    titles.push_back(button->text().toStdString());
    states.push_back(button->accessibleDescription().toStdString());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Productive", "Neutral", "Distracting"}));
  EXPECT_EQ(states, (std::vector<std::string>{"Not selected", "Selected", "Not selected"}));
  // The three share the row equally.
  EXPECT_LE(std::abs(bar.buttons()[0]->width() - bar.buttons()[2]->width()), 1);
  bar.buttons()[1]->click();
  bar.buttons()[1]->click();
  bar.buttons()[2]->click();
  EXPECT_EQ(chosen, (std::vector<RuleClassification>{RuleClassification::neutral, RuleClassification::neutral,
                                                     RuleClassification::distracting}));
  // The bar does not select by itself.
  EXPECT_TRUE(bar.buttons()[1]->isSelected());
  bar.setRuleTarget(bar.ruleTarget(), std::nullopt);
  for (QuickRuleClassificationButton* button : bar.buttons()) EXPECT_FALSE(button->isSelected());
  // The unselected fill: green at 0.08 over nothing, in the middle of the first button.
  const QColor fill = pixel(*bar.buttons()[0], QPoint(4, bar.buttons()[0]->height() / 2));
  EXPECT_NEAR(fill.alphaF(), 0.08, 0.01);
  expectSameColour(fill, Palette::color(NamedColor::green));
}

TEST(StatePill, PaintsTheTintOnItsCapsuleAndAnimatesOnlyWhenItsKeyChanges) {
  StatePill pill;
  pill.setPresentation({S::digitalDistraction});
  pill.show();
  settleSessionWidgets();
  EXPECT_EQ(pill.accessibleName(), "Distracted");
  EXPECT_EQ(pill.height(), 2 * 7 + std::max(QFontMetrics(pill.font()).height(), 14));
  const QColor fill = pixel(pill, QPoint(pill.width() - 6, pill.height() / 2));
  EXPECT_NEAR(fill.alphaF(), 0.16, 0.01);
  expectSameColour(fill, Palette::color(NamedColor::red));

  SpringAnimation::setMotionReduced(false);
  pill.setPresentation({S::digitalDistraction});
  EXPECT_FALSE(pill.isAnimating());
  // Only the pause kind changes: the key does, and the pill animates.
  pill.setPresentation({S::digitalDistraction, std::nullopt, true});
  EXPECT_TRUE(pill.isAnimating());
  SpringAnimation::setMotionReduced(true);
  pill.setPresentation({S::focused});
  EXPECT_FALSE(pill.isAnimating());
}

TEST(SessionControlButton, IsAtLeast52By44AndFadesWhenDisabledInItsOwnColours) {
  SessionControlButton button(22);
  button.setPresentation({SessionAction::stop, "stop.fill", SessionControlTone::stop,
                          SessionControlProminence::secondary, "Stop Session", "Stop Session", true});
  button.resize(button.sizeHint());
  button.show();
  settleSessionWidgets();
  EXPECT_EQ(button.size(), QSize(52, 44));
  // Near the left edge, clear of the symbol: red at 0.08.
  const QColor enabled = pixel(button, QPoint(6, 22));
  EXPECT_NEAR(enabled.alphaF(), 0.08, 0.01);
  button.setPresentation({SessionAction::stop, "stop.fill", SessionControlTone::stop,
                          SessionControlProminence::secondary, "Stop Session", "Stop Session", false});
  const QColor disabled = pixel(button, QPoint(6, 22));
  EXPECT_NEAR(disabled.alphaF(), 0.08 * 0.46, 0.01);
  expectSameColour(disabled, enabled);
  EXPECT_EQ(button.style().cornerRadius, 22);
}

TEST(Cards, KeepTheirMinimumHeightsAndLineLimits) {
  EmptyStateCard empty("Sessions", "");
  empty.resize(400, empty.sizeHint().height());
  empty.show();
  settleSessionWidgets();
  EXPECT_GE(empty.message().height(), 120);

  const QString longDetail = QString("Browser checks run while a session is active. ").repeated(12);
  QuickSignalCard signal("Browser", "Chrome Connected", longDetail, NamedColor::teal, "globe");
  signal.resize(300, 320);
  signal.show();
  settleSessionWidgets();
  EXPECT_LE(signal.detail().height(), heightOfLines(signal.detail().font(), 3));
  // Value and detail stay at the top of the extra height.
  EXPECT_LT(signal.detail().geometry().bottom(), 200);
  EXPECT_EQ(signal.value().symbolName(), "globe");

  PermissionStatusCard permission("Camera", "Authorized", longDetail, "camera.viewfinder");
  permission.resize(300, 600);
  permission.show();
  settleSessionWidgets();
  // Wraps without limit.
  EXPECT_GT(permission.detail().height(), heightOfLines(permission.detail().font(), 3));
}

TEST(Badges, NameClassificationsAndStatesInTheirColours) {
  RuleChip chip(RuleClassification::distracting);
  EXPECT_EQ(chip.text(), "Distracting");
  EXPECT_EQ(chip.look().foreground, Palette::color(NamedColor::orange));
  SavedRuleBadge saved(RuleClassification::productive);
  EXPECT_EQ(saved.text(), "Future: Productive");
  EXPECT_EQ(saved.look().symbolName, "slider.horizontal.3");
  SourceStateBadge digital(S::digitalDistraction);
  SourceStateBadge phone(S::phoneDistraction);
  EXPECT_EQ(digital.text(), "Distracted");
  EXPECT_EQ(phone.text(), "Phone Visible");
  EXPECT_EQ(digital.look().foreground, phone.look().foreground);
  EXPECT_EQ(digital.look().foreground, Palette::color(NamedColor::red));
}

}  // namespace
}  // namespace lanternmoss::test
