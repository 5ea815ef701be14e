// What the settings screen shows, computed from a real coordinator: the scoring line by mode,
// the camera card by permission and by what the default camera offers, the login line by the
// switch and the autostart entry, the notification button by switch and permission, the
// attention card's enabled states, and the telemetry card by the build's policy and keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/presenters/AttentionChecksPresentation.hpp"
#include "ui/presenters/AutomaticSessionsPresentation.hpp"
#include "ui/presenters/CameraCapturePresentation.hpp"
#include "ui/presenters/NotificationSettingsPresentation.hpp"
#include "ui/presenters/ScoringAndSamplingPresentation.hpp"
#include "ui/presenters/SettingsCardTable.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/TelemetrySettingsPresentation.hpp"

namespace lanternmoss::test {
namespace {

using Labels = std::vector<std::string>;

template <class T>
Labels labelsOf(const std::vector<SettingsChoice<T>>& choices) {
  Labels labels;
  for (const auto& choice : choices) labels.push_back(choice.label);
  return labels;
}

TEST(SettingsPresenters, TheNineCardsAndTheThreeExportsKeepTheirOrder) {
  Labels titles;
  for (const SettingsCardHeading& heading : SettingsCardTable::cards()) titles.emplace_back(heading.title);
  EXPECT_EQ(titles, (Labels{"Scoring", "Sampling", "Camera Capture", "Automatic Sessions", "Notifications",
                            "Browser Setup", "Attention Checks", "Telemetry", "Technical Details"}));
  EXPECT_EQ(SettingsCardTable::heading(SettingsCard::telemetry).subtitle,
            "Anonymous telemetry stays optional and can be managed here later.");
  std::vector<ExportFileKind> kinds;
  for (const SettingsExportCard& card : SettingsCardTable::exportCards()) kinds.push_back(card.kind);
  EXPECT_EQ(kinds,
            (std::vector{ExportFileKind::archiveJSON, ExportFileKind::sessionsCSV, ExportFileKind::timelineCSV}));
}

TEST(SettingsPresenters, TheScoringLineFollowsTheModeAndThePickersKeepTheirOrder) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  EXPECT_EQ(labelsOf(ScoringAndSamplingPresentation::scoringChoices()), (Labels{"Permissive", "Strict"}));
  EXPECT_EQ(labelsOf(ScoringAndSamplingPresentation::samplingChoices()),
            (Labels{"Standard (3s)", "Balanced (6s)", "Battery Saver (15s)"}));

  EXPECT_EQ(ScoringAndSamplingPresentation::make(coordinator).scoringExplanation,
            "Only explicitly productive apps or domains count as focused. Neutral rules stay neutral, and everything "
            "else counts as distracted time.");
  coordinator.setScoringMode(FocusScoringMode::permissive);
  const ScoringAndSamplingPresentation permissive = ScoringAndSamplingPresentation::make(coordinator);
  EXPECT_EQ(permissive.scoringMode, FocusScoringMode::permissive);
  EXPECT_EQ(permissive.scoringExplanation,
            "Time counts as focused unless the frontmost app or domain is explicitly distracting.");
}

TEST(SettingsPresenters, TheCameraCardFollowsThePermissionAndWhatTheCameraOffers) {
  using Permission = CameraPermissionState;
  constexpr const char* k720 = "Lower capture cost with slightly less small-object detail.";
  constexpr const char* k1080 = "Higher detail for small objects with more capture cost.";
  struct Case {
    const char* name;
    Permission permission;
    std::vector<FrameSize> offered;  // empty: no camera at all
    CameraCaptureQuality stored;
    const char* access;
    const char* primary;
    bool recheck;
    Labels picker;
    const char* value;
    const char* qualityText;
  };
  const std::vector<Case> cases = {
      {"allowed, both qualities",
       Permission::authorized,
       {{1280, 720}, {1920, 1080}},
       CameraCaptureQuality::hd720p,
       "Ready",
       "",
       false,
       {"720p", "1080p"},
       "",
       k720},
      {"never asked, both qualities, 1080p kept",
       Permission::notDetermined,
       {{1920, 1080}, {1280, 720}},
       CameraCaptureQuality::hd1080p,
       "Not Requested",
       "Request Camera Access",
       false,
       {"720p", "1080p"},
       "",
       k1080},
      {"denied, 720p only with 1080p kept",
       Permission::denied,
       {{1280, 720}, {640, 480}},
       CameraCaptureQuality::hd1080p,
       "Permission Denied",
       "Show Camera Access Steps",
       true,
       {},
       "720p",
       "This computer's current default camera only exposes 720p to Lanternmoss right now."},
      {"restricted, 720p only and kept",
       Permission::restricted,
       {{1280, 720}},
       CameraCaptureQuality::hd720p,
       "Restricted",
       "Open Camera Privacy Settings",
       true,
       {},
       "720p",
       k720},
      {"640 by 480 only",
       Permission::authorized,
       {{640, 480}},
       CameraCaptureQuality::hd720p,
       "Ready",
       "",
       false,
       {},
       "Unavailable",
       "Lanternmoss could not confirm 720p or 1080p support for the current default camera."},
      {"1080p only",
       Permission::authorized,
       {{1920, 1080}},
       CameraCaptureQuality::hd720p,
       "Ready",
       "",
       false,
       {},
       "1080p",
       "This computer's current default camera only exposes 1080p to Lanternmoss right now."},
      {"no camera",
       Permission::unavailable,
       {},
       CameraCaptureQuality::hd720p,
       "Unavailable",
       "Check Camera Again",
       false,
       {},
       "Unavailable",
       "Lanternmoss could not confirm 720p or 1080p support for the current default camera."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.seedSetting("camera_capture_quality", std::string(rawValue(c.stored)));
    // A refused camera's button names the settings only where a program has a camera page.
    if (c.primary == std::string("Open Camera Privacy Settings")) harness.installProgram("gnome-control-center");
    SessionCoordinator& coordinator = harness.launch();
    if (!c.offered.empty()) harness.cameraProbe().setDevices({fakeCamera(c.offered)});
    coordinator.inputs.cameraPermissionState.set(c.permission);

    const auto card =
        CameraCapturePresentation::make(coordinator, coordinator.dependencies().cameraProbe->supportedQualities());
    EXPECT_EQ(card.accessValue, c.access);
    EXPECT_EQ(card.showsAccessBlock, c.permission != Permission::authorized);
    EXPECT_EQ(card.primaryButtonTitle, c.primary);
    EXPECT_EQ(card.showsRecheckButton, c.recheck);
    EXPECT_EQ(labelsOf(card.qualityChoices), c.picker);
    EXPECT_EQ(card.qualityValue, c.value);
    EXPECT_EQ(card.qualityText, c.qualityText);
    EXPECT_EQ(card.showsChangesApply, !c.picker.empty());
    EXPECT_EQ(card.quality, c.stored) << "what is stored is never changed by what the camera offers";
  }
}

TEST(SettingsPresenters, EachPermissionExplainsItselfUntilTheCameraIsAllowed) {
  const std::vector<std::pair<CameraPermissionState, std::string>> cases = {
      {CameraPermissionState::notDetermined,
       "You can allow camera access now, or skip it and let Lanternmoss keep using app, browser, and idle signals."},
      {CameraPermissionState::denied,
       "Lanternmoss can still track sessions without camera access, but phone and attention checks stay off until you "
       "give your user access to the camera (usually by joining the video group)."},
      {CameraPermissionState::restricted,
       "Camera access is restricted on this computer. Lanternmoss can keep using app, browser, and idle signals "
       "instead."},
      {CameraPermissionState::unavailable,
       "No camera is currently available, so Lanternmoss will keep using app, browser, and idle signals instead."},
      {CameraPermissionState::authorized, ""},
  };
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  for (const auto& [permission, explanation] : cases) {
    SCOPED_TRACE(rawValue(permission));
    coordinator.inputs.cameraPermissionState.set(permission);
    EXPECT_EQ(CameraCapturePresentation::make(coordinator, {}).accessExplanation, explanation);
  }
}

TEST(SettingsPresenters, TheLoginLineFollowsTheSwitchAndTheAutostartEntry) {
  struct Case {
    bool on;
    bool registered;
    const char* line;
  };
  const std::vector<Case> cases = {
      {false, false,
       "Launch Lanternmoss at login, start a session quietly, and stop that auto-started session on sleep."},
      {false, true,
       "Launch Lanternmoss at login, start a session quietly, and stop that auto-started session on sleep."},
      {true, true,
       "Lanternmoss will launch quietly at login, start a session automatically, and stop that auto-started session "
       "when the computer sleeps."},
      {true, false, "Lanternmoss could not confirm the autostart entry yet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.registered));
    CoordinatorHarness harness;
    harness.seedSetting("automatic_session_on_login_enabled", c.on ? "true" : "false");
    SessionCoordinator& coordinator = harness.launch();
    coordinator.setLaunchAtLoginRegistration(c.registered);
    const AutomaticSessionsPresentation card = AutomaticSessionsPresentation::make(coordinator);
    EXPECT_EQ(card.switchOn, c.on);
    EXPECT_EQ(card.explanation, c.line);
  }
}

TEST(SettingsPresenters, AllowNotificationsShowsOnlyWhileOnAndNeverAsked) {
  using Permission = NotificationPermissionState;
  struct Case {
    bool on;
    Permission permission;
    const char* access;
    bool allow;
  };
  const std::vector<Case> cases = {
      {true, Permission::notDetermined, "Not Requested", true},
      {false, Permission::notDetermined, "Disabled in App", false},
      {true, Permission::denied, "Denied", false},
      {true, Permission::authorized, "Allowed", false},
      {true, Permission::provisional, "Deliver Quietly", false},
      {true, Permission::unsupported, "Unavailable", false},
      {false, Permission::authorized, "Disabled in App", false},
  };
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.permission)) + (c.on ? " on" : " off"));
    coordinator.settings.liveNotificationsEnabled.set(c.on);
    coordinator.notifications.notificationPermissionState.set(c.permission);
    const NotificationSettingsPresentation card = NotificationSettingsPresentation::make(coordinator);
    EXPECT_EQ(card.toggleOn, c.on);
    EXPECT_EQ(card.systemAccess, c.access);
    EXPECT_EQ(card.showsAllowButton, c.allow);
  }
}

TEST(SettingsPresenters, BothBrowsersShowEvenWhenNeitherIsInstalled) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  const NotificationSettingsPresentation card = NotificationSettingsPresentation::make(coordinator);
  ASSERT_EQ(card.browsers.size(), 2u);
  EXPECT_EQ(card.browsers[0].title, "Safari");
  EXPECT_EQ(card.browsers[0].subtitle, "Not Installed");
  EXPECT_EQ(card.browsers[1].title, "Google Chrome");
  EXPECT_EQ(card.browsers[1].subtitle, "Not Installed");
  EXPECT_EQ(
      card.browsers[1].detail,
      "Google Chrome is not installed on this computer. Install Chrome first, then add the Lanternmoss extension from "
      "the Chrome Web Store.");
  EXPECT_EQ(card.chromeSetupTitle, "Open Google Chrome Extensions");
}

TEST(SettingsPresenters, TheAttentionCardEnablesItsControlsBySettingAndBaseline) {
  CoordinatorHarness harness;
  harness.seedSetting("attention_signals_enabled", "false");
  SessionCoordinator& coordinator = harness.launch();

  const AttentionChecksPresentation off = AttentionChecksPresentation::make(coordinator);
  EXPECT_FALSE(off.checksOn);
  EXPECT_FALSE(off.requireEnabled);
  EXPECT_TRUE(off.requiresAttention) << "greyed, still showing the stored value";
  EXPECT_TRUE(off.showsHint);
  EXPECT_EQ(off.status, "Off");
  EXPECT_EQ(off.baseline, "Attention checks are off.");
  EXPECT_FALSE(off.setBaselineEnabled);
  EXPECT_FALSE(off.clearBaselineEnabled);
  EXPECT_EQ(off.signalDetail, "Disabled");

  coordinator.setAttentionSignalsEnabled(true);
  const AttentionChecksPresentation on = AttentionChecksPresentation::make(coordinator);
  EXPECT_TRUE(on.requireEnabled);
  EXPECT_FALSE(on.showsHint);
  EXPECT_EQ(on.status, "Standby");
  EXPECT_EQ(on.baseline, "No baseline set yet.");
  EXPECT_FALSE(on.setBaselineEnabled) << "no clear face sample yet";
  EXPECT_FALSE(on.clearBaselineEnabled);

  AttentionCalibration calibration;
  calibration.capturedAt = kHarnessStart;
  coordinator.store().setAttentionCalibration(calibration);
  coordinator.settings.attentionCalibration.set(calibration);
  const AttentionChecksPresentation calibrated = AttentionChecksPresentation::make(coordinator);
  EXPECT_TRUE(calibrated.clearBaselineEnabled);
  EXPECT_EQ(calibrated.baseline.rfind("Baseline saved on ", 0), 0u) << calibrated.baseline;
  EXPECT_EQ(calibrated.baseline.back(), '.');
  coordinator.clearAttentionReference();
  EXPECT_FALSE(AttentionChecksPresentation::make(coordinator).clearBaselineEnabled);
}

TEST(SettingsPresenters, TelemetryIsUsableOnlyWithAnAllowedProviderAndAKey) {
  struct Case {
    const char* name;
    bool postHogAllowed;
    bool sentryAllowed;
    std::optional<std::string> postHogKey;
    std::optional<std::string> sentryDSN;
    const char* enabled;  // the stored consent
    bool available;
    const char* status;
    const char* providers;
  };
  const std::vector<Case> cases = {
      {"no key", true, false, std::nullopt, std::nullopt, "true", false, "Not Configured", "PostHog"},
      {"keys, no provider allowed", false, false, "phc_key", "https://public@crash.example/1", "true", false,
       "Not Configured", "Sentry + PostHog"},
      {"both, on", true, true, "phc_key", "https://public@crash.example/1", "true", true, "Enabled",
       "Sentry + PostHog"},
      {"both, off", true, true, "phc_key", "https://public@crash.example/1", "false", true, "Disabled",
       "Sentry + PostHog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.policy.postHogEnabled = c.postHogAllowed;
    harness.policy.sentryEnabled = c.sentryAllowed;
    harness.telemetryConfiguration.postHogAPIKey = c.postHogKey;
    harness.telemetryConfiguration.sentryDSN = c.sentryDSN;
    harness.seedSetting("telemetry_preference_source", "user_choice");
    harness.seedSetting("telemetry_consent_resolved", "true");
    harness.seedSetting("telemetry_enabled", c.enabled);
    SessionCoordinator& coordinator = harness.launch();
    const TelemetrySettingsPresentation card = TelemetrySettingsPresentation::make(coordinator);
    EXPECT_EQ(card.available, c.available);
    EXPECT_EQ(card.statusTitle, c.status);
    EXPECT_EQ(card.providers, c.providers);
    EXPECT_EQ(card.detail, telemetryStatusDetail(coordinator));
  }
}

}  // namespace
}  // namespace lanternmoss::test
