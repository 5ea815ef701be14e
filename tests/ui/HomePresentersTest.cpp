// The home screen's computed values, read from a real coordinator: the status presentation of
// every state, pause reason and the idle page, the rule that tells the hero focus came back,
// the live details and the controls' texts and help, the page's tiles and lists, and the
// equal-height rule of a card grid.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/FormattingDates.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/kit/EqualHeightRule.hpp"
#include "ui/presenters/HomePagePresentation.hpp"
#include "ui/presenters/HomeStartCardPresentation.hpp"
#include "ui/presenters/HomeStatePresentation.hpp"
#include "ui/presenters/LiveSessionDetails.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/TickingFigures.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using C = NamedColor;

constexpr SrgbColor kAwayColor{0.86, 0.73, 0.22};
constexpr SrgbColor kNeutralColor{0.23, 0.55, 0.88};
constexpr SrgbColor kDigitalColor{0.92, 0.56, 0.20};
constexpr SrgbColor kPhoneColor{0.84, 0.24, 0.22};

// The row of the presentation table as its columns read.
struct ExpectedHome {
  std::string key;
  S state;
  std::string title;
  std::optional<std::string> symbol;
  PresentedColor tint;
  std::string headline;
  std::string detail;
  bool accentIsTint;
  double surface;
  bool alert;
  double headlineSize;
};

void expectRow(const HomeStatePresentation& p, const ExpectedHome& e) {
  EXPECT_EQ(p.key, e.key);
  EXPECT_EQ(p.state, e.state);
  EXPECT_EQ(p.title, e.title);
  EXPECT_EQ(p.systemImage, e.symbol);
  EXPECT_EQ(p.tint, e.tint);
  EXPECT_EQ(p.headline, e.headline);
  EXPECT_EQ(p.detail, e.detail);
  EXPECT_EQ(p.accentTint, e.accentIsTint ? std::optional<PresentedColor>(e.tint) : std::nullopt);
  EXPECT_DOUBLE_EQ(p.surfaceTintOpacity, e.surface);
  EXPECT_EQ(p.pulses, e.alert);
  EXPECT_EQ(p.isEmphasized, e.alert);
  EXPECT_DOUBLE_EQ(p.headlineSize, e.headlineSize);
}

TextFixtureState withCameraTracking(TextFixtureState state, bool camera) {
  state.session->cameraTrackingEnabled = camera;
  return state;
}

class HomeStates : public CoordinatorTextTable {};

TEST_F(HomeStates, EveryStatePauseReasonAndTheIdlePageHaveTheirRow) {
  const std::string awayDetail = "Lanternmoss cannot see you right now.";
  struct Case {
    const char* name;
    TextFixtureState state;
    bool recovery;
    ExpectedHome expected;
  };
  const std::vector<Case> cases{
      {"no session",
       {},
       false,
       {"idle", S::focused, "Ready", "checkmark.circle.fill", C::green, "Ready to start",
        "Start a session when you want Lanternmoss to classify what is happening.", false, 0, false, 24}},
      {"focused",
       running({segment(S::focused, "productive_match")}),
       false,
       {"focused", S::focused, "Focused", std::nullopt, C::green, "Focused", "Focus time is counting.", false, 0, false,
        24}},
      {"focused while the recovery form shows",
       running({segment(S::focused, "productive_match")}),
       true,
       {"recovered", S::focused, "Focused", "checkmark.circle.fill", C::green, "Back on track",
        "Focus time is counting again.", true, 0.035, false, 26}},
      {"neutral",
       running({segment(S::neutral, "neutral_match")}),
       false,
       {"neutral", S::neutral, "Neutral", "minus.circle.fill", kNeutralColor, "Neutral Activity",
        "This app or site is allowed, but it is not counted as focused work.", true, 0.05, false, 26}},
      {"attention required",
       running({segment(S::attentionRequired, "attention_required")}),
       false,
       {"attention", S::away, "Attention Required", "eyes", kAwayColor, "Not Focused",
        "Look back at the display for time to count as focused.", true, 0.08, true, 30}},
      {"the hard-mode reason wins over focus",
       running({segment(S::focused, "hard_mode_attention_required")}),
       false,
       {"attention", S::away, "Attention Required", "eyes", kAwayColor, "Not Focused",
        "Look back at the display for time to count as focused.", true, 0.08, true, 30}},
      {"but not over the recovery form",
       running({segment(S::focused, "hard_mode_attention_required")}),
       true,
       {"recovered", S::focused, "Focused", "checkmark.circle.fill", C::green, "Back on track",
        "Focus time is counting again.", true, 0.035, false, 26}},
      {"the recovery form only over focus",
       running({segment(S::neutral, "neutral_match")}),
       true,
       {"neutral", S::neutral, "Neutral", "minus.circle.fill", kNeutralColor, "Neutral Activity",
        "This app or site is allowed, but it is not counted as focused work.", true, 0.05, false, 26}},
      {"digital distraction",
       running({segment(S::digitalDistraction, "distracting_domain")}),
       false,
       {"digital", S::digitalDistraction, "Distracted", "exclamationmark.triangle.fill", kDigitalColor, "Not Focused",
        "A distracting app or site is frontmost.", true, 0.08, true, 30}},
      {"phone",
       running({segment(S::phoneDistraction, "phone_visible")}),
       false,
       {"phone", S::phoneDistraction, "Phone Detected", "iphone.gen3.circle.fill", kPhoneColor, "Not Focused",
        "Phone detected in the webcam frame.", true, 0.10, true, 30}},
      {"away while idle",
       running({segment(S::away, "idle_afk")}),
       false,
       {"away_idle_afk", S::away, "Away", "person.crop.circle.badge.exclamationmark", kAwayColor, "Not Focused",
        "Away from the computer. Return to the display for time to count again.", true, 0.07, true, 30}},
      {"away with the person missing",
       running({segment(S::away, "person_missing")}),
       false,
       {"away_person_missing", S::away, "Away", "person.crop.circle.badge.exclamationmark", kAwayColor, "Not Focused",
        awayDetail, true, 0.07, true, 30}},
      {"no segment yet, camera on",
       withCameraTracking(running(), true),
       false,
       {"checking", S::unknown, "Checking", "camera.aperture", C::gray, "Checking session signals",
        "Lanternmoss is waiting for a stable camera and activity signal.", false, 0, false, 24}},
      {"no segment yet, camera off",
       withCameraTracking(running(), false),
       false,
       {"checking_activity", S::unknown, "Checking", "app.connected.to.app.below.fill", C::gray,
        "Checking session signals", "Lanternmoss is waiting for the first app or browser signal.", false, 0, false,
        24}},
      {"an unknown segment",
       withCameraTracking(running({segment(S::unknown, "camera_warmup")}), true),
       false,
       {"checking", S::unknown, "Checking", "camera.aperture", C::gray, "Checking session signals",
        "Lanternmoss is waiting for a stable camera and activity signal.", false, 0, false, 24}},
      {"paused without a reason",
       paused(std::nullopt, {segment(S::focused, "productive_match")}),
       false,
       {"paused", S::unknown, "Paused", "pause.fill", C::yellow, "Session paused",
        "Resume when you are ready to keep tracking this session.", false, 0, false, 24}},
      {"paused by hand",
       paused("manual", {segment(S::digitalDistraction, "distracting_domain")}),
       true,
       {"paused", S::unknown, "Paused", "pause.fill", C::yellow, "Session paused",
        "Resume when you are ready to keep tracking this session.", false, 0, false, 24}},
      {"paused for a distraction",
       paused("auto_pause_distracting_domain"),
       false,
       {"paused", S::unknown, "Paused", "pause.fill", C::yellow, "Session paused",
        "Resume when you are ready to keep tracking this session.", false, 0, false, 24}},
      {"paused with the person missing",
       paused("auto_pause_person_missing", {segment(S::away, "person_missing")}),
       false,
       {"paused_return", S::away, "Return To Camera", "person.crop.circle.badge.exclamationmark", kAwayColor,
        "Session paused", "Return to the camera, then resume the session when you are ready.", true, 0.06, false, 24}},
      {"paused by sleep",
       paused("sleep"),
       false,
       {"paused_sleep", S::unknown, "Paused", "moon.zzz.fill", C::yellow, "Session paused",
        "This session paused because the computer went to sleep. Resume when you are ready.", true, 0.05, false, 24}},
      {"paused as the screen went inactive",
       paused("screen_inactive"),
       false,
       {"paused_screen_inactive", S::unknown, "Paused", "lock.fill", C::yellow, "Session paused",
        "This session paused because the screen became inactive. Resume when you are ready.", true, 0.05, false, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::apply(harness.coordinator(), c.state);
    expectRow(HomeStatePresentation::of(harness.coordinator(), c.recovery), c.expected);
  }
}

TEST(HomeStatePresentation, ThePillTakesEveryOverrideAndTheFlashTheAccentElseTheTint) {
  const HomeStatePresentation attention = HomeStatePresentation::awayPresentation(kAwayColor, "idle_afk");
  EXPECT_EQ(attention.pill(),
            (StatePillPresentation{S::away, "Away", false, "person.crop.circle.badge.exclamationmark", kAwayColor}));
  EXPECT_EQ(attention.flashTint(), kAwayColor);
  EXPECT_EQ(HomeStatePresentation::pausedPresentation().flashTint(), C::yellow);
  // The focused row keeps the table's own symbol.
  EXPECT_EQ(HomeStatePresentation::focusedPresentation().pill().systemImage(), "checkmark.circle.fill");
}

LiveHeroObservationKey heroKey(std::optional<std::string> id, std::optional<std::string> status, std::string state,
                               std::string reason = "productive_match") {
  return {std::move(id), std::move(status), std::move(state), std::move(reason)};
}

TEST(FocusRecovery, OnlyARunningSessionThatReturnsToFocusFromTrouble) {
  const auto now = heroKey("a", "running", "focused");
  struct Case {
    const char* name;
    std::optional<LiveHeroObservationKey> previous;
    LiveHeroObservationKey current;
    bool expected;
  };
  const std::vector<Case> cases{
      {"from a distraction", heroKey("a", "running", "digital_distraction"), now, true},
      {"from a visible phone", heroKey("a", "running", "phone_distraction"), now, true},
      {"from away", heroKey("a", "running", "away"), now, true},
      {"from attention required", heroKey("a", "running", "attention_required"), now, true},
      {"from the hard-mode reason", heroKey("a", "running", "focused", "hard_mode_attention_required"), now, true},
      {"the first key seen", std::nullopt, now, false},
      {"from neutral", heroKey("a", "running", "neutral"), now, false},
      {"from unknown", heroKey("a", "running", "unknown"), now, false},
      {"a raw value naming no state", heroKey("a", "running", "asleep"), now, false},
      {"out of a pause", heroKey("a", "paused", "away"), now, false},
      {"into a paused focus", heroKey("a", "running", "away"), heroKey("a", "paused", "focused"), false},
      {"another session", heroKey("b", "running", "away"), now, false},
      {"into a state other than focus", heroKey("a", "running", "away"), heroKey("a", "running", "neutral"), false},
      {"without a session", heroKey(std::nullopt, std::nullopt, "away"), heroKey(std::nullopt, std::nullopt, "focused"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isFocusRecovery(c.previous, c.current), c.expected);
  }
}

TEST_F(HomeStates, TheObservationKeyNamesTheSessionItsStatusStateAndReason) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, {});
  EXPECT_EQ(LiveHeroObservationKey::of(c), heroKey(std::nullopt, std::nullopt, "unknown", "idle"));
  test::apply(c, running());
  EXPECT_EQ(LiveHeroObservationKey::of(c),
            heroKey("5F0C8E0A-3C1B-4E55-9D53-2E1A7B3C9D10", "running", "unknown", "idle"));
  test::apply(c, paused("sleep", {segment(S::away, "idle_afk")}));
  EXPECT_EQ(LiveHeroObservationKey::of(c),
            heroKey("5F0C8E0A-3C1B-4E55-9D53-2E1A7B3C9D10", "paused", "away", "idle_afk"));
}

TextFixtureState configured(TextFixtureState state, std::optional<std::string> goal, FocusSessionMode mode,
                            FocusScoringMode scoring, bool attention) {
  state.session->goalText = std::move(goal);
  state.session->sessionMode = mode;
  state.session->scoringMode = scoring;
  state.session->requiresAttentionForFocus = attention;
  state.frontmostBundleID = "org.gnome.TextEditor";
  state.frontmostAppName = "Text Editor";
  state.frontmostWindowTitle = "essay.md";
  return state;
}

TEST_F(HomeStates, TheDetailsAndControlsFollowTheSessionItsSettingsAndItsSource) {
  SessionCoordinator& c = harness.coordinator();
  const std::string started = "Started " + shortTimeFormatter(c.dependencies().locale).string(kTextNow - 600);
  using F = FocusSessionMode;
  using Sc = FocusScoringMode;

  test::apply(c, {});
  LiveSessionDetails idle = LiveSessionDetails::of(c, false);
  EXPECT_EQ(TickingFigures::of(c).elapsedText, "00:00");
  EXPECT_EQ(idle.heroSubtitle, "Choose how you want to study, then add an optional goal before you begin.");
  EXPECT_EQ(idle.startedText, std::nullopt);
  EXPECT_TRUE(idle.buttons.empty());

  struct Case {
    const char* name;
    TextFixtureState state;
    bool steady;
    std::string detailsGoal;
    std::optional<std::string> compactGoal;
    std::optional<std::string> settings;
    std::optional<std::string> subtitle;
  };
  const std::vector<Case> cases{
      {"no goal and no settings",
       configured(running({segment(S::focused, "productive_match")}), std::nullopt, F::screenFocus, Sc::permissive,
                  false),
       false, "Study", std::nullopt, std::nullopt, started},
      {"a blank goal", configured(running(), "  \n", F::screenFocus, Sc::permissive, false), false, "Study",
       std::nullopt, std::nullopt, started},
      {"every setting", configured(running(), " Essay ", F::mixedStudy, Sc::strict, true), false, " Essay ", "Essay",
       "Mixed Study \u2022 Strict Mode \u2022 Attention Required",
       "Mixed Study \u2022 Strict Mode \u2022 Attention Required \u2022 " + started},
      {"the steady layout has no subtitle", configured(running(), "Essay", F::cameraLess, Sc::permissive, false), true,
       "Essay", "Essay", "Camera-less", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::apply(c, k.state);
    const LiveSessionDetails details = LiveSessionDetails::of(c, k.steady);
    EXPECT_EQ(details.detailsGoal, k.detailsGoal);
    EXPECT_EQ(details.compactGoal, k.compactGoal);
    EXPECT_EQ(details.startedText, started);
    EXPECT_EQ(details.settingsLine, k.settings);
    EXPECT_EQ(details.heroSubtitle, k.subtitle);
    EXPECT_EQ(details.sourceLine, "Text Editor \u00B7 essay.md");
    EXPECT_EQ(TickingFigures::of(c).elapsedText, currentSessionElapsedText(c));
  }
  // The source line goes while the hard-mode reason holds.
  test::apply(c, configured(running({segment(S::focused, "hard_mode_attention_required")}), "Essay",
                            F::strictAccountability, Sc::strict, true));
  EXPECT_EQ(LiveSessionDetails::of(c, false).sourceLine, std::nullopt);
}

// The figures a second moves: a running session's open segment counts on to now, in the elapsed
// time, its tile's time and every share; a paused one's figures stay where they stopped.
TEST_F(HomeStates, TheTickingFiguresCountTheOpenSegmentOnToNowWhileTheSessionRuns) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, {});
  EXPECT_EQ(TickingFigures::of(c), TickingFigures{});

  struct Case {
    const char* name;
    TextFixtureState state;
    double moved;
  };
  StateSegmentRecord stopped = segment(S::focused, "productive_match");
  stopped.endedAt = kTextNow - 30;
  const std::vector<Case> cases{
      {"running", running({segment(S::focused, "productive_match")}), 5},
      {"paused", paused(std::nullopt, {stopped}), 0},
  };
  const auto seconds = [](const TickingFigures& figures, const std::string& id) {
    for (const SessionBreakdownMetric& metric : figures.breakdown)
      if (metric.id == id) return metric.duration;
    return -1.0;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::apply(c, k.state);
    const TickingFigures before = TickingFigures::of(c);
    ASSERT_FALSE(before.breakdown.empty());
    EXPECT_EQ(before.breakdown, visibleSessionBreakdownMetrics(sessionBreakdownMetrics(c)));
    c.live.now.set(c.live.now.get() + 5);
    const TickingFigures after = TickingFigures::of(c);
    EXPECT_EQ(after.elapsedText, currentSessionElapsedText(c));
    EXPECT_EQ(after.elapsedText != before.elapsedText, k.moved > 0);
    EXPECT_DOUBLE_EQ(seconds(after, "focused") - seconds(before, "focused"), k.moved);
    EXPECT_DOUBLE_EQ(after.breakdown.front().total - before.breakdown.front().total, k.moved);
  }
}

TEST_F(HomeStates, TheControlsArePauseAndStopWhileRunningElseResumeAndStopWithTheirHelp) {
  SessionCoordinator& c = harness.coordinator();
  struct Case {
    const char* name;
    TextFixtureState state;
    std::vector<std::string> names;
    std::vector<std::string> help;
    std::vector<bool> enabled;
  };
  TextFixtureState blocked = paused("auto_pause_person_missing", {segment(S::away, "auto_pause_person_missing")});
  blocked.personPresent = false;
  const std::vector<Case> cases{
      {"running",
       running({segment(S::focused, "productive_match")}),
       {"Pause Session", "Stop Session"},
       {"Pause Session", "Stop Session"},
       {true, true}},
      {"paused by hand",
       paused("manual"),
       {"Resume Session", "Stop Session"},
       {"Resume Session", "Stop Session"},
       {true, true}},
      {"paused by sleep",
       paused("sleep"),
       {"Resume Session", "Stop Session"},
       {"Resume Session", "Stop Session"},
       {true, true}},
      {"paused until the person returns",
       blocked,
       {"Resume Session", "Stop Session"},
       {"Return to the camera before resuming this session.", "Stop Session"},
       {false, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::apply(c, k.state);
    const LiveSessionDetails details = LiveSessionDetails::of(c, false);
    std::vector<std::string> names, help;
    std::vector<bool> enabled;
    for (const auto& button : details.buttons) {
      names.push_back(button.accessibilityLabel);
      help.push_back(button.helpText);
      enabled.push_back(button.enabled);
    }
    EXPECT_EQ(names, k.names);
    EXPECT_EQ(help, k.help);
    EXPECT_EQ(enabled, k.enabled);
  }
}

TEST_F(HomeStates, SteadyFocusOnlyWhileRunningFocusedAndNoRecoveryFormShows) {
  SessionCoordinator& c = harness.coordinator();
  struct Case {
    const char* name;
    TextFixtureState state;
    bool recovery;
    bool steady;
  };
  const std::vector<Case> cases{
      {"running and focused", running({segment(S::focused, "productive_match")}), false, true},
      {"with the recovery form", running({segment(S::focused, "productive_match")}), true, false},
      {"no segment", running(), false, false},
      {"neutral", running({segment(S::neutral, "neutral_match")}), false, false},
      {"paused while focused", paused("manual", {segment(S::focused, "productive_match")}), false, false},
      {"no session", {}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::apply(c, k.state);
    EXPECT_EQ(showsSteadyFocusLayout(c, k.recovery), k.steady);
  }
}

SessionSnapshot recent(std::string id) {
  SessionSnapshot snapshot;
  snapshot.session.id = std::move(id);
  return snapshot;
}

TEST_F(HomeStates, ThePageShowsTodaysFiguresTheTimelineWithSegmentsAndFiveRecentSessions) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, {});
  DashboardSnapshot dashboard;
  dashboard.focusTodaySeconds = -5;
  dashboard.focusRateToday = 0.4;
  dashboard.interruptionsToday = 7;
  c.history.dashboardSnapshot.set(dashboard);
  std::vector<SessionSnapshot> sessions;
  for (const char* id : {"s1", "s2", "s3", "s4", "s5", "s6", "s7"}) sessions.push_back(recent(id));
  c.history.recentSessions.set(sessions);
  c.interface.selectedSessionID.set(std::string("s4"));

  HomePagePresentation page = HomePagePresentation::of(c);
  EXPECT_EQ(page.today, (std::vector<HomeMetricTileValue>{{"Focus Today", "00:00:00", std::nullopt},
                                                          {"Focus Rate", "40%", "Across recorded sessions"},
                                                          {"Interruptions", "7", "Warnings and pauses"}}));
  EXPECT_FALSE(page.showsSessionTimeline);
  EXPECT_EQ(page.recentSessions, (std::vector<HomeRecentSessionRow>{
                                     {"s1", false}, {"s2", false}, {"s3", false}, {"s4", true}, {"s5", false}}));

  dashboard.focusTodaySeconds = 3725;
  c.history.dashboardSnapshot.set(dashboard);
  TextFixtureState live = running({segment(S::focused, "productive_match")});
  live.frontmostBundleID = "org.gnome.TextEditor";
  live.frontmostAppName = "Text Editor";
  test::apply(c, live);
  page = HomePagePresentation::of(c);
  EXPECT_EQ(page.today.front().value, "01:02:05");
  EXPECT_TRUE(page.showsSessionTimeline);
  EXPECT_EQ(page.latestReason, currentStateExplanation(c));
  EXPECT_EQ(page.currentTrigger, "Text Editor");

  c.history.recentSessions.set({});
  EXPECT_TRUE(HomePagePresentation::of(c).recentSessions.empty());
}

TEST_F(HomeStates, TheStartCardMarksOnlyThePickedModeAndHighlightsOnlyTheExactSuggestion) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, {});
  HomeStartCardPresentation none = HomeStartCardPresentation::make(c, std::nullopt);
  ASSERT_EQ(none.cards.size(), 4u);
  for (const SessionModeCardPresentation& card : none.cards) EXPECT_FALSE(card.isSelected);
  EXPECT_EQ(none.cards[1].mode, FocusSessionMode::mixedStudy);
  EXPECT_EQ(none.panel, std::nullopt);

  struct Case {
    const char* goal;
    std::vector<bool> highlighted;
  };
  const std::vector<Case> cases{
      {"Writing", {false, false, true, false, false}},
      {"writing", {false, false, false, false, false}},
      {"Writing ", {false, false, false, false, false}},
      {"", {false, false, false, false, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.goal);
    c.interface.sessionStartGoalText.set(k.goal);
    const HomeStartCardPresentation picked = HomeStartCardPresentation::make(c, FocusSessionMode::mixedStudy);
    std::vector<bool> marked;
    for (const SessionModeCardPresentation& card : picked.cards) marked.push_back(card.isSelected);
    EXPECT_EQ(marked, (std::vector<bool>{false, true, false, false}));
    ASSERT_TRUE(picked.panel.has_value());
    EXPECT_EQ(picked.panel->title, "Mixed Study");
    EXPECT_EQ(picked.panel->symbolName, "square.stack.3d.up");
    EXPECT_EQ(picked.panel->startTitle, "Start Mixed Study");
    EXPECT_EQ(picked.panel->goalText, k.goal);
    std::vector<std::string> titles;
    std::vector<bool> highlighted;
    for (const SessionStartSuggestionChip& chip : picked.panel->suggestions) {
      titles.push_back(chip.title);
      highlighted.push_back(chip.isHighlighted);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Study", "Working", "Writing", "Reading", "Planning"}));
    EXPECT_EQ(highlighted, k.highlighted);
  }
}

TEST(EqualHeightRule, KeepsTheTallestHeightIgnoringSubPointChangesAndStartsOverOnANewWidth) {
  struct Step {
    double tallest;
    double width;
    double kept;
    bool changed;
  };
  const std::vector<Step> steps{
      {104.3, 600, 104.3, true},   // 96 and 104.3 reported: both framed at the taller
      {104.6, 600, 104.3, false},  // sub-point jitter is ignored
      {105, 600, 105, true},      {104.8, 600, 105, false}, {98, 600, 98, true},  // the tallest card shrank
      {98.2, 420, 98.2, true},  // a new width takes the new measure, however close
      {98.2, 420, 98.2, false},
  };
  EqualHeightRule rule;
  EXPECT_EQ(rule.height(), 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tallest);
    EXPECT_EQ(rule.report(step.tallest, step.width), step.changed);
    EXPECT_DOUBLE_EQ(rule.height(), step.kept);
  }
  rule.reset();
  EXPECT_EQ(rule.height(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
