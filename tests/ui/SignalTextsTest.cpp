#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/ApplicationIdentity.hpp"
#include "tests/coordinator/TextFixtureState.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss::test {
namespace {

using P = CameraPermissionState;
using S = SessionState;
using Status = SessionStatus;

// 2026-03-10 10:00 UTC in the harness's en_US short date and time.
constexpr std::string_view kNowText = "3/10/26, 10:00\u202fAM";

class SignalTexts : public CoordinatorTextTable {};

TextFixtureState withoutCameraTracking(TextFixtureState state, P permission) {
  state.session->cameraTrackingEnabled = false;
  state.cameraPermission = permission;
  return state;
}

TEST_F(SignalTexts, CameraDetailByPhaseTrackingAndSample) {
  const auto sampled = [](TextFixtureState state, std::optional<std::string> preset = std::nullopt) {
    state.lastCameraSampleAt = kTextNow;
    state.cameraHealth = CameraHealth::ok;
    state.personPresent = true;
    state.phoneVisible = false;
    state.capturePresetLabel = std::move(preset);
    return state;
  };
  TextFixtureState standbyPreset;
  standbyPreset.capturePresetLabel = "1280×720";
  const std::string tail = " This session is using app, browser, and idle signals only.";
  check<std::string>(
      {
          {"no session, no sample", standbyPreset, "Camera ready."},
          {"no session, a sample", sampled({}),
           "Last local camera sample: " + std::string(kNowText) + ". Camera only runs during active sessions."},
          {"no session, a sample but denied since",
           [&] {
             TextFixtureState state = sampled({});
             state.cameraPermission = P::denied;
             return state;
           }(),
           "Camera ready."},
          {"manual pause reads like no session",
           sampled(paused("manual", {segment(S::focused, "x", cameraPayload(true, false))})),
           "Last local camera sample: " + std::string(kNowText) + ". Camera only runs during active sessions."},
          {"tracking off, denied", withoutCameraTracking(running(), P::denied), "Camera access is denied." + tail},
          {"tracking off, restricted", withoutCameraTracking(running(), P::restricted),
           "Camera access is restricted on this computer." + tail},
          {"tracking off, unavailable", withoutCameraTracking(running(), P::unavailable),
           "No camera device is available." + tail},
          {"tracking off, allowed", withoutCameraTracking(running(), P::authorized),
           "Camera tracking is off for this session. Lanternmoss is using app, browser, and idle signals only."},
          {"live, no snapshot on the segment, with a preset", sampled(running({segment(S::focused, "x")}), "1280×720"),
           "Camera ready. Capture 1280×720."},
          {"live, no sample yet", running({segment(S::focused, "x", cameraPayload(true, false))}), "Camera ready."},
          {"live, the bullet line",
           sampled(running({segment(S::phoneDistraction, "phone_visible",
                                    cameraPayload(true, true, CameraHealth::ok, DisplayAttention::down))}),
                   "1920×1080"),
           "Person detected • Phone visible • Looking Down • Using last stable sample • Capture 1920×1080 • Last "
           "sample " +
               std::string(kNowText)},
          {"live, nobody, attention unknown", sampled(running({segment(S::away, "x", cameraPayload(false, false))})),
           "Person missing • No phone visible • Attention unknown • Using last stable sample • Last sample " +
               std::string(kNowText)},
          {"auto-paused counts as live",
           sampled(paused(
               "auto_pause_phone_visible",
               {segment(S::focused, "x", cameraPayload(true, false, CameraHealth::ok, DisplayAttention::onDisplay))})),
           "Person detected • No phone visible • On Screen • Using latest frame • Last sample " +
               std::string(kNowText)},
      },
      [](SessionCoordinator& c) { return cameraDetailText(c); });
}

TEST_F(SignalTexts, BrowserTitleDetailAndChecks) {
  const auto message = [](TextFixtureState state, std::optional<std::string> browser, std::optional<std::string> domain,
                          std::optional<std::string> title = std::nullopt) {
    state.browserName = std::move(browser);
    state.browserDomain = std::move(domain);
    state.browserPageTitle = std::move(title);
    state.lastBrowserMessageAt = kTextNow - 86400 * 3;  // age plays no part
    return state;
  };
  const std::string when = "3/7/26, 10:00\u202fAM";
  check<std::string>(
      {
          {"no message", running(), "Waiting for Browser"},
          {"old message with a name", message({}, "Chrome", "example.org"), "Chrome Connected"},
          {"no name", message({}, std::nullopt, "example.org"), "Connected"},
      },
      [](SessionCoordinator& c) { return browserStatusTitle(c); });

  const std::string setup =
      "Add the Lanternmoss Chrome extension from the Chrome Web Store, keep Lanternmoss running, and open a normal "
      "http or https page so the app can receive active-domain updates locally. Chromium can use the same Chrome "
      "companion path.";
  const std::string frontmost = " Only counts while a browser is frontmost.";
  check<std::string>(
      {
          {"no message", {}, setup},
          {"name, domain and title", message({}, "Safari", "docs.example.org", "Guide"),
           "Latest message from Safari: docs.example.org at " + when + ". Title: Guide." + frontmost},
          {"empty title still shown", message({}, "Chrome", "example.org", ""),
           "Latest message from Chrome: example.org at " + when + ". Title: ." + frontmost},
          {"neither name nor domain", message({}, std::nullopt, std::nullopt),
           "Latest message from browser: unknown domain at " + when + "." + frontmost},
      },
      [](SessionCoordinator& c) { return browserStatusDetail(c); });

  check<std::string>(
      {
          {"active follows the detail", message(running(), "Chrome", "example.org"),
           "Latest message from Chrome: example.org at " + when + "." + frontmost},
          {"active, no message", running(), setup},
          {"paused, no message", paused("manual"),
           "The session is paused. Browser checks resume when the session resumes."},
          {"paused, a message", message(paused("sleep"), std::nullopt, "example.org"),
           "The session is paused. Last local browser signal: example.org from browser at " + when + "."},
          {"auto-paused is active", message(paused("auto_pause_distracting_domain"), "Safari", std::nullopt),
           "Latest message from Safari: unknown domain at " + when + "." + frontmost},
          {"standby, no message",
           {},
           "Browser checks stay on standby until you start a session. Add the Lanternmoss Chrome extension from the "
           "Chrome Web Store to capture active-domain updates locally."},
          {"standby, a message", message({}, "Safari", "example.org"),
           "Last local browser signal: example.org from Safari at " + when +
               ". Browser checks run during active sessions."},
      },
      [](SessionCoordinator& c) { return browserChecksDetail(c); });
}

TEST_F(SignalTexts, NotificationTitleAndStoredDetail) {
  using N = NotificationPermissionState;
  struct Case {
    bool enabled;
    N permission;
    std::string title;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {false, N::authorized, "Disabled in App", "State-change notifications are turned off in Lanternmoss."},
      {true, N::notDetermined, "Not Requested",
       "State changes, warnings, and auto-pauses can appear as local notifications after you allow them."},
      {true, N::denied, "Denied",
       "Notifications are enabled in Lanternmoss, but desktop access is off, so warnings stay inside the app window "
       "only."},
      {true, N::authorized, "Allowed",
       "Lanternmoss can send local notifications when the session becomes distracted, away, attention-required, or "
       "auto-paused. No notification data leaves the device."},
      {true, N::provisional, "Deliver Quietly",
       "Notifications can be delivered quietly while you tune the focus rules."},
      {true, N::unsupported, "Unavailable", "Notification permission state is unavailable on this system."},
  };
  SessionCoordinator& coordinator = harness.coordinator();
  std::string shown = "Local notifications help explain warnings and auto-pauses.";
  EXPECT_EQ(notificationStatusDetail(coordinator), shown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TextFixtureState state;
    state.liveNotificationsEnabled = c.enabled;
    state.notificationPermission = c.permission;
    test::apply(coordinator, state);
    EXPECT_EQ(notificationStatusTitle(coordinator), c.title);
    EXPECT_EQ(notificationStatusDetail(coordinator), shown) << "the detail waits for its refresh";
    coordinator.refreshNotificationStatusFacts();
    EXPECT_EQ(notificationStatusDetail(coordinator), c.detail);
    shown = c.detail;
  }
}

TEST(TelemetryStatusTexts, FollowThePolicyTheConfigurationAndTheConsent) {
  const std::string local =
      " Only allowlisted diagnostics and summary metrics can leave the device, and raw camera, browser, app, and "
      "session logs stay local.";
  const std::string rebuild =
      "Add SENTRY_DSN and POSTHOG_API_KEY via environment, Info.json beside the program or "
      "$XDG_CONFIG_HOME/lanternmoss/config.json, then rebuild the app.";
  struct Case {
    const char* name;
    bool postHog;
    bool sentry;
    TelemetryMode mode;
    DistributionChannel channel;
    std::optional<std::string> dsn;
    std::optional<std::string> key;
    bool enabled;
    std::optional<TelemetryPreferenceSource> source;
    std::string title;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"no provider", false, false, TelemetryMode::defaultOnAnonymous, DistributionChannel::website, "dsn", "key", true,
       TelemetryPreferenceSource::policyDefault, "Not Configured",
       "Telemetry is disabled for this distribution build."},
      {"a provider, nothing configured, consent on", true, false, TelemetryMode::defaultOnAnonymous,
       DistributionChannel::website, std::nullopt, "", true, TelemetryPreferenceSource::userChoice, "Not Configured",
       rebuild},
      {"on by default, app store", false, true, TelemetryMode::defaultOnAnonymous, DistributionChannel::appStore, "dsn",
       std::nullopt, true, TelemetryPreferenceSource::policyDefault, "Enabled",
       "This app store build starts with anonymous telemetry on by default. Telemetry is currently enabled. The "
       "current state came from the build policy." +
           local},
      {"opt in, chosen off", true, false, TelemetryMode::optInAnonymous, DistributionChannel::website, std::nullopt,
       "key", false, TelemetryPreferenceSource::userChoice, "Disabled",
       "This website build starts with anonymous telemetry off by default. Telemetry is currently disabled. You "
       "changed this setting locally on this computer." +
           local},
      {"disabled mode, not initialised", true, true, TelemetryMode::disabled, DistributionChannel::internalBuild, "dsn",
       "key", false, std::nullopt, "Disabled",
       "This build does not send off-device telemetry. Telemetry is currently disabled. The telemetry state has not "
       "been initialized yet." +
           local},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinatorHarness harness;
    harness.policy.postHogEnabled = c.postHog;
    harness.policy.sentryEnabled = c.sentry;
    harness.policy.telemetryMode = c.mode;
    harness.policy.distributionChannel = c.channel;
    harness.telemetryConfiguration.sentryDSN = c.dsn;
    harness.telemetryConfiguration.postHogAPIKey = c.key;
    SessionCoordinator& coordinator = harness.launch();
    TextFixtureState state;
    state.telemetryEnabled = c.enabled;
    state.telemetrySource = c.source;
    test::apply(coordinator, state);
    EXPECT_EQ(telemetryStatusTitle(coordinator), c.title);
    EXPECT_EQ(telemetryStatusDetail(coordinator), c.detail);
  }
}

TEST_F(SignalTexts, AttentionTitleAndDetail) {
  const auto reading = [](TextFixtureState state, std::optional<DisplayAttention> attention, bool calibrated) {
    state.displayAttention = attention;
    if (calibrated) state.attentionCalibration = AttentionCalibration{};
    return state;
  };
  TextFixtureState checksOff = withoutCameraTracking(running(), P::denied);
  checksOff.attentionSignalsEnabled = false;
  const std::string local = " Everything stays on this computer.";
  const std::string inactive =
      ", so attention checks are inactive. Lanternmoss is using app, browser, and idle signals "
      "instead.";
  struct Case {
    const char* name;
    TextFixtureState state;
    std::string title;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"checks off", checksOff, "Off",
       "Attention checks are off. Lanternmoss will keep using app, browser, and phone signals instead."},
      {"tracking off, denied", withoutCameraTracking(running(), P::denied), "Off for session",
       "Camera access is denied" + inactive},
      {"tracking off, restricted", withoutCameraTracking(paused("manual"), P::restricted), "Off for session",
       "Camera access is restricted on this computer" + inactive},
      {"tracking off, no camera", withoutCameraTracking(running(), P::unavailable), "Unavailable",
       "No camera is available on this computer" + inactive},
      {"tracking off, allowed", withoutCameraTracking(running(), P::authorized), "Off for session",
       "Camera tracking is off for this session" + inactive},
      {"standby", {}, "Standby", "Attention checks stay on standby until you start a session." + local},
      {"paused by hand", reading(paused("screen_inactive"), DisplayAttention::onDisplay, true), "Paused",
       "Attention checks are paused until the session resumes." + local},
      {"active, no reference", reading(running(), DisplayAttention::onDisplay, false), "On Screen",
       "Attention checks are active. Saving a reference later can improve accuracy, but it is not required." + local},
      {"on screen", reading(running(), DisplayAttention::onDisplay, true), "On Screen",
       "It looks like you're on screen right now." + local},
      {"down", reading(running(), DisplayAttention::down, true), "Looking Down",
       "It looks like your attention is down right now." + local},
      {"away, auto-paused", reading(paused("auto_pause_person_missing"), DisplayAttention::away, true), "Looking Away",
       "It looks like you're looking away right now." + local},
      {"unknown", reading(running(), DisplayAttention::unknown, true), "Checking",
       "Attention checks are active, but the camera needs a clearer angle." + local},
      {"no reading yet", reading(running(), std::nullopt, true), "Checking",
       "Attention checks are warming up and waiting for a clearer view." + local},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::apply(harness.coordinator(), c.state);
    EXPECT_EQ(attentionStatusTitle(harness.coordinator()), c.title);
    EXPECT_EQ(attentionChecksDetail(harness.coordinator()), c.detail);
  }
}

TEST_F(SignalTexts, ActivityTrackingTitleAndDetail) {
  TextFixtureState limited = running();
  limited.accessibilityGranted = false;
  TextFixtureState stopped = running();
  stopped.session->status = Status::stopped;
  check<std::string>(
      {
          {"no Accessibility", limited, "Titles Limited"},
          {"running", running(), "Running"},
          {"paused automatically", paused("auto_pause_phone_visible"), "Paused"},
          {"stopped", stopped, "Standby"},
          {"no session", {}, "Standby"},
      },
      [](SessionCoordinator& c) { return activityTrackingStatusTitle(c); });
  check<std::string>(
      {
          {"granted", running(),
           "Frontmost app changes and idle detection run locally during active sessions. Window titles are available "
           "on this computer and stay local."},
          {"not granted", limited,
           "Frontmost app changes and idle detection run locally during active sessions. Window titles stay "
           "unavailable until your desktop tells Lanternmoss which window is active."},
      },
      [](SessionCoordinator& c) { return activityTrackingDetail(c); });

  // A desktop that told the window and stopped, with no other way left to learn it, says so.
  harness.activeWindow().setTrustRemedy({.stoppedTelling = true});
  EXPECT_EQ(activityTrackingDetail(harness.coordinator()),
            "Frontmost app changes and idle detection run locally during active sessions. Your desktop stopped "
            "telling Lanternmoss which window is active, so the frontmost app and its window titles stay unavailable "
            "until it does again.");

  // A desktop that tells neither the window nor the idle time (weston) says so.
  harness.activeWindow().setTrustRemedy({.idleTimeSeen = false});
  EXPECT_EQ(activityTrackingDetail(harness.coordinator()),
            "This desktop tells Lanternmoss neither which app is in front nor how long you have been idle, so "
            "sessions record neither; sleep, screen lock and browser activity still count. Window titles stay "
            "unavailable until your desktop tells Lanternmoss which window is active.");
  // One that stopped telling the window and has lost the idle time too claims no idle detection.
  harness.activeWindow().setTrustRemedy({.idleTimeSeen = false, .stoppedTelling = true});
  EXPECT_EQ(activityTrackingDetail(harness.coordinator()),
            "This desktop tells Lanternmoss neither which app is in front nor how long you have been idle, so "
            "sessions record neither; sleep, screen lock and browser activity still count. Your desktop stopped "
            "telling Lanternmoss which window is active, so the frontmost app and its window titles stay unavailable "
            "until it does again.");

  // On GNOME Shell the extension is what is missing, and without it nothing of the window shows;
  // the text names the step GNOME Shell's answer points at.
  const std::string missing =
      "Frontmost app changes and idle detection run locally during active sessions. The frontmost app and its "
      "window titles stay unavailable until Lanternmoss's GNOME Shell extension runs. ";
  const std::vector<std::pair<TrustRemedy, std::string>> steps = {
      {{TrustStep::installShellExtension},
       "Lanternmoss's GNOME Shell extension is not in ~/.local/share/gnome-shell/extensions: install Lanternmoss for "
       "your user as its README says, log out and back in, then run gnome-extensions enable lanternmoss@velmora.com."},
      {{TrustStep::logInForShellExtension},
       "GNOME Shell reads extensions only at login and has not read Lanternmoss's yet: log out and back in, then "
       "run gnome-extensions enable lanternmoss@velmora.com."},
      {{TrustStep::enableShellExtension},
       "Lanternmoss's GNOME Shell extension is installed but not enabled: run gnome-extensions enable "
       "lanternmoss@velmora.com."},
      {{TrustStep::shellExtensionOutOfDate, "52.1"},
       "GNOME Shell 52.1 marks Lanternmoss's extension as out of date and does not load it: this Lanternmoss does "
       "not know that version of GNOME Shell yet."},
      {{TrustStep::shellExtensionOutOfDate},
       "This GNOME Shell marks Lanternmoss's extension as out of date and does not load it: this Lanternmoss does "
       "not know that version of GNOME Shell yet."},
      {{TrustStep::shellExtensionFailed, "43.9"},
       "GNOME Shell 43.9 reports an error in Lanternmoss's extension and does not run it; journalctl --user -b "
       "shows the Shell's message."},
  };
  for (const auto& [remedy, sentence] : steps) {
    SCOPED_TRACE(sentence);
    harness.activeWindow().setTrustRemedy(remedy);
    check<std::string>(
        {
            {"extension answers", running(),
             "Frontmost app changes and idle detection run locally during active sessions. Window titles are "
             "available on this computer and stay local."},
            {"no extension", limited, missing + sentence},
        },
        [](SessionCoordinator& c) { return activityTrackingDetail(c); });
  }
}

TEST_F(SignalTexts, ActivityLineTakesTheFirstRuleThatApplies) {
  const auto frontmost =
      [](std::optional<std::string> bundleID, std::optional<std::string> name,
         std::optional<std::string> windowTitle = std::nullopt, std::optional<std::string> domain = std::nullopt,
         std::optional<std::string> pageTitle = std::nullopt, std::vector<StateSegmentRecord> segments = {}) {
        TextFixtureState state = running(std::move(segments));
        state.frontmostBundleID = std::move(bundleID);
        state.frontmostAppName = std::move(name);
        state.frontmostWindowTitle = std::move(windowTitle);
        state.browserDomain = std::move(domain);
        state.browserPageTitle = std::move(pageTitle);
        return state;
      };
  DerivedStatePayload appPayload;
  appPayload.app = ActivityClassificationSnapshot{};
  appPayload.app->label = "  Text Editor ";
  check<std::string>(
      {
          {"browser, domain and title", frontmost("com.google.Chrome", "Chrome", "Tab", "example.org", "Docs"),
           "Chrome · example.org · Docs"},
          {"browser, empty page title", frontmost("com.apple.Safari", "Safari", "Tab", "example.org", ""),
           "Safari · example.org"},
          {"browser without a domain falls to the window", frontmost("com.openai.atlas", "Atlas", "New Tab"),
           "Atlas · New Tab"},
          {"domain of another app is not used", frontmost("org.gnome.TextEditor", "Editor", "", "example.org"),
           "Editor"},
          {"window title", frontmost("org.gnome.TextEditor", "Editor", "notes.txt"), "Editor · notes.txt"},
          {"the segment's app",
           frontmost(std::nullopt, std::nullopt, "ignored", std::nullopt, std::nullopt,
                     {segment(S::focused, "productive_match", appPayload)}),
           "Text Editor"},
          {"nothing", frontmost(std::nullopt, std::nullopt), "Waiting for activity"},
      },
      [](SessionCoordinator& c) { return currentActivityLine(c); });
}

TEST_F(SignalTexts, OtherAppFrontmostAndModeTitles) {
  const auto front = [](std::optional<std::string> bundleID) {
    TextFixtureState state;
    state.frontmostBundleID = std::move(bundleID);
    return state;
  };
  check<bool>(
      {
          {"nothing frontmost", front(std::nullopt), true},
          {"ourselves", front(std::string(kOwnApplicationBundleID)), false},
          {"another app", front("org.gnome.TextEditor"), true},
      },
      [](SessionCoordinator& c) { return c.isOtherAppFrontmost(); });

  const auto configured = [](FocusSessionMode mode, FocusScoringMode scoring, bool attention) {
    TextFixtureState state = running();
    state.session->sessionMode = mode;
    state.session->scoringMode = scoring;
    state.session->requiresAttentionForFocus = attention;
    return state;
  };
  check<std::optional<std::string>>(
      {
          {"no session", {}, std::nullopt},
          {"plain screen focus", configured(FocusSessionMode::screenFocus, FocusScoringMode::permissive, false),
           std::nullopt},
          {"strict accountability", configured(FocusSessionMode::strictAccountability, FocusScoringMode::strict, true),
           "Strict Accountability • Strict Mode • Attention Required"},
      },
      [](SessionCoordinator& c) { return currentSessionModeTitles(c); });
}

}  // namespace
}  // namespace lanternmoss::test
