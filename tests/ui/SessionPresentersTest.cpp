// The session views' computed values: the state table and the pill's precedence, the
// classification titles and colours, the session buttons by status and pause reason, the
// toolbar's values, and the menu-bar panel's rows, read from a real coordinator.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/FormattingSessionTexts.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/ClassificationStyle.hpp"
#include "ui/presenters/LaunchPresentation.hpp"
#include "ui/presenters/MenuBarPanelPresentation.hpp"
#include "ui/presenters/SessionControlPresentation.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/StatePillPresentation.hpp"
#include "ui/presenters/TickingFigures.hpp"
#include "ui/presenters/ToolbarStatusPresentation.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using C = NamedColor;

TEST(StateTable, NamesDrawsAndColoursEveryState) {
  struct Case {
    S state;
    StateStyle expected;
  };
  const std::vector<Case> cases{
      {S::focused, {"Focused", "checkmark.circle.fill", C::green}},
      {S::neutral, {"Neutral", "minus.circle.fill", C::blue}},
      {S::attentionRequired, {"Attention Required", "eyes.inverse", C::orange}},
      {S::digitalDistraction, {"Distracted", "exclamationmark.triangle.fill", C::red}},
      {S::phoneDistraction, {"Phone Visible", "iphone.gen3.circle.fill", C::red}},
      {S::away, {"Away", "person.crop.circle.badge.exclamationmark", C::yellow}},
      {S::unknown, {"Unknown", "questionmark.circle.fill", C::gray}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.state)));
    EXPECT_EQ(stateStyle(c.state), c.expected);
    // A pill without overrides is the table's row.
    const StatePillPresentation pill{c.state};
    EXPECT_EQ(pill.title(), c.expected.title);
    EXPECT_EQ(pill.systemImage(), c.expected.symbolName);
    EXPECT_EQ(pill.tint(), c.expected.tint);
    // By hand the symbol and tint change, never the title.
    const StatePillPresentation manual{c.state, std::nullopt, true};
    EXPECT_EQ(manual.title(), c.expected.title);
    EXPECT_EQ(manual.systemImage(), "pause.fill");
    EXPECT_EQ(manual.tint(), C::yellow);
  }
}

TEST(StatePill, OverridesWinOneByOne) {
  struct Case {
    const char* name;
    StatePillPresentation pill;
    std::string title;
    std::string symbol;
    NamedColor tint;
  };
  const std::vector<Case> cases{
      {"a title only keeps the state's symbol and tint",
       {S::away, "Checking"},
       "Checking",
       "person.crop.circle.badge.exclamationmark",
       C::yellow},
      {"an empty title stays empty", {S::focused, ""}, "", "checkmark.circle.fill", C::green},
      {"a symbol beats the manual pause, whose tint stays",
       {S::focused, std::nullopt, true, "camera.aperture"},
       "Focused",
       "camera.aperture",
       C::yellow},
      {"a tint beats the manual pause",
       {S::focused, std::nullopt, true, std::nullopt, C::green},
       "Focused",
       "pause.fill",
       C::green},
      {"the toolbar's ready look",
       {S::focused, "Ready", false, "checkmark.circle.fill", C::green},
       "Ready",
       "checkmark.circle.fill",
       C::green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pill.title(), c.title);
    EXPECT_EQ(c.pill.systemImage(), c.symbol);
    EXPECT_EQ(c.pill.tint(), c.tint);
  }
}

TEST(StatePill, AnimationKeyChangesWithThePauseKindEvenUnderTheSameTitle) {
  const StatePillPresentation running{S::focused, "Paused"};
  const StatePillPresentation byHand{S::focused, "Paused", true};
  EXPECT_EQ(running.animationKey(), "focused|Paused|checkmark.circle.fill|auto");
  EXPECT_EQ(byHand.animationKey(), "focused|Paused|pause.fill|manual");
  EXPECT_EQ(StatePillPresentation{S::digitalDistraction}.animationKey(),
            "digital_distraction|Distracted|exclamationmark.triangle.fill|auto");
}

TEST(ClassificationStyle, TitlesAndColoursInButtonOrder) {
  std::vector<ClassificationStyle> styles;
  for (RuleClassification classification : kClassificationButtonOrder)
    styles.push_back(classificationStyle(classification));
  EXPECT_EQ(styles, (std::vector<ClassificationStyle>{
                        {"Productive", C::green}, {"Neutral", C::blue}, {"Distracting", C::orange}}));
  EXPECT_EQ(classifyAccessibilityLabel("github.com"), "Classify github.com");
}

TEST(SessionControlColors, ProminentButtonsFillWithAGradientAndQuietOnesWithOneColour) {
  const SessionControlColors stopLight =
      sessionControlColors(SessionControlTone::stop, SessionControlProminence::prominent, false);
  EXPECT_EQ(stopLight.fill, (ColorValue{C::red, 0.88}));
  EXPECT_EQ(stopLight.fillEnd, (ColorValue{C::orange, 0.72}));
  EXPECT_EQ(stopLight.foreground, (ColorValue{C::white, 1}));
  const SessionControlColors pauseDark =
      sessionControlColors(SessionControlTone::pause, SessionControlProminence::secondary, true);
  EXPECT_EQ(pauseDark.foreground, (ColorValue{C::white, 0.9}));
  EXPECT_EQ(pauseDark.fill, (ColorValue{C::white, 0.075}));
  EXPECT_EQ(pauseDark.fillEnd, std::nullopt);
  EXPECT_EQ(pauseDark.stroke, (ColorValue{C::white, 0.12}));
  EXPECT_EQ(sessionControlColors(SessionControlTone::pause, SessionControlProminence::secondary, false).stroke,
            (ColorValue{C::black, 0.08}));
}

// A camera sample that saw the person `age` seconds before kTextNow.
TextFixtureState personMissing(std::optional<Date> sightingAge) {
  TextFixtureState state = paused("auto_pause_person_missing", {segment(S::away, "auto_pause_person_missing")});
  if (sightingAge) {
    state.cameraHealth = CameraHealth::ok;
    state.personPresent = true;
    state.lastCameraSampleAt = kTextNow - *sightingAge;
  }
  return state;
}

// The browser in front on a page, so the live target is the page's domain.
TextFixtureState onPage(TextFixtureState state) {
  state.frontmostBundleID = "com.google.Chrome";
  state.frontmostAppName = "Google Chrome";
  state.browserName = "Chrome";
  state.browserDomain = "news.example";
  state.browserPageTitle = "Front page";
  state.lastBrowserMessageAt = kTextNow - 5;
  return state;
}

class SessionControls : public CoordinatorTextTable {};

TEST_F(SessionControls, FollowTheSessionStatusAndThePauseReason) {
  using A = SessionAction;
  struct Expected {
    A action;
    std::string help;
    bool enabled;
    SessionControlProminence prominence;
  };
  const auto prominent = SessionControlProminence::prominent;
  const auto secondary = SessionControlProminence::secondary;
  const std::string blocked = "Return to the camera before resuming this session.";
  const std::vector<Row<std::vector<Expected>>> rows{
      {"no session", TextFixtureState{}, {{A::start, "Start Session", true, prominent}}},
      {"running",
       running({segment(S::focused, "productive_match")}),
       {{A::pause, "Pause Session", true, secondary}, {A::stop, "Stop Session", true, prominent}}},
      {"paused by hand",
       paused("manual"),
       {{A::resume, "Resume Session", true, prominent}, {A::stop, "Stop Session", true, secondary}}},
      {"paused by sleep",
       paused("sleep"),
       {{A::resume, "Resume Session", true, prominent}, {A::stop, "Stop Session", true, secondary}}},
      {"paused without a reason",
       paused(std::nullopt),
       {{A::resume, "Resume Session", true, prominent}, {A::stop, "Stop Session", true, secondary}}},
      {"person missing, never seen since",
       personMissing(std::nullopt),
       {{A::resume, blocked, false, prominent}, {A::stop, "Stop Session", true, secondary}}},
      {"person missing, seen a moment ago",
       personMissing(2),
       {{A::resume, "Resume Session", true, prominent}, {A::stop, "Stop Session", true, secondary}}},
      {"person missing, last seen too long ago",
       personMissing(3600),
       {{A::resume, blocked, false, prominent}, {A::stop, "Stop Session", true, secondary}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::apply(harness.coordinator(), row.state);
    const auto buttons = sessionControlButtons(harness.coordinator());
    ASSERT_EQ(buttons.size(), row.expected.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i].action, row.expected[i].action) << i;
      EXPECT_EQ(buttons[i].helpText, row.expected[i].help) << i;
      EXPECT_EQ(buttons[i].enabled, row.expected[i].enabled) << i;
      EXPECT_EQ(buttons[i].prominence, row.expected[i].prominence) << i;
    }
  }
}

TEST_F(SessionControls, CarryTheirSymbolsTonesAndAccessibleNames) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, paused("manual"));
  EXPECT_EQ(sessionControlButtons(c),
            (std::vector<SessionControlButtonPresentation>{
                {SessionAction::resume, "play.fill", SessionControlTone::start, SessionControlProminence::prominent,
                 "Resume Session", "Resume Session", true},
                {SessionAction::stop, "stop.fill", SessionControlTone::stop, SessionControlProminence::secondary,
                 "Stop Session", "Stop Session", true}}));
  test::apply(c, running());
  EXPECT_EQ(
      sessionControlButtons(c).front(),
      (SessionControlButtonPresentation{SessionAction::pause, "pause.fill", SessionControlTone::pause,
                                        SessionControlProminence::secondary, "Pause Session", "Pause Session", true}));
}

TEST_F(SessionControls, TheToolbarShowsThemAwayFromHomeWithTheElapsedTime) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, running({segment(S::focused, "productive_match")}));
  c.interface.selectedDestination.set(AppDestination::home);
  ToolbarStatusPresentation status = ToolbarStatusPresentation::make(c);
  EXPECT_FALSE(status.showsSessionControls);
  EXPECT_TRUE(status.controls.empty());
  EXPECT_EQ(TickingFigures::of(c).elapsedText, currentSessionElapsedText(c));
  EXPECT_EQ(status.pill().title(), "Focused");
  EXPECT_EQ(status.pill().tint(), C::green);

  c.interface.selectedDestination.set(AppDestination::sessions);
  status = ToolbarStatusPresentation::make(c);
  EXPECT_TRUE(status.showsSessionControls);
  EXPECT_EQ(status.controls, sessionControlButtons(c));

  // Paused by hand: the pill keeps the title and takes the pause look.
  test::apply(c, paused("manual", {segment(S::digitalDistraction, "distracting_app")}));
  status = ToolbarStatusPresentation::make(c);
  EXPECT_EQ(status.pill().title(), "Paused");
  EXPECT_EQ(status.pill().systemImage(), "pause.fill");
  EXPECT_EQ(status.pill().tint(), C::yellow);
}

class MenuBarPanelRows : public CoordinatorTextTable {
 protected:
  MenuBarPanelPresentation read(const TextFixtureState& state) {
    test::apply(harness.coordinator(), state);
    return MenuBarPanelPresentation::make(harness.coordinator());
  }
  std::vector<std::string> buttonTitles(const MenuBarPanelPresentation& panel) {
    std::vector<std::string> titles;
    for (const auto& button : panel.sessionButtons) titles.push_back(button.title);
    return titles;
  }
};

TEST_F(MenuBarPanelRows, IdleOffersOnlyStartInTheAccentColour) {
  const MenuBarPanelPresentation panel = read(TextFixtureState{});
  EXPECT_EQ(panel.subtitle, "Ready to start a focus session");
  EXPECT_EQ(panel.tag, std::nullopt);
  EXPECT_EQ(panel.sessionTint, C::accent);
  EXPECT_EQ(panel.sessionButtons,
            (std::vector<MenuBarSessionButton>{
                {SessionAction::start, "Start Session", "play.fill", "Start Session", true, false, C::accent, true}}));
  EXPECT_EQ(panel.resumeHint, std::nullopt);
  EXPECT_EQ(panel.hero.state, S::unknown);
  EXPECT_EQ(panel.hero.title, "Ready");
  EXPECT_EQ(panel.hero.timerText, "00:00");
  EXPECT_EQ(panel.hero.tint, C::accent);
  EXPECT_EQ(panel.hero.ruleTarget, std::nullopt);
  EXPECT_EQ(panel.hero.reasonText, "Start a session to have Lanternmoss evaluate camera, browser, and rule signals.");
  EXPECT_EQ(panel.signalRows, (std::vector<MenuBarSignalRowPresentation>{
                                  {"Camera", cameraStatusTitle(harness.coordinator()), "camera.viewfinder", C::blue},
                                  {"Browser", "Standby", "globe", C::teal},
                                  {"Risk", "No Session", "shield.lefthalf.filled", C::accent}}));
}

TEST_F(MenuBarPanelRows, ARunningSessionOffersPauseAndAProminentDestructiveStop) {
  TextFixtureState state = onPage(running({segment(S::digitalDistraction, "distracting_domain")}));
  state.session->goalText = "Essay draft";
  state.session->sessionMode = FocusSessionMode::cameraLess;
  state.session->scoringMode = FocusScoringMode::strict;
  const MenuBarPanelPresentation panel = read(state);
  SessionCoordinator& c = harness.coordinator();
  EXPECT_EQ(panel.subtitle, sessionTitle("Essay draft", state.session->startedAt, c.dependencies().locale));
  EXPECT_EQ(panel.tag, "Camera-less • Strict Mode • Standard");
  EXPECT_EQ(panel.tint, C::red);
  EXPECT_EQ(panel.sessionTint, C::red);
  EXPECT_EQ(panel.sessionButtons,
            (std::vector<MenuBarSessionButton>{
                {SessionAction::pause, "Pause", "pause.fill", "Pause Session", false, false, std::nullopt, true},
                {SessionAction::stop, "Stop", "stop.fill", "Stop Session", true, true, std::nullopt, true}}));
  EXPECT_EQ(panel.hero.state, S::digitalDistraction);
  EXPECT_EQ(panel.hero.title, currentStateLabel(c));
  EXPECT_EQ(panel.hero.timerText, currentSessionElapsedText(c));
  EXPECT_EQ(panel.hero.sourceText, currentSourceLabel(c));
  EXPECT_EQ(panel.hero.ruleTarget, (RuleTarget{RuleKind::domain, "news.example", "news.example"}));
  EXPECT_FALSE(panel.hero.isManualPause);
  EXPECT_EQ(panel.signalRows[1].value, "news.example");
  EXPECT_EQ(panel.signalRows[2],
            (MenuBarSignalRowPresentation{"Risk", currentReasonLabel(c), "shield.lefthalf.filled", C::red}));

  // Without a reported page the browser row names the browser's status instead.
  const MenuBarPanelPresentation noPage = read(running({segment(S::focused, "productive_match")}));
  EXPECT_EQ(noPage.signalRows[1].value, browserStatusTitle(c));
  EXPECT_FALSE(noPage.signalRows[1].value.empty());
}

// The source's own exact rule is its chosen classification, however the rule list orders it; a
// rule that covers it only by its ending, or one of another kind, is not.
TEST_F(MenuBarPanelRows, TheSourcesExactRuleIsItsChosenClassification) {
  SessionCoordinator& c = harness.coordinator();
  const auto saved = [&](std::vector<RuleRecord> rules) {
    test::apply(c, onPage(running({segment(S::digitalDistraction, "distracting_domain")})));
    c.history.rules.set(std::move(rules));
    return MenuBarPanelPresentation::make(c).hero.savedClassification;
  };
  const RuleRecord suffix{"a", RuleKind::domain, RuleMatchType::suffix, "news.example", RuleClassification::productive,
                          true};
  const RuleRecord otherKind{
      "b", RuleKind::appFamily, RuleMatchType::exact, "news.example", RuleClassification::productive, true};
  const RuleRecord exact{"c",  RuleKind::domain, RuleMatchType::exact, "news.example", RuleClassification::neutral,
                         false};
  EXPECT_EQ(saved({}), std::nullopt);
  EXPECT_EQ(saved({suffix, otherKind}), std::nullopt);
  EXPECT_EQ(saved({suffix, otherKind, exact}), RuleClassification::neutral);
  // Not offered, not chosen: a session paused by hand classifies nothing.
  test::apply(c, paused("manual", {segment(S::focused, "productive_match")}));
  c.history.rules.set({exact});
  EXPECT_EQ(MenuBarPanelPresentation::make(c).hero.savedClassification, std::nullopt);
}

// The line a classification leaves confirms it; a warning written after it does not.
TEST_F(MenuBarPanelRows, AMarkedSourcesLineConfirmsAndALaterWarningDoesNot) {
  SessionCoordinator& c = harness.coordinator();
  ASSERT_TRUE(c.classifyTarget({RuleKind::domain, "news.example", "news.example"}, RuleClassification::productive));
  MenuBarPanelPresentation panel = MenuBarPanelPresentation::make(c);
  EXPECT_EQ(panel.warningBanner, "Marked news.example as Productive.");
  EXPECT_TRUE(panel.warningBannerConfirms);
  c.classifyCurrentActivity(RuleClassification::neutral);
  panel = MenuBarPanelPresentation::make(c);
  EXPECT_EQ(panel.warningBanner, "No supported app or site is available to classify right now.");
  EXPECT_FALSE(panel.warningBannerConfirms);
  // An invalid value is refused with a warning, never confirmed.
  EXPECT_FALSE(c.classifyTarget({RuleKind::domain, " ", " "}, RuleClassification::productive));
  EXPECT_FALSE(MenuBarPanelPresentation::make(c).warningBannerConfirms);
}

TEST_F(MenuBarPanelRows, ASessionWithoutSegmentsShowsTheUnknownStateInGray) {
  const MenuBarPanelPresentation panel = read(running());
  EXPECT_EQ(panel.hero.state, S::unknown);
  EXPECT_EQ(panel.hero.pill().systemImage(), "questionmark.circle.fill");
  EXPECT_EQ(panel.sessionTint, C::gray);
}

TEST_F(MenuBarPanelRows, APauseByHandOffersResumeAndNoClassification) {
  const MenuBarPanelPresentation panel = read(onPage(paused("manual", {segment(S::focused, "productive_match")})));
  EXPECT_EQ(panel.sessionTint, C::yellow);
  EXPECT_EQ(panel.sessionButtons,
            (std::vector<MenuBarSessionButton>{
                {SessionAction::resume, "Resume", "play.fill", "Resume Session", true, false, C::yellow, true},
                {SessionAction::stop, "Stop", "stop.fill", "Stop Session", false, true, std::nullopt, true}}));
  EXPECT_EQ(panel.resumeHint, std::nullopt);
  EXPECT_TRUE(panel.hero.isManualPause);
  EXPECT_EQ(panel.hero.pill().systemImage(), "pause.fill");
  EXPECT_EQ(panel.hero.title, "Paused");
  EXPECT_EQ(panel.hero.ruleTarget, std::nullopt);
  EXPECT_EQ(panel.signalRows[1].value, "Paused");
}

TEST_F(MenuBarPanelRows, AnAutomaticPauseCountsAsActive) {
  const MenuBarPanelPresentation panel =
      read(onPage(paused("auto_pause_phone_visible", {segment(S::phoneDistraction, "auto_pause_phone_visible")})));
  EXPECT_FALSE(panel.hero.isManualPause);
  EXPECT_EQ(panel.signalRows[1].value, "news.example");
  EXPECT_EQ(panel.hero.ruleTarget, (RuleTarget{RuleKind::domain, "news.example", "news.example"}));
  EXPECT_EQ(buttonTitles(panel), (std::vector<std::string>{"Resume", "Stop"}));
  EXPECT_TRUE(panel.sessionButtons[0].enabled);
}

TEST_F(MenuBarPanelRows, APersonMissingPauseBlocksResumeUntilTheCameraSeesThePersonAgain) {
  const MenuBarPanelPresentation blocked = read(personMissing(std::nullopt));
  EXPECT_EQ(buttonTitles(blocked), (std::vector<std::string>{"Resume", "Stop"}));
  EXPECT_FALSE(blocked.sessionButtons[0].enabled);
  EXPECT_TRUE(blocked.sessionButtons[1].enabled);
  EXPECT_EQ(blocked.resumeHint, "Return to the camera before resuming this session.");

  const MenuBarPanelPresentation seen = read(personMissing(2));
  EXPECT_TRUE(seen.sessionButtons[0].enabled);
  EXPECT_EQ(seen.resumeHint, std::nullopt);
}

TEST(MenuBarPanelRowsWithoutCoordinator, TheLaunchPanelStandsInItsPlace) {
  // No coordinator: the launch panel's values, starting or failed.
  ShellFacts failed;
  failed.launchError = "disk I/O error";
  EXPECT_EQ(MenuBarLaunchPanelPresentation::make(ShellFacts{}).subtitle, "Starting local services");
  EXPECT_EQ(MenuBarLaunchPanelPresentation::make(failed).statusTitle, "Lanternmoss Could Not Start");
}

}  // namespace
}  // namespace lanternmoss::test
