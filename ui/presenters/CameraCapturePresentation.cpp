#include "ui/presenters/CameraCapturePresentation.hpp"

#include <algorithm>

#include "coordinator/SessionView.hpp"
#include "ui/presenters/CaptureQualityHelpText.hpp"
#include "ui/presenters/SignalTexts.hpp"

namespace lanternmoss {

namespace {

std::string primaryButtonTitleFor(CameraPermissionState state, bool opensSettings) {
  switch (state) {
    case CameraPermissionState::notDetermined:
      return "Request Camera Access";
    case CameraPermissionState::denied:
    case CameraPermissionState::restricted:
      return opensSettings ? "Open Camera Privacy Settings" : std::string(CameraCapturePresentation::accessStepsTitle);
    case CameraPermissionState::unavailable:
      return "Check Camera Again";
    case CameraPermissionState::authorized:
      break;
  }
  return {};
}

std::string accessExplanationFor(CameraPermissionState state) {
  switch (state) {
    case CameraPermissionState::notDetermined:
      return "You can allow camera access now, or skip it and let Lanternmoss keep using app, browser, and idle "
             "signals.";
    case CameraPermissionState::denied:
      return "Lanternmoss can still track sessions without camera access, but phone and attention checks stay off "
             "until you give your user access to the camera (usually by joining the video group).";
    case CameraPermissionState::restricted:
      return "Camera access is restricted on this computer. Lanternmoss can keep using app, browser, and idle "
             "signals instead.";
    case CameraPermissionState::unavailable:
      return "No camera is currently available, so Lanternmoss will keep using app, browser, and idle signals "
             "instead.";
    case CameraPermissionState::authorized:
      break;
  }
  return {};
}

}  // namespace

CameraCapturePresentation CameraCapturePresentation::make(const SessionView& coordinator,
                                                          const std::vector<CameraCaptureQuality>& supported) {
  CameraCapturePresentation presentation;
  const CameraPermissionState permission = coordinator.inputs.cameraPermissionState.get();
  presentation.accessValue = cameraStatusTitle(coordinator);
  presentation.showsAccessBlock = permission != CameraPermissionState::authorized;
  presentation.primaryButtonTitle = primaryButtonTitleFor(permission, coordinator.canOpenCameraPrivacySettings());
  presentation.showsRecheckButton =
      permission == CameraPermissionState::denied || permission == CameraPermissionState::restricted;
  presentation.accessExplanation = accessExplanationFor(permission);

  presentation.quality = coordinator.settings.cameraCaptureQuality.get();
  if (supported.size() >= 2) {
    for (const CameraCaptureQuality quality : supported)
      presentation.qualityChoices.push_back({quality, cameraCaptureQualityLabel(quality)});
  } else {
    presentation.qualityValue =
        supported.empty() ? std::string(noQuality) : cameraCaptureQualityLabel(supported.front());
  }
  const bool chosenIsOffered = std::find(supported.begin(), supported.end(), presentation.quality) != supported.end();
  if (!chosenIsOffered)
    presentation.qualityText = cameraCaptureQualityHelpText(supported);
  else if (presentation.quality == CameraCaptureQuality::hd1080p)
    presentation.qualityText = "Higher detail for small objects with more capture cost.";
  else
    presentation.qualityText = "Lower capture cost with slightly less small-object detail.";
  presentation.showsChangesApply = presentation.showsQualityPicker();
  return presentation;
}

}  // namespace lanternmoss
