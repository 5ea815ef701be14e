#include "ui/presenters/SignalTexts.hpp"

#include <string_view>
#include <vector>

#include "coordinator/ClassificationTarget.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionView.hpp"
#include "model/FormattingDates.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/FormattingSourceNames.hpp"
#include "model/VocabularyTexts.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "services/TelemetryConfiguration.hpp"
#include "ui/presenters/SessionModeTitles.hpp"
#include "ui/presenters/ShellExtensionStep.hpp"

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

std::string_view headPoseTitle(const std::optional<HeadPose>& pose) {
  if (!pose) return "Unknown pose";
  switch (*pose) {
    case HeadPose::forward:
      return "Forward";
    case HeadPose::down:
      return "Down";
    case HeadPose::turnedAway:
      return "Turned Away";
    case HeadPose::unknown:
      break;
  }
  return "Unknown";
}

std::string shortDateTimeText(const SessionView& view, Date date) {
  return shortDateTimeFormatter(view.locale()).string(date);
}

const StateSegmentRecord* lastSegment(const SessionView& view) {
  const std::vector<StateSegmentRecord>& segments = view.live.currentSegments.get();
  return segments.empty() ? nullptr : &segments.back();
}

}  // namespace

// ---- camera ----------------------------------------------------------------------------------

std::string cameraStatusTitle(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  switch (view.inputs.cameraPermissionState.get()) {
    case Permission::notDetermined:
      return session && session->status == SessionStatus::running ? "Requesting Access" : "Not Requested";
    case Permission::denied:
      return "Permission Denied";
    case Permission::restricted:
      return "Restricted";
    case Permission::unavailable:
      return "Unavailable";
    case Permission::authorized:
      break;
  }
  if (!session || !isLiveSession(*session)) return "Ready";
  if (!session->cameraTrackingEnabled) return "Off for session";
  const std::optional<CameraStateSnapshot> snapshot = view.cameraSessionContext();
  const std::optional<CameraHealth> health =
      snapshot ? std::optional(snapshot->health) : view.inputs.liveCameraHealth.get();
  if (!health) return "Starting";
  switch (*health) {
    case CameraHealth::unavailable:
      return "Unavailable";
    case CameraHealth::permissionDenied:
      return "Permission Denied";
    case CameraHealth::confidenceLow:
      return "Low Confidence";
    case CameraHealth::inferenceError:
      return "Inference Error";
    case CameraHealth::ok:
      break;
  }
  // Person and phone come from the segment only: the state the session recorded.
  if (snapshot && snapshot->phone) return "Phone Visible";
  if (snapshot && snapshot->person) return "Person Present";
  if (!view.inputs.lastCameraSampleAt.get()) return "Starting";
  return "Person Missing";
}

std::string cameraSignalQualityText(const SessionView& view) {
  if (!view.live.currentSession.get()) return "Standby";
  const std::optional<CameraStateSnapshot> snapshot = view.cameraSessionContext();
  if (!snapshot) return view.inputs.liveCameraHealth.get() ? "Waiting for a stable signal" : "Waiting for a frame";
  switch (snapshot->health) {
    case CameraHealth::ok:
      return view.liveCameraDiffersFromSegment() ? "Using last stable sample" : "Using latest frame";
    case CameraHealth::unavailable:
      return "Camera is unavailable";
    case CameraHealth::permissionDenied:
      return "Camera permission is denied";
    case CameraHealth::confidenceLow:
      return "Waiting for a clearer frame";
    case CameraHealth::inferenceError:
      return "Recovering from an inference error";
  }
  return "Waiting for a stable signal";
}

std::string cameraDetailText(const SessionView& view) {
  const std::optional<std::string>& presetLabel = view.inputs.cameraCapturePresetLabel.get();
  const std::optional<std::string> preset = presetLabel ? std::optional("Capture " + *presetLabel) : std::nullopt;
  const std::string& statusDetail = view.inputs.cameraStatusDetail.get();
  const std::optional<Date>& sampledAt = view.inputs.lastCameraSampleAt.get();
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();

  if (!session || !isLiveSession(*session)) {
    if (sampledAt && view.inputs.cameraPermissionState.get() == Permission::authorized)
      return "Last local camera sample: " + shortDateTimeText(view, *sampledAt) +
             ". Camera only runs during active sessions.";
    return statusDetail;
  }
  if (!session->cameraTrackingEnabled) {
    switch (view.inputs.cameraPermissionState.get()) {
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
  const std::optional<CameraStateSnapshot> snapshot = view.cameraSessionContext();
  if (!sampledAt || !snapshot) return preset ? statusDetail + " " + *preset + "." : statusDetail;
  std::vector<std::string> parts{
      snapshot->person ? "Person detected" : "Person missing",
      snapshot->phone ? "Phone visible" : "No phone visible",
      snapshot->displayAttention ? std::string(displayAttentionTitle(*snapshot->displayAttention))
                                 : "Attention unknown",
      cameraSignalQualityText(view),
  };
  if (preset) parts.push_back(*preset);
  parts.push_back("Last sample " + shortDateTimeText(view, *sampledAt));
  return joinedWithBullets(parts);
}

// ---- browser ---------------------------------------------------------------------------------

std::string browserStatusTitle(const SessionView& view) {
  if (!view.inputs.lastBrowserExtensionMessageAt.get()) return "Waiting for Browser";
  const std::optional<std::string>& name = view.inputs.liveBrowserName.get();
  return name ? *name + " Connected" : "Connected";
}

std::string browserStatusDetail(const SessionView& view) {
  const std::optional<Date>& lastMessageAt = view.inputs.lastBrowserExtensionMessageAt.get();
  if (!lastMessageAt)
    return "Add the Lanternmoss Chrome extension from the Chrome Web Store, keep Lanternmoss running, and open a "
           "normal http or https page so the app can receive active-domain updates locally. Chromium can use the same "
           "Chrome companion path.";
  std::string detail = "Latest message from " + view.inputs.liveBrowserName.get().value_or("browser") + ": " +
                       view.inputs.liveBrowserDomain.get().value_or("unknown domain") + " at " +
                       shortDateTimeText(view, *lastMessageAt) + ".";
  if (const std::optional<std::string>& title = view.inputs.liveBrowserPageTitle.get())
    detail += " Title: " + *title + ".";
  return detail + " Only counts while a browser is frontmost.";
}

std::string browserChecksDetail(const SessionView& view) {
  const std::optional<Date>& lastMessageAt = view.inputs.lastBrowserExtensionMessageAt.get();
  const auto signal = [&] {
    return view.inputs.liveBrowserDomain.get().value_or("unknown domain") + " from " +
           view.inputs.liveBrowserName.get().value_or("browser") + " at " + shortDateTimeText(view, *lastMessageAt);
  };
  switch (view.signalPhase()) {
    case SignalPhase::active:
      return browserStatusDetail(view);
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

// ---- notifications and telemetry --------------------------------------------------------------

std::string notificationStatusTitle(const SessionView& view) {
  if (!view.settings.liveNotificationsEnabled.get()) return "Disabled in App";
  switch (view.notifications.notificationPermissionState.get()) {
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

std::string notificationStatusDetail(const SessionView& view) {
  const std::optional<NotificationStatusFacts>& facts = view.notifications.notificationStatusFacts.get();
  if (!facts) return "Local notifications help explain warnings and auto-pauses.";
  if (!facts->liveNotificationsEnabled) return "State-change notifications are turned off in Lanternmoss.";
  switch (facts->permission) {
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
}

std::string telemetryStatusTitle(const SessionView& view) {
  const TelemetryPolicy& policy = view.telemetryPolicy();
  if (!(policy.postHogEnabled || policy.sentryEnabled) || !view.telemetryConfiguration().isConfigured())
    return "Not Configured";
  return view.settings.telemetryEnabled.get() ? "Enabled" : "Disabled";
}

std::string telemetryStatusDetail(const SessionView& view) {
  const TelemetryPolicy& policy = view.telemetryPolicy();
  if (!policy.postHogEnabled && !policy.sentryEnabled) return "Telemetry is disabled for this distribution build.";
  if (!view.telemetryConfiguration().isConfigured())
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
  detail +=
      view.settings.telemetryEnabled.get() ? " Telemetry is currently enabled." : " Telemetry is currently disabled.";
  const std::optional<TelemetryPreferenceSource>& source = view.settings.telemetryPreferenceSource.get();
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

std::string attentionStatusTitle(const SessionView& view) {
  if (!view.settings.attentionSignalsEnabled.get()) return "Off";
  if (const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
      session && !session->cameraTrackingEnabled)
    return view.inputs.cameraPermissionState.get() == Permission::unavailable ? "Unavailable" : "Off for session";
  switch (view.signalPhase()) {
    case SignalPhase::standby:
      return "Standby";
    case SignalPhase::paused:
      return "Paused";
    case SignalPhase::active:
      break;
  }
  return std::string(displayAttentionTitle(view.inputs.liveDisplayAttention.get().value_or(DisplayAttention::unknown)));
}

std::string attentionChecksDetail(const SessionView& view) {
  if (!view.settings.attentionSignalsEnabled.get())
    return "Attention checks are off. Lanternmoss will keep using app, browser, and phone signals instead.";
  if (const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
      session && !session->cameraTrackingEnabled) {
    if (const std::optional<std::string_view> cause = cameraBlockedCause(view.inputs.cameraPermissionState.get()))
      return std::string(*cause) +
             ", so attention checks are inactive. Lanternmoss is using app, browser, and idle signals instead.";
    return "Camera tracking is off for this session, so attention checks are inactive. Lanternmoss is using app, "
           "browser, and idle signals instead.";
  }
  const auto firstSentence = [&]() -> std::string_view {
    switch (view.signalPhase()) {
      case SignalPhase::standby:
        return "Attention checks stay on standby until you start a session.";
      case SignalPhase::paused:
        return "Attention checks are paused until the session resumes.";
      case SignalPhase::active:
        break;
    }
    if (!view.settings.attentionCalibration.get())
      return "Attention checks are active. Saving a reference later can improve accuracy, but it is not required.";
    const std::optional<DisplayAttention>& attention = view.inputs.liveDisplayAttention.get();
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

std::string attentionSignalDetail(const SessionView& view) {
  if (!view.settings.attentionSignalsEnabled.get()) return "Disabled";
  if (const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
      session && !session->cameraTrackingEnabled)
    return view.inputs.cameraPermissionState.get() == Permission::unavailable
               ? "Unavailable • No camera device detected."
               : "Off for session • Using app, browser, and idle signals.";
  switch (view.signalPhase()) {
    case SignalPhase::standby:
      return "Standby • Attention checks resume when you start a session.";
    case SignalPhase::paused:
      return "Paused • Attention checks resume when the session resumes.";
    case SignalPhase::active:
      break;
  }
  const std::optional<double>& confidence = view.inputs.liveDisplayAttentionConfidence.get();
  return std::string(view.settings.attentionCalibration.get() ? "Calibrated" : "Uncalibrated") +
         " • Pose: " + std::string(headPoseTitle(view.inputs.liveHeadPose.get())) +
         " • Confidence: " + (confidence ? percentText(*confidence) : "—") + " • " +
         view.inputs.liveAttentionEvidence.get().value_or("Waiting for a clear face sample.");
}

std::string attentionBaselineText(const SessionView& view) {
  if (!view.settings.attentionSignalsEnabled.get()) return "Attention checks are off.";
  const std::optional<AttentionCalibration>& calibration = view.settings.attentionCalibration.get();
  if (!calibration) return "No baseline set yet.";
  return "Baseline saved on " + shortDateTimeText(view, calibration->capturedAt) + ".";
}

// ---- app activity ----------------------------------------------------------------------------

std::string activityTrackingStatusTitle(const SessionView& view) {
  if (!view.inputs.accessibilityPermissionGranted.get()) return "Titles Limited";
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (session && session->status == SessionStatus::running) return "Running";
  if (session && session->status == SessionStatus::paused) return "Paused";
  return "Standby";
}

std::string activityTrackingDetail(const SessionView& view) {
  constexpr std::string_view everywhere =
      "Frontmost app changes and idle detection run locally during active sessions.";
  if (view.inputs.accessibilityPermissionGranted.get())
    return std::string(everywhere) + " Window titles are available on this computer and stay local.";
  const TrustRemedy remedy = view.windowTrustRemedy();
  // On GNOME Shell nothing of the window is seen without the extension, not even the application.
  if (remedy.isShellExtension())
    return std::string(everywhere) +
           " The frontmost app and its window titles stay unavailable until Lanternmoss's GNOME Shell extension "
           "runs. " +
           shellExtensionStepSentence(remedy);
  constexpr std::string_view untilTold =
      " Window titles stay unavailable until your desktop tells Lanternmoss which window is active.";
  // Idle detection is claimed only where the idle time is seen.
  if (!remedy.idleTimeSeen)
    return "This desktop tells Lanternmoss neither which app is in front nor how long you have been idle, so "
           "sessions record neither; sleep, screen lock and browser activity still count." +
           (remedy.stoppedTelling ? " " + std::string(kDesktopStoppedTelling) : std::string(untilTold));
  // It told the window and stopped while a session watched, with no other way left.
  if (remedy.stoppedTelling) return std::string(everywhere) + " " + std::string(kDesktopStoppedTelling);
  return std::string(everywhere) + std::string(untilTold);
}

std::string currentActivityLine(const SessionView& view) {
  // Our own window in front: the line names the application that the classification would mark.
  const std::optional<FrontmostAppEventPayload> before =
      applicationBeforeOwnWindow(view.inputs.liveFrontmostAppBundleID.get(), view.inputs.lastOtherFrontmostApp.get());
  const std::optional<std::string> bundleID =
      before ? std::optional(before->bundleID) : view.inputs.liveFrontmostAppBundleID.get();
  const std::optional<std::string> appName =
      before ? std::optional(before->appName) : view.inputs.liveFrontmostAppName.get();
  const std::optional<std::string> windowTitle =
      before ? before->windowTitle : view.inputs.liveFrontmostWindowTitle.get();
  const std::optional<std::string>& domain = view.inputs.liveBrowserDomain.get();
  if (bundleID && supportedBrowserNames().contains(*bundleID) && appName && domain) {
    const std::optional<std::string>& pageTitle = view.inputs.liveBrowserPageTitle.get();
    std::string line = *appName + " · " + *domain;
    if (pageTitle && !pageTitle->empty()) line += " · " + *pageTitle;
    return normalizedSourceLabel(line);
  }
  if (appName && windowTitle && !windowTitle->empty()) return normalizedSourceLabel(*appName + " · " + *windowTitle);
  if (appName) return normalizedSourceLabel(*appName);
  if (const StateSegmentRecord* last = lastSegment(view); last && last->payload.app)
    return normalizedSourceLabel(last->payload.app->label);
  return "Waiting for activity";
}

std::optional<std::string> currentSessionModeTitles(const SessionView& view) {
  const std::optional<FocusSessionRecord>& session = view.live.currentSession.get();
  if (!session) return std::nullopt;
  const std::vector<std::string> titles =
      sessionModeTitles(session->sessionMode, session->scoringMode, session->requiresAttentionForFocus);
  if (titles.empty()) return std::nullopt;
  return joinedWithBullets(titles);
}

}  // namespace lanternmoss
