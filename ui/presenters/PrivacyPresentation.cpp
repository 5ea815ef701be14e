#include "ui/presenters/PrivacyPresentation.hpp"

#include "coordinator/SessionView.hpp"
#include "platform/ActiveWindowSource.hpp"
#include "platform/BundleInfo.hpp"
#include "services/DeploymentConfiguration.hpp"
#include "ui/presenters/BrowserConnectionTexts.hpp"
#include "ui/presenters/CameraCapturePresentation.hpp"
#include "ui/presenters/ShellExtensionStep.hpp"
#include "ui/presenters/SignalTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

const std::string kBlankLine = "\n\n";

std::string browserDetail(const SessionView& coordinator, SetupBrowser browser, std::string_view name) {
  // Linux has no Safari, so no extension of it to describe: its card says only that.
  if (browser == SetupBrowser::safari) return browserConnectionDetail(coordinator, browser);
  return "The extension can deliver active page metadata locally so setup can be verified. Lanternmoss records " +
         std::string(name) + " metadata only while a session runs." + kBlankLine +
         browserConnectionDetail(coordinator, browser);
}

}  // namespace

std::optional<CameraSetupPresentation> CameraSetupPresentation::of(CameraPermissionState state, bool opensSettings) {
  const std::string refusedTitle =
      opensSettings ? "Open Camera Privacy Settings" : std::string(CameraCapturePresentation::accessStepsTitle);
  switch (state) {
    case CameraPermissionState::authorized:
      return std::nullopt;
    case CameraPermissionState::notDetermined:
      return CameraSetupPresentation{
          "You can allow camera access now, or skip it and let Lanternmoss keep using app, "
          "browser, and idle signals.",
          "Request Camera Access", false};
    case CameraPermissionState::denied:
      return CameraSetupPresentation{
          "Lanternmoss can still track sessions without camera access, but phone and attention checks stay off "
          "until you give your user access to the camera (usually by joining the video group).",
          refusedTitle, true};
    case CameraPermissionState::restricted:
      return CameraSetupPresentation{
          "Camera access is restricted on this computer. Lanternmoss can keep using app, "
          "browser, and idle signals instead.",
          refusedTitle, true};
    case CameraPermissionState::unavailable:
      return CameraSetupPresentation{
          "No camera is currently available, so Lanternmoss will keep using app, browser, "
          "and idle signals instead.",
          "Check Camera Again", false};
  }
  return std::nullopt;
}

std::vector<PrivacyStatusCardPresentation> PrivacyPresentation::statusCards(const SessionView& coordinator) {
  const SessionView& c = coordinator;
  return {
      {"Computer Activity", activityTrackingStatusTitle(c), activityTrackingDetail(c), "desktopcomputer"_symbol},
      {"Camera", cameraStatusTitle(c),
       "Frames are analyzed on-device during active sessions only. No video is recorded or uploaded." + kBlankLine +
           cameraDetailText(c) + kBlankLine +
           "Phone checks only work inside the webcam frame. Keep your face, hands, and desk area visible for the "
           "best results.",
       "camera"_symbol},
      {"Attention Checks", attentionStatusTitle(c), attentionChecksDetail(c), "eyes"_symbol},
      {"Notifications", notificationStatusTitle(c), notificationStatusDetail(c), "bell"_symbol},
      {"Safari", std::string(browserConnectionStatusTitle(c.browserConnectionStatus(SetupBrowser::safari))),
       browserDetail(c, SetupBrowser::safari, "Safari"), "safari"_symbol},
      {"Chrome", std::string(browserConnectionStatusTitle(c.browserConnectionStatus(SetupBrowser::chrome))),
       browserDetail(c, SetupBrowser::chrome, "Chrome"), "globe"_symbol},
      {"Telemetry", telemetryStatusTitle(c),
       "Off-device telemetry is optional and follows the current build policy." + kBlankLine + telemetryStatusDetail(c),
       "waveform.path.ecg"_symbol},
  };
}

std::optional<std::string> PrivacyPresentation::privacyPolicyURLOf(const BundleInfo& bundle,
                                                                   const Environment& environment) {
  const std::optional<Url> url = validatedHTTPURL(configurationValue(privacyPolicyKey, bundle, environment));
  if (!url) return std::nullopt;
  return url->text;
}

PrivacyPresentation PrivacyPresentation::make(const SessionView& coordinator) {
  PrivacyPresentation presentation;
  presentation.cards = statusCards(coordinator);
  presentation.showsAccessibilitySetup = !coordinator.inputs.accessibilityPermissionGranted.get();
  if (presentation.showsAccessibilitySetup) {
    const TrustRemedy remedy = coordinator.windowTrustRemedy();
    presentation.accessibilitySetupCard = accessibilitySetup(remedy);
    presentation.accessibilitySetupButton = std::string(accessibilitySetupButtonTitle(remedy));
  }
  presentation.cameraSetup = CameraSetupPresentation::of(coordinator.inputs.cameraPermissionState.get(),
                                                         coordinator.canOpenCameraPrivacySettings());
  presentation.chromeButtonTitle = chromeExtensionSetupButtonTitle(coordinator);
  if (const BundleInfo* bundle = coordinator.bundle())
    presentation.privacyPolicyURL = privacyPolicyURLOf(*bundle, coordinator.environment());
  return presentation;
}

const PrivacyTextCard& PrivacyPresentation::trustModel() {
  static const PrivacyTextCard card{
      "Trust Model",
      "Keep the private parts obvious and inspectable.",
      {"Lanternmoss only tracks while a session is running.",
       "Camera frames are analyzed on-device and are not recorded or uploaded.",
       "Raw browser URLs, app activity, and session logs stay local unless you explicitly export them.",
       "You can export or delete local app data from Settings.",
       "Anonymous telemetry is optional, follows the current build policy, and never includes raw camera, browser, "
       "app, or session logs."}};
  return card;
}

const PrivacyTextCard& PrivacyPresentation::guarantees() {
  static const PrivacyTextCard card{
      "Privacy Guarantees",
      "The product only works if these stay true.",
      {"All focus and attention inference runs locally.", "Camera frames stay local.",
       "No raw browsing history or raw app timelines leave the device by default.",
       "Only approved telemetry events and allowlisted session metrics can go to external services."}};
  return card;
}

const PrivacyTextCard& PrivacyPresentation::policy() {
  static const PrivacyTextCard card{
      "Privacy Policy",
      "The full policy stays one click away.",
      {"Read the current Lanternmoss privacy policy, including collection, sharing, and consent details."}};
  return card;
}

const PrivacyTextCard& PrivacyPresentation::browserSetup() {
  static const PrivacyTextCard card{"Browser Setup",
                                    "Make Chrome approachable for normal users.",
                                    {"Browser support should feel like guided setup, not hidden technical debt."}};
  return card;
}

PrivacyTextCard PrivacyPresentation::accessibilitySetup(const TrustRemedy& remedy) {
  constexpr std::string_view title = "Computer Activity Setup";
  if (remedy.isShellExtension())
    return {std::string(title),
            "Window titles require Lanternmoss's GNOME Shell extension.",
            {"On GNOME, Lanternmoss sees the frontmost app and its window titles only through its own GNOME Shell "
             "extension. " +
             shellExtensionStepSentence(remedy)}};
  constexpr std::string_view checkAgain =
      "Check again once your desktop reports the active window if you want active window titles to appear in the "
      "local event stream.";
  return {std::string(title),
          "Window titles require a desktop that tells Lanternmoss which window is active.",
          {(remedy.idleTimeSeen
                ? std::string("Lanternmoss can still track idle state without it. ")
                : std::string("Lanternmoss cannot track idle state here either: this desktop reports neither the "
                              "active window nor idle time. ")) +
           std::string(checkAgain)}};
}

std::string_view PrivacyPresentation::accessibilitySetupButtonTitle(const TrustRemedy& remedy) {
  return remedy.isShellExtension() ? checkGnomeShellExtensionTitle : openAccessibilityTitle;
}

const PrivacyTextCard& PrivacyPresentation::cameraSetupCard() {
  static const PrivacyTextCard card{"Camera Setup",
                                    "Turn camera access on later without restarting your workflow.",
                                    {"Lanternmoss does not record or upload video. Camera frames are only analyzed "
                                     "locally during active sessions."}};
  return card;
}

}  // namespace lanternmoss
