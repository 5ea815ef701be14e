#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "coordinator/BrowserSetupGuide.hpp"
#include "tests/coordinator/TextFixtureState.hpp"

// What the session's state and signal rows are worded from, and the one-click classification of
// the current activity; their words are the presenters' (tests/ui/*TextsTest.cpp).

namespace lanternmoss::test {
namespace {

using S = SessionState;
using Status = SessionStatus;

class SessionStateTexts : public CoordinatorTextTable {};
class SignalTexts : public CoordinatorTextTable {};
class SessionStartTexts : public CoordinatorTextTable {};

TEST_F(SessionStateTexts, ReasonKeyAndSignalPhase) {
  check<std::string>(
      {
          {"no session", {}, "idle"},
          {"no segment and no pause reason", running(), "idle"},
          {"pause reason without segments", paused("sleep"), "sleep"},
          {"the segment's reason wins", paused("sleep", {segment(S::focused, "productive_match")}), "productive_match"},
          {"an empty segment reason stays empty", running({segment(S::unknown, "")}), ""},
      },
      [](SessionCoordinator& c) { return c.currentReasonKey(); });
  check<SignalPhase>(
      {
          {"no session", {}, SignalPhase::standby},
          {"running", running(), SignalPhase::active},
          {"manual pause", paused("manual"), SignalPhase::paused},
          {"pause without a reason", paused(std::nullopt), SignalPhase::paused},
          {"automatic pause", paused("auto_pause_distracting_app"), SignalPhase::active},
          {"stopped", {.session = session(Status::stopped)}, SignalPhase::active},
      },
      [](SessionCoordinator& c) { return c.signalPhase(); });
  check<bool>(
      {
          {"no session", {}, false},
          {"running", running(), true},
          {"paused", paused("manual"), false},
      },
      [](SessionCoordinator& c) { return c.isSessionRunning(); });
  check<bool>(
      {
          {"no session", {}, false},
          {"running", running(), false},
          {"paused", paused("manual"), true},
      },
      [](SessionCoordinator& c) { return c.isSessionPaused(); });
}

TEST_F(SignalTexts, ClassifyingTheCurrentActivityStoresARuleForItOrSaysThereIsNone) {
  SessionCoordinator& coordinator = harness.coordinator();
  const auto rulesFor = [&](const std::string& value) {
    return harness.rows("SELECT kind, match_type, classification FROM rules WHERE match_value = '" + value + "'");
  };
  TextFixtureState nothing;
  test::apply(coordinator, nothing);
  const Json before = harness.rows("SELECT count(*) AS n FROM rules");
  EXPECT_FALSE(coordinator.classifyCurrentActivity(RuleClassification::productive));
  EXPECT_EQ(coordinator.interface.warningBanner.get(), "No supported app or site is available to classify right now.");
  EXPECT_EQ(harness.rows("SELECT count(*) AS n FROM rules"), before);

  TextFixtureState editor;
  editor.frontmostBundleID = "org.example.Editor";
  editor.frontmostAppName = "Example Editor";
  test::apply(coordinator, editor);
  EXPECT_TRUE(coordinator.classifyCurrentActivity(RuleClassification::distracting));
  EXPECT_EQ(coordinator.interface.warningBanner.get(), "Marked Example Editor as Distracting.");
  EXPECT_EQ(rulesFor("org.example.Editor"),
            parseJson(R"([{"kind":"bundle_id","match_type":"exact","classification":"distracting"}])"));
}

TEST_F(SessionStartTexts, ABaselineCanBeSavedOnlyFromAHealthyFaceSample) {
  const auto reading = [](bool checks, std::optional<CameraHealth> health, std::optional<bool> person, bool inference) {
    TextFixtureState state = running();
    state.attentionSignalsEnabled = checks;
    state.cameraHealth = health;
    state.personPresent = person;
    state.hasAttentionInference = inference;
    return state;
  };
  check<bool>(
      {
          {"everything there", reading(true, CameraHealth::ok, true, true), true},
          {"checks off", reading(false, CameraHealth::ok, true, true), false},
          {"unhealthy", reading(true, CameraHealth::confidenceLow, true, true), false},
          {"nobody", reading(true, CameraHealth::ok, false, true), false},
          {"person unknown", reading(true, CameraHealth::ok, std::nullopt, true), false},
          {"no inference yet", reading(true, CameraHealth::ok, true, false), false},
      },
      [](SessionCoordinator& c) { return c.canSaveAttentionReference(); });
}

TEST_F(SessionStartTexts, ABrowserIsConnectedForThreeMinutesAfterItsExtensionsLastMessage) {
  const auto message = [](std::optional<std::string> browser, double secondsAgo) {
    TextFixtureState state;
    state.browserName = std::move(browser);
    state.lastBrowserMessageAt = kTextNow - secondsAgo;
    return state;
  };
  check<bool>(
      {
          {"Chrome, 180 s", message("Chrome", 180), true},
          {"Chrome, 181 s", message("Chrome", 181), false},
          {"Safari's message", message("Safari", 5), false},
          {"no sender", message(std::nullopt, 5), false},
          {"no message", {}, false},
      },
      [](SessionCoordinator& c) { return c.browserSetup().isBrowserConnected(SetupBrowser::chrome); });
  test::apply(harness.coordinator(), message("Safari", 0));
  EXPECT_TRUE(harness.coordinator().browserSetup().isBrowserConnected(SetupBrowser::safari));
}

TEST(SetupBrowserPresence, TheApplicationIsWhereTheDesktopHasChromeAndSafariIsNeverThere) {
  CoordinatorHarness harness;
  const std::filesystem::path applications = harness.desktopRoots.applicationFolders.front();
  std::filesystem::create_directories(applications);
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_EQ(coordinator.browserSetup().applicationURL(SetupBrowser::chrome), std::nullopt);

  std::ofstream(applications / "chromium.desktop")
      << "[Desktop Entry]\nType=Application\nName=Chromium\nExec=chromium %U\n";
  EXPECT_EQ(coordinator.browserSetup().applicationURL(SetupBrowser::chrome), applications / "chromium.desktop")
      << "looked up afresh";
  std::ofstream(applications / "safari.desktop") << "[Desktop Entry]\nType=Application\nName=Safari\nExec=safari\n";
  EXPECT_EQ(coordinator.browserSetup().applicationURL(SetupBrowser::safari), std::nullopt);
}

TEST(BrowserSetupBanner, ReadsTheBuiltInCopyWhileExperimentsAreOff) {
  CoordinatorHarness harness;
  harness.policy.experimentsEnabled = false;
  EXPECT_EQ(harness.launch().browserSetupBannerDetailCopy(),
            "Lanternmoss works without browser extensions, but browser activity becomes much more accurate once Google "
            "Chrome can send active-domain updates from the frontmost browser page during a running session.");
}

}  // namespace
}  // namespace lanternmoss::test
