#include "ui/presenters/CaptureQualityHelpText.hpp"

namespace lanternmoss {

std::string cameraCaptureQualityHelpText(const CameraDeviceProbe& probe) {
  return cameraCaptureQualityHelpText(probe.supportedQualities());
}

std::string cameraCaptureQualityHelpText(const std::vector<CameraCaptureQuality>& qualities) {
  if (qualities.size() >= 2)
    return "Choose between 720p and 1080p when this computer supports both. Changes apply the next time the camera "
           "starts.";
  if (qualities.size() == 1)
    return "This computer's current default camera only exposes " + cameraCaptureQualityLabel(qualities.front()) +
           " to Lanternmoss right now.";
  return "Lanternmoss could not confirm 720p or 1080p support for the current default camera.";
}

std::string cameraCaptureQualityLabel(CameraCaptureQuality quality) {
  return quality == CameraCaptureQuality::hd720p ? "720p" : "1080p";
}

}  // namespace lanternmoss
