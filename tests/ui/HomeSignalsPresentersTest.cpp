// The home screen's signal cards and session breakdown, computed from a real coordinator: the
// camera and browser cards by camera permission, extension messages and session state, which
// cards the grid holds, the "Current Risk" and "Attention" cards, the browser card's tap with
// and without the start prompt open; the breakdown's metrics, bar widths and tiles, and the
// detail sheet's rows for a generated session.

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/HomeSetupCardPresentation.hpp"
#include "ui/presenters/HomeSignalsGridPresentation.hpp"
#include "ui/presenters/SessionBreakdownDetailPresentation.hpp"
#include "ui/presenters/SessionBreakdownMetric.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;
using C = NamedColor;
using P = CameraPermissionState;
using K = HomeSignalCard;

TextFixtureState withCamera(TextFixtureState state, P permission, std::optional<CameraHealth> health = {}) {
  state.cameraPermission = permission;
  state.cameraHealth = health;
  return state;
}

TextFixtureState withBrowserMessage(TextFixtureState state, double secondsAgo,
                                    std::optional<std::string> domain = std::nullopt) {
  state.lastBrowserMessageAt = kTextNow - secondsAgo;
  state.browserName = "Chrome";
  state.browserDomain = std::move(domain);
  return state;
}

class HomeSignalCards : public CoordinatorTextTable {
 protected:
  SessionCoordinator& coordinator() { return harness.coordinator(); }
};

TEST_F(HomeSignalCards, TheCameraCardLeadsToSetupUntilAccessIsDecidedAndThenShowsTheLiveCamera) {
  struct Case {
    const char* name;
    TextFixtureState state;
    std::optional<std::string> subtitle;
    std::string statusTitle;  // empty: the coordinator's camera status
    std::string symbol;
    C tint;
    std::optional<std::string> cue;
  };
  const TextFixtureState focused = running({segment(S::focused, "productive_match")});
  const std::vector<Case> cases{
      {"not determined, no session", withCamera({}, P::notDetermined),
       "Optional setup for presence, attention, and phone visibility checks.", "Camera Setup Optional",
       "camera.badge.ellipsis", C::orange, "Turn on Camera Access"},
      {"denied during a session", withCamera(focused, P::denied),
       "Camera-based signals are off until camera access is re-enabled.", "Camera Access Denied",
       "camera.badge.ellipsis", C::orange, "Show Camera Access Steps"},
      {"restricted", withCamera({}, P::restricted),
       "Camera-based signals are unavailable because camera access is restricted on this computer.",
       "Camera Access Restricted", "camera.badge.ellipsis", C::orange, "Show Camera Access Steps"},
      // A healthy sample takes the colour of the moment; anything else is quiet.
      {"authorized, healthy, focused", withCamera(focused, P::authorized, CameraHealth::ok), std::nullopt, "", "camera",
       C::green, std::nullopt},
      {"authorized, healthy, paused by hand",
       withCamera(paused("manual", {segment(S::focused, "productive_match")}), P::authorized, CameraHealth::ok),
       std::nullopt, "", "camera", C::yellow, std::nullopt},
      {"authorized, low confidence", withCamera(focused, P::authorized, CameraHealth::confidenceLow), std::nullopt, "",
       "camera", C::secondary, std::nullopt},
      {"authorized, no sample yet", withCamera(focused, P::authorized), std::nullopt, "", "camera", C::secondary,
       std::nullopt},
      {"unavailable: no camera on this machine", withCamera({}, P::unavailable), std::nullopt, "", "camera",
       C::secondary, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::apply(coordinator(), c.state);
    const HomeSetupCardPresentation card = HomeSetupCardPresentation::camera(coordinator());
    EXPECT_EQ(card.title, "Camera");
    EXPECT_EQ(card.subtitle, c.subtitle);
    EXPECT_EQ(card.statusTitle, c.statusTitle.empty() ? cameraStatusTitle(coordinator()) : c.statusTitle);
    EXPECT_EQ(card.statusSymbol, c.symbol);
    EXPECT_EQ(card.statusTint, c.tint);
    EXPECT_EQ(card.actionCue, c.cue);
    EXPECT_EQ(card.needsSetup(), c.cue.has_value());
    if (!c.cue) {
      EXPECT_EQ(card.detail, cameraDetailText(coordinator()));
    }
  }
  // Where a settings program has a camera page, a refused camera's card opens it.
  harness.installProgram("gnome-control-center");
  test::apply(coordinator(), withCamera({}, P::denied));
  EXPECT_EQ(HomeSetupCardPresentation::camera(coordinator()).actionCue, "Open Camera Settings");
}

TEST_F(HomeSignalCards, TheBrowserCardLeadsToSetupUntilTheFirstMessageAndThenFollowsTheSession) {
  struct Case {
    const char* name;
    TextFixtureState state;
    std::string statusTitle;  // empty: the coordinator's browser status
    std::string symbol;
    C tint;
    bool needsSetup;
  };
  const TextFixtureState live = running({segment(S::focused, "productive_match")});
  const std::vector<Case> cases{
      {"never connected, no session", {}, "Browser Setup Optional", "puzzlepiece.extension.fill", C::orange, true},
      {"never connected, in a session", live, "Browser Setup Optional", "puzzlepiece.extension.fill", C::orange, true},
      {"connected 10 s ago, on a page", withBrowserMessage(live, 10, "docs.example.org"), "docs.example.org", "network",
       C::accent, false},
      {"connected 10 s ago, no page", withBrowserMessage(live, 10), "", "network", C::accent, false},
      // A message older than 180 s still counts as set up.
      {"stale", withBrowserMessage(live, 200), "", "network", C::accent, false},
      {"paused by hand", withBrowserMessage(paused("manual", live.segments), 10, "docs.example.org"), "Paused",
       "network", C::secondary, false},
      {"paused by the system", withBrowserMessage(paused("sleep", live.segments), 10, "docs.example.org"), "Paused",
       "network", C::secondary, false},
      {"paused automatically: still active",
       withBrowserMessage(paused("auto_pause_person_missing"), 10, "docs.example.org"), "docs.example.org", "network",
       C::accent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::apply(coordinator(), c.state);
    const HomeSetupCardPresentation card = HomeSetupCardPresentation::browser(coordinator());
    EXPECT_EQ(card.title, "Browser");
    EXPECT_EQ(card.statusTitle, c.statusTitle.empty() ? browserStatusTitle(coordinator()) : c.statusTitle);
    EXPECT_EQ(card.statusSymbol, c.symbol);
    EXPECT_EQ(card.statusTint, c.tint);
    EXPECT_EQ(card.needsSetup(), c.needsSetup);
    if (c.needsSetup) {
      EXPECT_EQ(card.subtitle, "Optional setup for website-aware recaps.");
      EXPECT_EQ(card.actionCue, "Open Browser Setup");
      EXPECT_EQ(card.detail,
                "Website tracking is still off on this computer. You can set up the Chrome extension any time to "
                "classify browser activity more accurately.");
    } else {
      EXPECT_EQ(card.subtitle, std::nullopt);
      EXPECT_EQ(card.detail, browserChecksDetail(coordinator()));
    }
  }
}

TEST_F(HomeSignalCards, TheGridHoldsTheSetupCardsWithoutASessionAndEveryLiveSignalDuringOne) {
  struct Case {
    const char* name;
    TextFixtureState state;
    std::vector<K> cards;
  };
  TextFixtureState live = running({segment(S::focused, "productive_match")});
  live.frontmostBundleID = "org.gnome.TextEditor";
  live.frontmostAppName = "Text Editor";
  TextFixtureState ownAppInFront = live;
  ownAppInFront.frontmostBundleID = "com.velmora.Lanternmoss";
  TextFixtureState ownAppAfterAnother = ownAppInFront;
  ownAppAfterAnother.lastOtherFrontmostApp = FrontmostAppEventPayload{"org.gnome.TextEditor", "Text Editor", 7, {}};
  TextFixtureState nothingInFront = live;
  nothingInFront.frontmostBundleID = std::nullopt;
  const std::vector<Case> cases{
      {"nothing set up", withCamera({}, P::notDetermined), {K::camera, K::browser}},
      {"camera decided, browser never connected", withCamera({}, P::authorized), {K::browser}},
      {"camera denied, browser connected", withBrowserMessage(withCamera({}, P::denied), 10), {K::camera}},
      {"everything set up: no grid", withBrowserMessage(withCamera({}, P::authorized), 10), {}},
      {"no camera on this machine, browser connected", withBrowserMessage(withCamera({}, P::unavailable), 10), {}},
      {"a session with another application in front",
       withBrowserMessage(live, 10),
       {K::camera, K::browser, K::currentSource, K::currentRisk, K::attention}},
      {"a session with nothing known in front",
       nothingInFront,
       {K::camera, K::browser, K::currentSource, K::currentRisk, K::attention}},
      {"a session with this application in front",
       ownAppInFront,
       {K::camera, K::browser, K::currentRisk, K::attention}},
      {"a session with this application in front after another",
       ownAppAfterAnother,
       {K::camera, K::browser, K::currentSource, K::currentRisk, K::attention}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::apply(coordinator(), c.state);
    EXPECT_EQ(HomeSignalsGridPresentation::of(coordinator()).cards, c.cards);
    EXPECT_EQ(needsSignalSetup(coordinator()), cameraNeedsSetup(coordinator()) || browserNeedsSetup(coordinator()));
  }
}

TEST_F(HomeSignalCards, TheCurrentSourceCardNamesTheActivityAndItsTargetIfAny) {
  TextFixtureState live = running({segment(S::digitalDistraction, "distracting_app")});
  live.frontmostBundleID = "x11.arcade";
  live.frontmostAppName = "Arcade";
  live.frontmostWindowTitle = "Level 3";
  test::apply(coordinator(), live);
  HomeSignalsGridPresentation grid = HomeSignalsGridPresentation::of(coordinator());
  EXPECT_EQ(grid.currentSource.activityLine, currentActivityLine(coordinator()));
  ASSERT_TRUE(grid.currentSource.target.has_value());
  EXPECT_EQ(grid.currentSource.target->kind, RuleKind::bundleID);
  EXPECT_EQ(grid.currentSource.target->matchValue, "x11.arcade");

  // Our own window in front after it: the card still names the game, and its buttons mark it.
  live.lastOtherFrontmostApp = FrontmostAppEventPayload{"x11.arcade", "Arcade", 7, std::string("Level 3")};
  live.frontmostBundleID = "com.velmora.Lanternmoss";
  live.frontmostAppName = "Lanternmoss";
  live.frontmostWindowTitle = "Home";
  test::apply(coordinator(), live);
  grid = HomeSignalsGridPresentation::of(coordinator());
  EXPECT_EQ(grid.currentSource.activityLine, "Arcade · Level 3");
  EXPECT_EQ(grid.currentSource.target, (RuleTarget{RuleKind::bundleID, "x11.arcade", "Arcade"}));

  // Nothing in front and no distracting segment to fall back on: no buttons.
  live.frontmostBundleID = std::nullopt;
  live.frontmostAppName = std::nullopt;
  live.frontmostWindowTitle = std::nullopt;
  live.segments = {segment(S::unknown, "activity_missing")};
  test::apply(coordinator(), live);
  grid = HomeSignalsGridPresentation::of(coordinator());
  EXPECT_EQ(grid.currentSource.target, std::nullopt);
  EXPECT_EQ(grid.currentSource.activityLine, currentActivityLine(coordinator()));
}

TEST_F(HomeSignalCards, CurrentRiskTakesTheStateSymbolAndColourAndAttentionIsGreenOnlyWhenLooking) {
  struct Case {
    const char* name;
    TextFixtureState state;
    std::string riskSymbol;
    C riskTint;
    C attentionTint;
  };
  const auto looking = [](TextFixtureState state, bool cameraTracking = true,
                          DisplayAttention attention = DisplayAttention::onDisplay) {
    state.session->cameraTrackingEnabled = cameraTracking;
    state.displayAttention = attention;
    return state;
  };
  const std::vector<Case> cases{
      {"focused, looking", looking(running({segment(S::focused, "productive_match")})), "checkmark.circle.fill",
       C::green, C::green},
      {"neutral", looking(running({segment(S::neutral, "neutral_match")})), "minus.circle.fill", C::blue, C::green},
      {"attention required", looking(running({segment(S::attentionRequired, "attention_required")})), "eyes.inverse",
       C::orange, C::green},
      {"digital distraction", looking(running({segment(S::digitalDistraction, "distracting_domain")})),
       "exclamationmark.triangle.fill", C::red, C::green},
      {"phone distraction", looking(running({segment(S::phoneDistraction, "phone_visible")})),
       "iphone.gen3.circle.fill", C::red, C::green},
      {"away", looking(running({segment(S::away, "idle_afk")})), "person.crop.circle.badge.exclamationmark", C::yellow,
       C::green},
      {"unknown", looking(running({segment(S::unknown, "activity_missing")})), "questionmark.circle.fill", C::gray,
       C::green},
      {"no segments yet", looking(running()), "questionmark.circle.fill", C::gray, C::green},
      {"looking down", looking(running({segment(S::focused, "productive_match")}), true, DisplayAttention::down),
       "checkmark.circle.fill", C::green, C::secondary},
      {"camera tracking off", looking(running({segment(S::focused, "productive_match")}), false),
       "checkmark.circle.fill", C::green, C::secondary},
      {"paused by hand", looking(paused("manual", {segment(S::focused, "productive_match")})), "pause.fill",
       C::secondary, C::secondary},
      {"paused by sleep", looking(paused("sleep", {segment(S::phoneDistraction, "phone_visible")})),
       "iphone.gen3.circle.fill", C::secondary, C::secondary},
      // A pause the session took by itself keeps the signals active.
      {"paused automatically",
       looking(paused("auto_pause_phone_visible", {segment(S::phoneDistraction, "phone_visible")})),
       "iphone.gen3.circle.fill", C::red, C::green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::apply(coordinator(), c.state);
    const HomeSignalsGridPresentation grid = HomeSignalsGridPresentation::of(coordinator());
    EXPECT_EQ(grid.currentRisk.title, "Current Risk");
    EXPECT_EQ(grid.currentRisk.value, currentReasonLabel(coordinator()));
    EXPECT_EQ(grid.currentRisk.detail, currentStateExplanation(coordinator()));
    EXPECT_EQ(grid.currentRisk.systemImage, c.riskSymbol);
    EXPECT_EQ(grid.currentRisk.tint, c.riskTint);
    EXPECT_EQ(grid.attention.title, "Attention");
    EXPECT_EQ(grid.attention.value, attentionStatusTitle(coordinator()));
    EXPECT_EQ(grid.attention.detail, attentionChecksDetail(coordinator()));
    EXPECT_EQ(grid.attention.systemImage, "eyes");
    EXPECT_EQ(grid.attention.tint, c.attentionTint);
  }
}

TEST_F(HomeSignalCards, TheBrowserCardOpensSetupAtOnceOrOnceTheStartPromptHasClosed) {
  test::apply(coordinator(), {});
  openBrowserSetupFromHomeCard(coordinator(), coordinator());
  EXPECT_TRUE(coordinator().interface.showsBrowserSetupOnboarding.get());
  EXPECT_EQ(coordinator().interface.browserSetupSurfaceID, "home_browser_card");
  EXPECT_EQ(coordinator().interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss, std::nullopt);

  coordinator().interface.showsBrowserSetupOnboarding.set(false);
  coordinator().interface.browserSetupSurfaceID = "launch_onboarding";
  coordinator().requestSessionStart(true, true);
  ASSERT_TRUE(coordinator().interface.showsSessionStartPrompt.get());
  openBrowserSetupFromHomeCard(coordinator(), coordinator());
  EXPECT_FALSE(coordinator().interface.showsSessionStartPrompt.get());
  EXPECT_FALSE(coordinator().interface.showsBrowserSetupOnboarding.get());
  EXPECT_EQ(coordinator().interface.deferredBrowserSetupSurfaceIDAfterSessionStartDismiss, "home_browser_card");
}

// ---- the session breakdown -------------------------------------------------------------------

// A segment of the generated session, closed, `from` and `to` seconds after its start.
StateSegmentRecord span(S state, std::string reason, double from, double to, DerivedStatePayload payload = {}) {
  StateSegmentRecord record = segment(state, std::move(reason), std::move(payload));
  static std::int64_t next = 1;
  record.id = next++;
  record.startedAt = kTextNow - 600 + from;
  record.endedAt = kTextNow - 600 + to;
  return record;
}

DerivedStatePayload app(const std::string& label, const std::string& bundleID, const std::string& classification) {
  DerivedStatePayload payload;
  payload.app = ActivityClassificationSnapshot{label, classification, bundleID};
  payload.sourceLabel = label;
  return payload;
}

// Ten minutes: 30 s of camera set-up, 300 s in the editor and 100 s in the notes (focused),
// 60 s on a distracting game, 15.5 s of unknown time, 94.5 s idle, 60 s in the editor again.
TextFixtureState generatedSession() {
  return paused("manual",
                {span(S::unknown, "camera_warmup", 0, 30),
                 span(S::focused, "productive_match", 30, 330, app("Editor", "x11.editor", "productive")),
                 span(S::focused, "productive_match", 330, 430, app("Notes", "x11.notes", "productive")),
                 span(S::digitalDistraction, "distracting_app", 430, 490, app("Arcade", "x11.arcade", "distracting")),
                 span(S::unknown, "activity_missing", 490, 505.5), span(S::away, "idle_afk", 505.5, 540),
                 span(S::away, "idle_afk", 540, 600)});
}

TEST_F(HomeSignalCards, TheBreakdownTilesShowEachStateWithTimeAndItsShareOfTheWholeSession) {
  test::apply(coordinator(), generatedSession());
  const std::vector<SessionBreakdownMetric> metrics = sessionBreakdownMetrics(coordinator());
  ASSERT_EQ(metrics.size(), 7u);
  struct Expected {
    std::string id;
    S state;
    PresentedColor color;
    double duration;
  };
  const std::vector<Expected> expected{
      {"focused", S::focused, C::green, 400},
      {"neutral", S::neutral, C::blue, 0},
      {"attention", S::attentionRequired, C::orange, 0},
      {"phone", S::phoneDistraction, SrgbColor{0.84, 0.24, 0.22}, 0},
      {"distracted", S::digitalDistraction, SrgbColor{0.92, 0.56, 0.20}, 60},
      {"away", S::away, C::yellow, 94.5},
      {"unknown", S::unknown, C::gray, 15.5},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(metrics[i].id, expected[i].id);
    EXPECT_EQ(metrics[i].state, expected[i].state);
    EXPECT_EQ(metrics[i].color, expected[i].color);
    EXPECT_DOUBLE_EQ(metrics[i].duration, expected[i].duration);
    // The whole session, camera set-up included.
    EXPECT_DOUBLE_EQ(metrics[i].total, 600);
  }
  const std::vector<SessionBreakdownMetric> visible = visibleSessionBreakdownMetrics(metrics);
  std::vector<std::string> ids;
  for (const SessionBreakdownMetric& metric : visible) ids.push_back(metric.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"focused", "distracted", "away", "unknown"}));
  EXPECT_EQ(visible[0].label, "Focused");
  EXPECT_EQ(visible[0].shareText(), "67%");
  EXPECT_EQ(visible[0].durationText(), "00:06:40");
  EXPECT_EQ(visible[0].helpTag(), "Show focused sources");
  EXPECT_EQ(visible[1].shareText(), "10%");
  EXPECT_EQ(visible[3].shareText(), "3%");
  // The bar's widths are against the visible time only, and fill it.
  double sum = 0;
  for (const SessionBreakdownMetric& metric : visible) sum += sessionBreakdownSegmentFraction(visible, metric.id);
  EXPECT_NEAR(sum, 1, 1e-12);
  // 15.5 s of unknown time is under 3.5 % of the visible 570 s: raised to it, the others shrink.
  const double raisedSum = 554.5 / 570 + 0.035;
  EXPECT_NEAR(sessionBreakdownSegmentFraction(visible, "unknown"), 0.035 / raisedSum, 1e-12);
  EXPECT_NEAR(sessionBreakdownSegmentFraction(visible, "focused"), 400 / 570.0 / raisedSum, 1e-12);
  EXPECT_EQ(sessionBreakdownSegmentFraction(visible, "phone"), 0);
}

TEST_F(HomeSignalCards, ShortUnknownTimeIsHiddenAndEveryShownStateKeepsASliver) {
  const auto metric = [](const char* id, S state, double duration) {
    return SessionBreakdownMetric{id, state, id, C::gray, duration, 1000};
  };
  struct Case {
    double unknown;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{15, false}, {15.1, true}, {0, false}, {-3, false}}) {
    SCOPED_TRACE(c.unknown);
    EXPECT_EQ(visibleSessionBreakdownMetrics({metric("unknown", S::unknown, c.unknown)}).size(), c.shown ? 1u : 0u);
  }
  EXPECT_EQ(visibleSessionBreakdownMetrics({metric("away", S::away, 0.5)}).size(), 1u);

  // One state alone fills the bar.
  const std::vector<SessionBreakdownMetric> alone{metric("focused", S::focused, 10)};
  EXPECT_DOUBLE_EQ(sessionBreakdownSegmentFraction(alone, "focused"), 1);
  // Six states of a thousandth each are raised to 3.5 % before the shares are normalised.
  std::vector<SessionBreakdownMetric> many{metric("focused", S::focused, 994)};
  for (const char* id : {"neutral", "attention", "phone", "distracted", "away", "unknown"})
    many.push_back(metric(id, S::neutral, 1));
  const double raisedSum = 0.994 + 6 * 0.035;
  EXPECT_NEAR(sessionBreakdownSegmentFraction(many, "neutral"), 0.035 / raisedSum, 1e-12);
  EXPECT_NEAR(sessionBreakdownSegmentFraction(many, "focused"), 0.994 / raisedSum, 1e-12);
  double sum = 0;
  for (const SessionBreakdownMetric& m : many) sum += sessionBreakdownSegmentFraction(many, m.id);
  EXPECT_NEAR(sum, 1, 1e-12);
  // Nothing tracked: every fraction 0, every share "0%".
  EXPECT_EQ(sessionBreakdownSegmentFraction({}, "focused"), 0);
  EXPECT_EQ((SessionBreakdownMetric{"focused", S::focused, "Focused", C::green, 0, 0}.shareText()), "0%");
  EXPECT_EQ((SessionBreakdownMetric{"focused", S::focused, "Focused", C::green, -5, 0}.durationText()), "00:00:00");
}

TEST_F(HomeSignalCards, TheDetailSheetListsTheSourcesOfTheTappedStateLargestFirst) {
  test::apply(coordinator(), generatedSession());
  const std::vector<SessionBreakdownMetric> metrics = sessionBreakdownMetrics(coordinator());
  const SessionBreakdownDetailPresentation focused = SessionBreakdownDetailPresentation::of(coordinator(), metrics[0]);
  EXPECT_EQ(focused.pill.state, S::focused);
  EXPECT_EQ(focused.pill.title(), "Focused");
  EXPECT_EQ(focused.pill.systemImage(), "checkmark.circle.fill");
  EXPECT_EQ(focused.pill.tint(), PresentedColor(C::green));
  EXPECT_EQ(focused.duration, "00:06:40");
  EXPECT_EQ(focused.shareLine, "67% of the current session.");
  EXPECT_EQ(focused.sourcesTitle, "Sources");
  ASSERT_EQ(focused.rows.size(), 2u);
  EXPECT_EQ(focused.rows[0].label, "Editor");
  EXPECT_EQ(focused.rows[0].duration, "00:05:00");
  EXPECT_EQ(focused.rows[0].percent, "75%");
  EXPECT_DOUBLE_EQ(focused.rows[0].share, 0.75);
  ASSERT_TRUE(focused.rows[0].ruleTarget.has_value());
  EXPECT_EQ(focused.rows[0].ruleTarget->matchValue, "x11.editor");
  EXPECT_EQ(focused.rows[1].label, "Notes");
  EXPECT_EQ(focused.rows[1].percent, "25%");

  // Unknown time is titled "Signals"; camera set-up is no source of it.
  const SessionBreakdownDetailPresentation unknown = SessionBreakdownDetailPresentation::of(coordinator(), metrics[6]);
  EXPECT_EQ(unknown.sourcesTitle, "Signals");
  EXPECT_EQ(unknown.pill.systemImage(), "questionmark.circle.fill");
  EXPECT_EQ(unknown.duration, "00:00:15");
  ASSERT_EQ(unknown.rows.size(), 1u);
  EXPECT_EQ(unknown.rows[0].ruleTarget, std::nullopt);

  // A state without time: no rows, 0 %.
  const SessionBreakdownDetailPresentation phone = SessionBreakdownDetailPresentation::of(coordinator(), metrics[3]);
  EXPECT_TRUE(phone.rows.empty());
  EXPECT_EQ(phone.shareLine, "0% of the current session.");
  EXPECT_EQ(phone.pill.tint(), PresentedColor(SrgbColor{0.84, 0.24, 0.22}));
}

TEST_F(HomeSignalCards, ASourceRowsShareIsKeptWithinNothingAndTheWholeState) {
  struct Case {
    double seconds;
    double total;
    double share;
    std::string percent;
  };
  for (const Case& c :
       std::vector<Case>{{0, 100, 0, "0%"}, {150, 100, 1, "100%"}, {30, 0, 0, "0%"}, {25, 100, 0.25, "25%"}}) {
    SCOPED_TRACE(c.seconds);
    const SessionBreakdownSourceRowPresentation row =
        SessionBreakdownSourceRowPresentation::make({"Editor", c.seconds, std::nullopt}, c.total);
    EXPECT_DOUBLE_EQ(row.share, c.share);
    EXPECT_EQ(row.percent, c.percent);
  }
}

}  // namespace
}  // namespace lanternmoss::test
