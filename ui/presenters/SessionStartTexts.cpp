#include "ui/presenters/SessionStartTexts.hpp"

#include <optional>
#include <string_view>

#include "coordinator/SessionView.hpp"
#include "model/VocabularyTexts.hpp"

namespace lanternmoss {

namespace {

using Permission = CameraPermissionState;

bool cameraUnusable(Permission permission) {
  return permission == Permission::denied || permission == Permission::restricted ||
         permission == Permission::unavailable;
}

}  // namespace

std::string sessionStartCameraLine(const SessionView& view) {
  const FocusSessionMode mode = view.interface.sessionStartMode.get();
  const Permission permission = view.inputs.cameraPermissionState.get();
  if (view.interface.sessionStartCameraTrackingEnabled.get()) {
    switch (permission) {
      case Permission::notDetermined:
        return "Camera tracking is on for this session. Lanternmoss will ask for camera access when you start.";
      case Permission::denied:
        return "Camera access is currently off, so this session will start with app, browser, and idle signals until "
               "you allow camera access.";
      case Permission::restricted:
        return "Camera access is restricted on this computer, so this session will start with app, browser, and idle "
               "signals only.";
      case Permission::unavailable:
        return "No camera is available right now, so this session will start with app, browser, and idle signals "
               "only.";
      case Permission::authorized:
        break;
    }
    switch (mode) {
      case FocusSessionMode::mixedStudy:
        return "Camera tracking is on for this session. Person detection is required, phone detection stays on when "
               "the phone enters the webcam frame, and screen attention is optional.";
      case FocusSessionMode::strictAccountability:
        return "Camera tracking is on for this session. Person detection is required, phone detection works when the "
               "phone enters the webcam frame, and screen attention is required with no extra attention grace "
               "period.";
      case FocusSessionMode::cameraLess:
        return "Camera-less sessions keep camera tracking off and rely on app, browser, and idle signals only.";
      case FocusSessionMode::screenFocus:
        break;
    }
    return "Camera tracking is on for this session. Person detection is required, phone detection stays off, and "
           "screen attention needs two consecutive misses.";
  }
  if (mode == FocusSessionMode::cameraLess)
    return "Camera-less sessions keep camera tracking off and use app, browser, and idle signals only.";
  if (const std::optional<std::string_view> cause = cameraBlockedCause(permission))
    return std::string(*cause) + ", so Lanternmoss will use app, browser, and idle signals only.";
  return "Camera tracking is off for this session. Lanternmoss will use app, browser, and idle signals only.";
}

std::string sessionStartPhoneLine(const SessionView& view) {
  const FocusSessionMode mode = view.interface.sessionStartMode.get();
  const Permission permission = view.inputs.cameraPermissionState.get();
  if (mode == FocusSessionMode::cameraLess) return "Camera-less sessions keep phone visibility off.";
  if (view.interface.sessionStartCameraTrackingEnabled.get()) {
    if (cameraUnusable(permission)) return "Phone visibility is unavailable until camera tracking is available.";
    if (view.interface.sessionStartPhoneDetectionEnabled.get())
      return "Phone visibility will be tracked for this session whenever the phone enters the webcam frame.";
    if (mode == FocusSessionMode::screenFocus) return "Phone visibility is off for Screen Focus sessions by default.";
    return "Phone visibility is off for this session.";
  }
  if (const std::optional<std::string_view> cause = cameraBlockedCause(permission))
    return std::string(*cause) + ", so phone detection is unavailable.";
  return "Turn camera tracking on first to enable phone visibility checks.";
}

std::string sessionStartAttentionLine(const SessionView& view) {
  const FocusSessionMode mode = view.interface.sessionStartMode.get();
  if (mode == FocusSessionMode::cameraLess) return "Camera-less sessions do not use on-screen attention checks.";
  if (!view.settings.attentionSignalsEnabled.get())
    return "Attention checks are off in Settings, so this session will use app, browser, and other camera signals "
           "only.";
  if (!view.interface.sessionStartCameraTrackingEnabled.get())
    return "Turn camera tracking back on if you want attention checks during this session.";
  if (view.interface.sessionStartRequiresAttentionForFocus.get()) {
    if (mode == FocusSessionMode::strictAccountability)
      return "This session requires on-screen attention, and a single negative camera check is enough to interrupt "
             "focus.";
    return "This session requires on-screen attention, and it takes two consecutive negative camera checks before "
           "focus is interrupted.";
  }
  if (mode == FocusSessionMode::mixedStudy)
    return "This session does not require on-screen attention. Mixed Study assumes you are on task unless Lanternmoss "
           "sees a clear break.";
  return "This session does not require on-screen attention.";
}

}  // namespace lanternmoss
