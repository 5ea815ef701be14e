// The titles and detail sentences that explain each live signal (camera, browser,
// notifications, telemetry, attention, app activity) and the live read-outs of the current
// session.

#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionModeTitles.hpp"
#include "coordinator/ShellExtensionStep.hpp"
#include "engine/AnalyticsBuilder.hpp"
#include "model/ApplicationIdentity.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

namespace {

using Permission = CameraPermissionState;

constexpr std::string_view kEverythingStaysLocal = "Everything stays on this computer.";
constexpr std::string_view kDesktopStoppedTelling =
    "Your desktop stopped telling Lanternmoss which window is active, so the frontmost app and its window titles "
    "stay unavailable until it does again.";

std::string_view displayAttentionTitle(DisplayAttention attention) {
  switch (attention) {
    case DisplayAttention::onDisplay:
      return "On Screen";
    case DisplayAttention::down:
      return "Looking Down";
    case DisplayAttention::away:
      return "Looking Away";
    case DisplayAttention::unknown:
      break;
  }
  return "Checking";
}

// "This debug build", "This app store build".
std::string channelWords(DistributionChannel channel) {
  std::string words(rawValue(channel));
  for (char& c : words)
    if (c == '_') c = ' ';
  return words;
}

}  // namespace

// ---- camera ----------------------------------------------------------------------------------

std::string SessionCoordinator::cameraDetailText() const {
  const std::optional<std::string>& presetLabel = inputs.cameraCapturePresetLabel.get();
  const std::optional<std::string> preset = presetLabel ? std::optional("Capture " + *presetLabel) : std::nullopt;
  const std::string& statusDetail = inputs.cameraStatusDetail.get();
  const std::optional<Date>& sampledAt = inputs.lastCameraSampleAt.get();
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();

  if (!session || !isLiveSession(*session)) {
    if (sampledAt && inputs.cameraPermissionState.get() == Permission::authorized)
      return "Last local camera sample: " + shortDateTimeText(*sampledAt) +
             ". Camera only runs during active sessions.";
    return statusDetail;
  }
  if (!session->cameraTrackingEnabled) {
    switch (inputs.cameraPermissionState.get()) {
      case Permission::denied:
        return "Camera access is denied. This session is using app, browser, and idle signals only.";
      case Permission::restricted:
        return "Camera access is restricted on this computer. This session is using app, browser, and idle signals "
               "only.";
      case Permission::unavailable:
        return "No camera device is available. This session is using app, browser, and idle signals only.";
      case Permission::notDetermined:
      case Permission::authorized:
        break;
    }
    return "Camera tracking is off for this session. Lanternmoss is using app, browser, and idle signals only.";
  }
  const std::optional<CameraStateSnapshot> snapshot = cameraSessionContext();
  if (!sampledAt || !snapshot) return preset ? statusDetail + " " + *preset + "." : statusDetail;
  std::vector<std::string> parts{
      snapshot->person ? "Person detected" : "Person missing",
      snapshot->phone ? "Phone visible" : "No phone visible",
      snapshot->displayAttention ? std::string(displayAttentionTitle(*snapshot->displayAttention))
                                 : "Attention unknown",
      cameraSignalQualityText(),
  };
  if (preset) parts.push_back(*preset);
  parts.push_back("Last sample " + shortDateTimeText(*sampledAt));
  return joinedWithBullets(parts);
}

// ---- browser ---------------------------------------------------------------------------------

std::string SessionCoordinator::browserStatusTitle() const {
  if (!inputs.lastBrowserExtensionMessageAt.get()) return "Waiting for Browser";
  const std::optional<std::string>& name = inputs.liveBrowserName.get();
  return name ? *name + " Connected" : "Connected";
}

std::string SessionCoordinator::browserStatusDetail() const {
  const std::optional<Date>& lastMessageAt = inputs.lastBrowserExtensionMessageAt.get();
  if (!lastMessageAt)
    return "Add the Lanternmoss Chrome extension from the Chrome Web Store, keep Lanternmoss running, and open a "
           "normal http or https page so the app can receive active-domain updates locally. Chromium can use the same "
           "Chrome companion path.";
  std::string detail = "Latest message from " + inputs.liveBrowserName.get().value_or("browser") + ": " +
                       inputs.liveBrowserDomain.get().value_or("unknown domain") + " at " +
                       shortDateTimeText(*lastMessageAt) + ".";
  if (const std::optional<std::string>& title = inputs.liveBrowserPageTitle.get()) detail += " Title: " + *title + ".";
  return detail + " Only counts while a browser is frontmost.";
}

std::string SessionCoordinator::browserChecksDetail() const {
  const std::optional<Date>& lastMessageAt = inputs.lastBrowserExtensionMessageAt.get();
  const auto signal = [&] {
    return inputs.liveBrowserDomain.get().value_or("unknown domain") + " from " +
           inputs.liveBrowserName.get().value_or("browser") + " at " + shortDateTimeText(*lastMessageAt);
  };
  switch (signalPhase()) {
    case SignalPhase::active:
      return browserStatusDetail();
    case SignalPhase::paused:
      if (!lastMessageAt) return "The session is paused. Browser checks resume when the session resumes.";
      return "The session is paused. Last local browser signal: " + signal() + ".";
    case SignalPhase::standby:
      break;
  }
  if (!lastMessageAt)
    return "Browser checks stay on standby until you start a session. Add the Lanternmoss Chrome extension from the "
           "Chrome Web Store to capture active-domain updates locally.";
  return "Last local browser signal: " + signal() + ". Browser checks run during active sessions.";
}

// ---- notifications ---------------------------------------------------------------------------

std::string SessionCoordinator::notificationStatusTitle() const {
  if (!settings.liveNotificationsEnabled.get()) return "Disabled in App";
  switch (notifications.notificationPermissionState.get()) {
    case NotificationPermissionState::notDetermined:
      return "Not Requested";
    case NotificationPermissionState::denied:
      return "Denied";
    case NotificationPermissionState::authorized:
      return "Allowed";
    case NotificationPermissionState::provisional:
      return "Deliver Quietly";
    case NotificationPermissionState::unsupported:
      break;
  }
  return "Unavailable";
}

void SessionCoordinator::refreshNotificationStatusDetail() {
  const auto detail = [&]() -> std::string_view {
    if (!settings.liveNotificationsEnabled.get()) return "State-change notifications are turned off in Lanternmoss.";
    switch (notifications.notificationPermissionState.get()) {
      case NotificationPermissionState::notDetermined:
        return "State changes, warnings, and auto-pauses can appear as local notifications after you allow them.";
      case NotificationPermissionState::denied:
        return "Notifications are enabled in Lanternmoss, but desktop access is off, so warnings stay inside the app "
               "window only.";
      case NotificationPermissionState::authorized:
        return "Lanternmoss can send local notifications when the session becomes distracted, away, "
               "attention-required, or auto-paused. No notification data leaves the device.";
      case NotificationPermissionState::provisional:
        return "Notifications can be delivered quietly while you tune the focus rules.";
      case NotificationPermissionState::unsupported:
        break;
    }
    return "Notification permission state is unavailable on this system.";
  };
  notifications.notificationStatusDetail.set(std::string(detail()));
}

// ---- telemetry -------------------------------------------------------------------------------

std::string SessionCoordinator::telemetryStatusTitle() const {
  const TelemetryPolicy& policy = telemetryPolicy();
  if (!(policy.postHogEnabled || policy.sentryEnabled) || !telemetryConfiguration().isConfigured())
    return "Not Configured";
  return settings.telemetryEnabled.get() ? "Enabled" : "Disabled";
}

std::string SessionCoordinator::telemetryStatusDetail() const {
  const TelemetryPolicy& policy = telemetryPolicy();
  if (!policy.postHogEnabled && !policy.sentryEnabled) return "Telemetry is disabled for this distribution build.";
  if (!telemetryConfiguration().isConfigured())
    return "Add SENTRY_DSN and POSTHOG_API_KEY via environment, Info.json beside the program or "
           "$XDG_CONFIG_HOME/lanternmoss/config.json, then rebuild the app.";
  std::string detail;
  switch (policy.telemetryMode) {
    case TelemetryMode::defaultOnAnonymous:
      detail =
          "This " + channelWords(policy.distributionChannel) + " build starts with anonymous telemetry on by default.";
      break;
    case TelemetryMode::optInAnonymous:
      detail =
          "This " + channelWords(policy.distributionChannel) + " build starts with anonymous telemetry off by default.";
      break;
    case TelemetryMode::disabled:
      detail = "This build does not send off-device telemetry.";
      break;
  }
  detail += settings.telemetryEnabled.get() ? " Telemetry is currently enabled." : " Telemetry is currently disabled.";
  const std::optional<TelemetryPreferenceSource>& source = settings.telemetryPreferenceSource.get();
  if (!source)
    detail += " The telemetry state has not been initialized yet.";
  else if (*source == TelemetryPreferenceSource::userChoice)
    detail += " You changed this setting locally on this computer.";
  else
    detail += " The current state came from the build policy.";
  return detail +
         " Only allowlisted diagnostics and summary metrics can leave the device, and raw camera, browser, app, and "
         "session logs stay local.";
}

// ---- attention -------------------------------------------------------------------------------

std::string SessionCoordinator::attentionStatusTitle() const {
  if (!settings.attentionSignalsEnabled.get()) return "Off";
  if (const std::optional<FocusSessionRecord>& session = live.currentSession.get();
      session && !session->cameraTrackingEnabled)
    return inputs.cameraPermissionState.get() == Permission::unavailable ? "Unavailable" : "Off for session";
  switch (signalPhase()) {
    case SignalPhase::standby:
      return "Standby";
    case SignalPhase::paused:
      return "Paused";
    case SignalPhase::active:
      break;
  }
  return std::string(displayAttentionTitle(inputs.liveDisplayAttention.get().value_or(DisplayAttention::unknown)));
}

std::string SessionCoordinator::attentionChecksDetail() const {
  if (!settings.attentionSignalsEnabled.get())
    return "Attention checks are off. Lanternmoss will keep using app, browser, and phone signals instead.";
  if (const std::optional<FocusSessionRecord>& session = live.currentSession.get();
      session && !session->cameraTrackingEnabled) {
    if (const std::optional<std::string_view> cause = cameraBlockedCause(inputs.cameraPermissionState.get()))
      return std::string(*cause) +
             ", so attention checks are inactive. Lanternmoss is using app, browser, and idle signals instead.";
    return "Camera tracking is off for this session, so attention checks are inactive. Lanternmoss is using app, "
           "browser, and idle signals instead.";
  }
  const auto firstSentence = [&]() -> std::string_view {
    switch (signalPhase()) {
      case SignalPhase::standby:
        return "Attention checks stay on standby until you start a session.";
      case SignalPhase::paused:
        return "Attention checks are paused until the session resumes.";
      case SignalPhase::active:
        break;
    }
    if (!settings.attentionCalibration.get())
      return "Attention checks are active. Saving a reference later can improve accuracy, but it is not required.";
    const std::optional<DisplayAttention>& attention = inputs.liveDisplayAttention.get();
    if (!attention) return "Attention checks are warming up and waiting for a clearer view.";
    switch (*attention) {
      case DisplayAttention::onDisplay:
        return "It looks like you're on screen right now.";
      case DisplayAttention::down:
        return "It looks like your attention is down right now.";
      case DisplayAttention::away:
        return "It looks like you're looking away right now.";
      case DisplayAttention::unknown:
        break;
    }
    return "Attention checks are active, but the camera needs a clearer angle.";
  };
  return std::string(firstSentence()) + " " + std::string(kEverythingStaysLocal);
}

// ---- app activity ----------------------------------------------------------------------------

std::string SessionCoordinator::activityTrackingStatusTitle() const {
  if (!inputs.accessibilityPermissionGranted.get()) return "Titles Limited";
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (session && session->status == SessionStatus::running) return "Running";
  if (session && session->status == SessionStatus::paused) return "Paused";
  return "Standby";
}

TrustRemedy SessionCoordinator::windowTrustRemedy() const { return dependencies_.activeWindowSource->trustRemedy(); }

std::string SessionCoordinator::activityTrackingDetail() const {
  constexpr std::string_view everywhere =
      "Frontmost app changes and idle detection run locally during active sessions.";
  if (inputs.accessibilityPermissionGranted.get())
    return std::string(everywhere) + " Window titles are available on this computer and stay local.";
  const TrustRemedy remedy = windowTrustRemedy();
  // On GNOME Shell nothing of the window is seen without the extension, not even the application.
  if (remedy.isShellExtension())
    return std::string(everywhere) +
           " The frontmost app and its window titles stay unavailable until Lanternmoss's GNOME Shell extension "
           "runs. " +
           shellExtensionStepSentence(remedy);
  // It told the window and stopped while a session watched, with no other way left.
  if (remedy.stoppedTelling) return std::string(everywhere) + " " + std::string(kDesktopStoppedTelling);
  constexpr std::string_view untilTold =
      " Window titles stay unavailable until your desktop tells Lanternmoss which window is active.";
  if (!remedy.idleTimeSeen)
    return "This desktop tells Lanternmoss neither which app is in front nor how long you have been idle, so "
           "sessions record neither; sleep, screen lock and browser activity still count." +
           std::string(untilTold);
  return std::string(everywhere) + std::string(untilTold);
}

std::string SessionCoordinator::currentActivityLine() const {
  const std::optional<std::string>& bundleID = inputs.liveFrontmostAppBundleID.get();
  const std::optional<std::string>& appName = inputs.liveFrontmostAppName.get();
  const std::optional<std::string>& domain = inputs.liveBrowserDomain.get();
  if (bundleID && supportedBrowserNames().contains(*bundleID) && appName && domain) {
    const std::optional<std::string>& pageTitle = inputs.liveBrowserPageTitle.get();
    std::string line = *appName + " · " + *domain;
    if (pageTitle && !pageTitle->empty()) line += " · " + *pageTitle;
    return normalizedSourceLabel(line);
  }
  if (const std::optional<std::string>& windowTitle = inputs.liveFrontmostWindowTitle.get();
      appName && windowTitle && !windowTitle->empty())
    return normalizedSourceLabel(*appName + " · " + *windowTitle);
  if (appName) return normalizedSourceLabel(*appName);
  if (const StateSegmentRecord* last = lastCurrentSegment(); last && last->payload.app)
    return normalizedSourceLabel(last->payload.app->label);
  return "Waiting for activity";
}

bool SessionCoordinator::isOtherAppFrontmost() const {
  return inputs.liveFrontmostAppBundleID.get() != kOwnApplicationBundleID;
}

// ---- the one-click classification of the current activity -----------------------------------

bool SessionCoordinator::classifyCurrentActivity(RuleClassification classification) {
  const std::optional<RuleTarget> target = currentClassificationTarget();
  if (!target) {
    interface.warningBanner.set("No supported app or site is available to classify right now.");
    return false;
  }
  return classifyTarget(*target, classification);
}

// ---- live read-outs --------------------------------------------------------------------------

std::vector<SessionStateSourceStat> SessionCoordinator::currentStateSourceSummaries(SessionState state) const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  return AnalyticsBuilder::stateSourceSummaries(
      state, live.currentSegments.get(), session ? std::optional(session->status) : std::nullopt, live.now.get());
}

std::optional<std::string> SessionCoordinator::currentSessionModeTitles() const {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session) return std::nullopt;
  const std::vector<std::string> titles =
      sessionModeTitles(session->sessionMode, session->scoringMode, session->requiresAttentionForFocus);
  if (titles.empty()) return std::nullopt;
  return joinedWithBullets(titles);
}

}  // namespace lanternmoss
