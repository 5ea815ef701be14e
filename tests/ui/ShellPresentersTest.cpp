// The shell's computed rows: the menu-bar label and tint, the launch views, the toolbar
// status, the destinations and the sheets, read from plain facts and from a real coordinator.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/DestinationRow.hpp"
#include "ui/presenters/LaunchPresentation.hpp"
#include "ui/presenters/MenuBarLabelPresentation.hpp"
#include "ui/presenters/RootSheetState.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/ToolbarStatusPresentation.hpp"

namespace lanternmoss::test {
namespace {

using S = SessionState;

ShellFacts starting() { return {}; }
ShellFacts failed(std::string error = "The database could not be opened.") {
  ShellFacts facts;
  facts.launchError = std::move(error);
  return facts;
}
// A coordinator's facts as the coordinator would give them.
ShellFacts withCoordinator(std::optional<FocusSessionRecord> current, std::optional<S> lastState = std::nullopt) {
  ShellFacts facts;
  facts.hasCoordinator = true;
  facts.currentSession = std::move(current);
  facts.lastSegmentState = lastState;
  facts.menuBarStateLabel = facts.currentSession ? "Focused" : "Ready";
  facts.elapsedText = "12:34";
  facts.statusSymbolName = "checkmark.circle.fill";
  facts.menuBarTitle = facts.currentSession ? "Lanternmoss Focused, 12:34" : "Lanternmoss ready";
  return facts;
}
ShellFacts testHost(ShellFacts facts) {
  facts.isTestHost = true;
  return facts;
}

TEST(MenuBarLabel, TakesTheFirstRowThatApplies) {
  struct Case {
    const char* name;
    ShellFacts facts;
    MenuBarLabelPresentation expected;
  };
  const std::vector<Case> cases{
      {"test host, even with a coordinator",
       testHost(withCoordinator(session(SessionStatus::running), S::focused)),
       {"Tests", std::nullopt, "checkmark.circle", NamedColor::green, "Lanternmoss test host"}},
      {"test host while starting",
       testHost(starting()),
       {"Tests", std::nullopt, "checkmark.circle", NamedColor::primary, "Lanternmoss test host"}},
      {"coordinator with a running session",
       withCoordinator(session(SessionStatus::running), S::focused),
       {"Focused", "12:34", "checkmark.circle.fill", NamedColor::green, "Lanternmoss Focused, 12:34"}},
      {"coordinator without a session has no timer",
       withCoordinator(std::nullopt),
       {"Ready", std::nullopt, "checkmark.circle.fill", NamedColor::primary, "Lanternmoss ready"}},
      {"failed",
       failed(),
       {"Error", std::nullopt, "exclamationmark.triangle.fill", NamedColor::red, "Lanternmoss launch error"}},
      {"starting", starting(), {"Starting", std::nullopt, "hourglass", NamedColor::primary, "Starting Lanternmoss"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MenuBarLabelPresentation::make(c.facts), c.expected);
  }
}

TEST(MenuBarLabel, ToolTipCarriesTitleTimerAndTheLongerAccessibilityText) {
  EXPECT_EQ(MenuBarLabelPresentation::make(withCoordinator(session(SessionStatus::running), S::focused)).toolTip(),
            "Focused 12:34\nLanternmoss Focused, 12:34");
  EXPECT_EQ(MenuBarLabelPresentation::make(failed()).toolTip(), "Error\nLanternmoss launch error");
}

TEST(MenuBarTint, FollowsTheLaunchStateThenThePauseThenTheLastSegment) {
  struct Case {
    const char* name;
    ShellFacts facts;
    NamedColor expected;
  };
  const auto paused = [](std::optional<std::string> reason) {
    return session(SessionStatus::paused, std::move(reason));
  };
  const auto live = session(SessionStatus::running);
  const std::vector<Case> cases{
      {"failed", failed(), NamedColor::red},
      {"starting", starting(), NamedColor::primary},
      {"a test host's failure still reads red", testHost(failed()), NamedColor::red},
      {"no session", withCoordinator(std::nullopt), NamedColor::primary},
      {"manual pause over a focused segment", withCoordinator(paused("manual"), S::focused), NamedColor::yellow},
      {"manual pause without segments", withCoordinator(paused("manual")), NamedColor::yellow},
      {"a pause of another reason follows the segment", withCoordinator(paused("sleep"), S::focused),
       NamedColor::green},
      {"the pause reason is compared exactly", withCoordinator(paused("Manual"), S::neutral), NamedColor::blue},
      {"a session without segments", withCoordinator(live), NamedColor::gray},
      {"paused without a reason and without segments", withCoordinator(paused(std::nullopt)), NamedColor::gray},
      {"focused", withCoordinator(live, S::focused), NamedColor::green},
      {"neutral", withCoordinator(live, S::neutral), NamedColor::blue},
      {"attention required", withCoordinator(live, S::attentionRequired), NamedColor::orange},
      {"digital distraction", withCoordinator(live, S::digitalDistraction), NamedColor::red},
      {"phone distraction", withCoordinator(live, S::phoneDistraction), NamedColor::red},
      {"away", withCoordinator(live, S::away), NamedColor::yellow},
      {"unknown", withCoordinator(live, S::unknown), NamedColor::gray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(menuBarTint(c.facts), c.expected);
  }
}

TEST(ManualPause, IsAPausedSessionWhoseReasonIsExactlyManual) {
  EXPECT_TRUE(isManualPause(session(SessionStatus::paused, "manual")));
  EXPECT_FALSE(isManualPause(session(SessionStatus::paused, "sleep")));
  EXPECT_FALSE(isManualPause(session(SessionStatus::paused, std::nullopt)));
  EXPECT_FALSE(isManualPause(session(SessionStatus::running, "manual")));
  EXPECT_FALSE(isManualPause(std::nullopt));
}

TEST(LaunchViews, ShowTheWaitingTextTheErrorOrTheTestHostLine) {
  EXPECT_EQ(LaunchStatusPresentation::make(starting()), (LaunchStatusPresentation{"Starting Lanternmoss…", false, ""}));
  EXPECT_EQ(LaunchStatusPresentation::make(failed("disk I/O error")),
            (LaunchStatusPresentation{"disk I/O error", true, "Lanternmoss Could Not Start"}));

  const MenuBarLaunchPanelPresentation waiting = MenuBarLaunchPanelPresentation::make(starting());
  EXPECT_EQ(waiting, (MenuBarLaunchPanelPresentation{"Starting local services", "Starting Lanternmoss…", "hourglass",
                                                     NamedColor::primary,
                                                     "The app is still initializing local services.", false, true}));
  const MenuBarLaunchPanelPresentation broken = MenuBarLaunchPanelPresentation::make(failed("disk I/O error"));
  EXPECT_EQ(broken, (MenuBarLaunchPanelPresentation{"Launch issue detected", "Lanternmoss Could Not Start",
                                                    "exclamationmark.triangle.fill", NamedColor::yellow,
                                                    "disk I/O error", true, true}));
  const MenuBarLaunchPanelPresentation tests = MenuBarLaunchPanelPresentation::make(testHost(starting()));
  EXPECT_EQ(tests.message, "Running tests");
  EXPECT_FALSE(tests.isError);
  EXPECT_EQ(tests.statusTitle, "Starting Lanternmoss…");
  EXPECT_FALSE(tests.opensSupportFolder);
}

TEST(Destinations, AreTheSevenInSidebarOrderWithTheirTitlesAndSymbols) {
  std::vector<std::string> titles;
  for (const DestinationRow& row : DestinationRow::all()) titles.push_back(row.title);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Home", "Sessions", "Challenges", "Analytics", "Rules", "Privacy", "Settings"}));
  EXPECT_EQ(DestinationRow::of(AppDestination::analytics).symbolName, "chart.xyaxis.line");
  EXPECT_EQ(DestinationRow::of(AppDestination::sessions).symbolName,
            "clock.arrow.trianglehead.counterclockwise.rotate.90");
}

// The same rows read from a real coordinator.
class ShellOverCoordinator : public CoordinatorTextTable {};

TEST_F(ShellOverCoordinator, LabelShowsTheCoordinatorsTextsAndTimerOnlyWithASession) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, TextFixtureState{});
  MenuBarLabelPresentation label = MenuBarLabelPresentation::make(ShellFacts::read(false, std::nullopt, &c));
  EXPECT_EQ(label, (MenuBarLabelPresentation{"Ready", std::nullopt, "checkmark.circle.fill", NamedColor::primary,
                                             "Lanternmoss ready"}));

  test::apply(c, running({segment(S::digitalDistraction, "distracting_app")}));
  label = MenuBarLabelPresentation::make(ShellFacts::read(false, std::nullopt, &c));
  EXPECT_EQ(label.title, menuBarStateLabel(c));
  EXPECT_EQ(label.timer, currentSessionElapsedText(c));
  EXPECT_EQ(label.symbolName, menuBarStatusSymbolName(c));
  EXPECT_EQ(label.accessibilityLabel, menuBarTitle(c));
  EXPECT_EQ(label.tint, NamedColor::red);

  test::apply(c, paused("manual", {segment(S::focused, "productive_match")}));
  EXPECT_EQ(MenuBarLabelPresentation::make(ShellFacts::read(false, std::nullopt, &c)).tint, NamedColor::yellow);
}

TEST_F(ShellOverCoordinator, ToolbarStatusFollowsTheSessionAndTheDestination) {
  SessionCoordinator& c = harness.coordinator();
  test::apply(c, TextFixtureState{});
  c.interface.selectedDestination.set(AppDestination::home);
  ToolbarStatusPresentation status = ToolbarStatusPresentation::make(c);
  EXPECT_EQ(status.state, S::focused);
  EXPECT_EQ(status.systemImageOverride, "checkmark.circle.fill");
  EXPECT_EQ(status.tintOverride, NamedColor::green);
  EXPECT_EQ(status.title, "Ready");
  EXPECT_FALSE(status.showsSessionControls);
  EXPECT_EQ(status.cornerRadius, 22);

  c.interface.selectedDestination.set(AppDestination::rules);
  EXPECT_TRUE(ToolbarStatusPresentation::make(c).showsSessionControls);

  test::apply(c, running());
  status = ToolbarStatusPresentation::make(c);
  EXPECT_EQ(status.state, S::unknown);
  EXPECT_EQ(status.systemImageOverride, std::nullopt);
  EXPECT_EQ(status.tintOverride, std::nullopt);
  EXPECT_EQ(status.pill().tint(), NamedColor::gray);

  test::apply(c, paused("manual", {segment(S::away, "idle_afk")}));
  status = ToolbarStatusPresentation::make(c);
  EXPECT_EQ(status.state, S::away);
  EXPECT_TRUE(status.isManualPause);
}

class RootSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    // A fresh profile asks for the onboarding; these tests raise the sheets themselves.
    interface().showsFirstOpenOnboarding.set(false);
  }
  InterfaceState& interface() { return harness.coordinator().interface; }

  CoordinatorHarness harness;
  RootSheetState sheets;
};

TEST_F(RootSheets, ShowOneAtATimeAndKeepTheOneShowing) {
  SessionCoordinator& c = harness.coordinator();
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
  interface().showsSessionStartPrompt.set(true);
  EXPECT_EQ(sheets.update(c, c), RootSheet::sessionStartPrompt);
  // The onboarding raised meanwhile waits for the prompt to go.
  interface().showsFirstOpenOnboarding.set(true);
  EXPECT_EQ(sheets.update(c, c), RootSheet::sessionStartPrompt);
  c.dismissSessionStartPrompt();
  EXPECT_EQ(sheets.update(c, c), RootSheet::firstOpenOnboarding);
}

TEST_F(RootSheets, ASessionsDetailShowsOnlyOverTheSessionsScreenAndEscapeClearsItsFlag) {
  SessionCoordinator& c = harness.coordinator();
  interface().showsSelectedSessionDetail.set(true);
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
  interface().selectedDestination.set(AppDestination::sessions);
  ASSERT_EQ(sheets.update(c, c), RootSheet::sessionDetail);
  ASSERT_TRUE(RootSheetState::dismissInteractively(c, RootSheet::sessionDetail));
  EXPECT_FALSE(interface().showsSelectedSessionDetail.get());
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
}

TEST_F(RootSheets, ASessionsDetailGivesWayToTheStartPromptAndDoesNotComeBack) {
  SessionCoordinator& c = harness.coordinator();
  interface().selectedDestination.set(AppDestination::sessions);
  interface().showsSelectedSessionDetail.set(true);
  ASSERT_EQ(sheets.update(c, c), RootSheet::sessionDetail);
  // Start pressed in the toolbar while the detail shows.
  interface().showsSessionStartPrompt.set(true);
  EXPECT_EQ(sheets.update(c, c), RootSheet::sessionStartPrompt);
  EXPECT_FALSE(interface().showsSelectedSessionDetail.get());
  c.dismissSessionStartPrompt();
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
}

TEST_F(RootSheets, TheOnboardingClosesOnlyThroughItsOwnButton) {
  SessionCoordinator& c = harness.coordinator();
  interface().showsFirstOpenOnboarding.set(true);
  ASSERT_EQ(sheets.update(c, c), RootSheet::firstOpenOnboarding);
  EXPECT_FALSE(RootSheetState::dismissInteractively(c, RootSheet::firstOpenOnboarding));
  EXPECT_EQ(sheets.update(c, c), RootSheet::firstOpenOnboarding);
  c.completeFirstOpenOnboarding();
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
}

TEST_F(RootSheets, ThePromptGoneByAnyPathOpensTheDeferredBrowserSetupOnce) {
  SessionCoordinator& c = harness.coordinator();
  interface().showsSessionStartPrompt.set(true);
  ASSERT_EQ(sheets.update(c, c), RootSheet::sessionStartPrompt);
  interface().deferredBrowserSetupSurfaceIDAfterSessionStartDismiss = "home_browser_card";
  ASSERT_TRUE(RootSheetState::dismissInteractively(c, RootSheet::sessionStartPrompt));
  EXPECT_FALSE(interface().showsSessionStartPrompt.get());
  // Never on top of the prompt: only once it has gone.
  EXPECT_FALSE(interface().showsBrowserSetupOnboarding.get());
  EXPECT_EQ(sheets.update(c, c), RootSheet::browserSetup);
  EXPECT_EQ(interface().browserSetupSurfaceID, "home_browser_card");
  EXPECT_EQ(interface().deferredBrowserSetupSurfaceIDAfterSessionStartDismiss, std::nullopt);

  ASSERT_TRUE(RootSheetState::dismissInteractively(c, RootSheet::browserSetup));
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
  EXPECT_FALSE(interface().showsBrowserSetupOnboarding.get());
}

TEST_F(RootSheets, ThePromptGoneWithoutADeferredSurfaceOpensNothing) {
  SessionCoordinator& c = harness.coordinator();
  interface().showsSessionStartPrompt.set(true);
  ASSERT_EQ(sheets.update(c, c), RootSheet::sessionStartPrompt);
  // Closed by the coordinator itself, as a confirmed start does.
  c.dismissSessionStartPrompt();
  EXPECT_EQ(sheets.update(c, c), std::nullopt);
  EXPECT_FALSE(interface().showsBrowserSetupOnboarding.get());
}

}  // namespace
}  // namespace lanternmoss::test
