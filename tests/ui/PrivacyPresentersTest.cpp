// What the privacy screen computes from a real coordinator: the seven status cards in order,
// the setup sections by the active window's trust and the camera's permission, and the
// privacy policy's address from the configuration.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness/TemporaryFolder.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/presenters/PrivacyPresentation.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss::test {
namespace {

TEST(PrivacyPresentation, CameraSetupByPermission) {
  // A refused camera's button: the settings where a program has a camera page, else the steps.
  const std::string refused = "refused";
  struct Case {
    CameraPermissionState state;
    std::optional<std::string> primary;
    bool checkAgain;
    std::string sentenceStart;
  };
  const std::vector<Case> cases{
      {CameraPermissionState::authorized, std::nullopt, false, ""},
      {CameraPermissionState::notDetermined, "Request Camera Access", false, "You can allow camera access now"},
      {CameraPermissionState::denied, refused, true, "Lanternmoss can still track sessions without camera access"},
      {CameraPermissionState::restricted, refused, true, "Camera access is restricted"},
      {CameraPermissionState::unavailable, "Check Camera Again", false, "No camera is currently available"},
  };
  for (const bool opensSettings : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rawValue(c.state)) + (opensSettings ? " with" : " without") + " a settings program");
      const std::optional<CameraSetupPresentation> shown = CameraSetupPresentation::of(c.state, opensSettings);
      ASSERT_EQ(shown.has_value(), c.primary.has_value());
      if (!shown) continue;
      const std::string primary = *c.primary != refused ? *c.primary
                                  : opensSettings       ? "Open Camera Privacy Settings"
                                                        : "Show Camera Access Steps";
      EXPECT_EQ(shown->primaryTitle, primary);
      EXPECT_EQ(shown->showsCheckAgain, c.checkAgain);
      EXPECT_EQ(shown->sentence.rfind(c.sentenceStart, 0), 0U) << shown->sentence;
    }
  }
}

TEST(PrivacyPresentation, SevenCardsInOrderWithTheirSymbolsAndFixedDetails) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  const PrivacyPresentation shown = PrivacyPresentation::make(coordinator);
  std::vector<std::pair<std::string, std::string>> titles;
  for (const auto& card : shown.cards) titles.emplace_back(card.title, card.symbol);
  EXPECT_EQ(titles, (std::vector<std::pair<std::string, std::string>>{{"Computer Activity", "desktopcomputer"},
                                                                      {"Camera", "camera"},
                                                                      {"Attention Checks", "eyes"},
                                                                      {"Notifications", "bell"},
                                                                      {"Safari", "safari"},
                                                                      {"Chrome", "globe"},
                                                                      {"Telemetry", "waveform.path.ecg"}}));
  const PrivacyStatusCardPresentation& camera = shown.cards[1];
  EXPECT_EQ(camera.detail,
            "Frames are analyzed on-device during active sessions only. No video is recorded or "
            "uploaded.\n\n" +
                cameraDetailText(coordinator) +
                "\n\nPhone checks only work inside the webcam frame. Keep your face, hands, and "
                "desk area visible for the best results.");
  EXPECT_EQ(shown.cards[3].detail, notificationStatusDetail(coordinator));
  EXPECT_EQ(shown.cards[5].status, "Not Installed");
  EXPECT_EQ(shown.cards[5].detail.rfind("The extension can deliver active page metadata locally so setup can be "
                                        "verified. Lanternmoss records Chrome metadata only while a session runs.\n\n",
                                        0),
            0U);
  // The test build enables no telemetry provider: whatever the switch says.
  EXPECT_EQ(shown.cards[6].status, "Not Configured");
}

TEST(PrivacyPresentation, SetupSectionsFollowTheActiveWindowsTrustAndTheCamera) {
  struct Case {
    bool trusted;
    CameraPermissionState camera;
    bool accessibilitySection;
    bool cameraSection;
  };
  const std::vector<Case> cases{
      {true, CameraPermissionState::authorized, false, false},
      {false, CameraPermissionState::authorized, true, false},
      {true, CameraPermissionState::denied, false, true},
      {false, CameraPermissionState::unavailable, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.trusted) + " " + std::string(rawValue(c.camera)));
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    harness.activeWindow().setTrusted(c.trusted);
    // The trust is read again as the prompt action and the tick do.
    coordinator.refreshAccessibilityPermission();
    coordinator.inputs.cameraPermissionState.set(c.camera);
    const PrivacyPresentation shown = PrivacyPresentation::make(coordinator);
    EXPECT_EQ(shown.showsAccessibilitySetup, c.accessibilitySection);
    EXPECT_EQ(shown.cameraSetup.has_value(), c.cameraSection);
  }
}

TEST(PrivacyPresentation, TheActivitySetupSaysWhatThisDesktopSeesAndAsksOfTheUser) {
  struct Case {
    std::string name;
    TrustRemedy remedy;
    std::string subtitle;
    std::string line;
    std::string button;
  };
  const std::string checkAgain =
      "Check again once your desktop reports the active window if you want active window titles to appear in the "
      "local event stream.";
  const std::vector<Case> cases{
      {"a desktop that tells the idle time",
       {},
       "Window titles require a desktop that tells Lanternmoss which "
       "window is active.",
       "Lanternmoss can still track idle state without it. " + checkAgain,
       "Check Window Titles Again"},
      {"a desktop that tells neither (weston)",
       {.idleTimeSeen = false},
       "Window titles require a desktop that tells Lanternmoss which window is active.",
       "Lanternmoss cannot track idle state here either: this desktop reports neither the active window nor idle "
       "time. " +
           checkAgain,
       "Check Window Titles Again"},
      {"GNOME Shell without the extension read",
       {TrustStep::logInForShellExtension},
       "Window titles require Lanternmoss's GNOME Shell extension.",
       "On GNOME, Lanternmoss sees the frontmost app and its window titles only through its own GNOME Shell "
       "extension. GNOME Shell reads extensions only at login and has not read Lanternmoss's yet: log out and back "
       "in, then run gnome-extensions enable lanternmoss@velmora.com.",
       "Check Again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    SessionCoordinator& coordinator = harness.launch();
    harness.activeWindow().setTrusted(false);
    harness.activeWindow().setTrustRemedy(c.remedy);
    coordinator.refreshAccessibilityPermission();
    const PrivacyPresentation shown = PrivacyPresentation::make(coordinator);
    EXPECT_EQ(shown.accessibilitySetupCard.title, "Computer Activity Setup");
    EXPECT_EQ(shown.accessibilitySetupCard.subtitle, c.subtitle);
    EXPECT_EQ(shown.accessibilitySetupCard.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(shown.accessibilitySetupButton, c.button);
  }
}

TEST(PrivacyPresentation, ThePolicyAddressIsAValidWebAddressFromTheEnvironmentFirst) {
  TemporaryFolder folder;
  const std::filesystem::path info = folder.path() / "Info.json";
  writeFileBytes(info, R"({"PRIVACY_POLICY_URL": "https://bundle.example/privacy"})");
  const BundleInfo bundle({info});
  const BundleInfo empty({folder.path() / "missing.json"});
  struct Case {
    std::string name;
    const BundleInfo& bundle;
    std::optional<std::string> environment;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {"unset", empty, std::nullopt, std::nullopt},
      {"empty", empty, "", std::nullopt},
      {"an unexpanded placeholder", empty, "$(PRIVACY_POLICY_URL)", std::nullopt},
      {"another scheme", empty, "ftp://example.org/privacy", std::nullopt},
      {"an address, trimmed", empty, "  HTTPS://example.org/privacy \n", "HTTPS://example.org/privacy"},
      {"the bundle's", bundle, std::nullopt, "https://bundle.example/privacy"},
      {"the environment wins", bundle, "http://env.example/p", "http://env.example/p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment;
    if (c.environment) environment["PRIVACY_POLICY_URL"] = *c.environment;
    EXPECT_EQ(PrivacyPresentation::privacyPolicyURLOf(c.bundle, environment), c.expected);
  }
}

}  // namespace
}  // namespace lanternmoss::test
