#pragma once

#include <string>
#include <vector>

#include "model/Vocabularies.hpp"
#include "platform/CameraDeviceProbe.hpp"

namespace lanternmoss {

// The help line under the capture-quality setting, from what the default camera offers now;
// the probe is asked on every call.
std::string cameraCaptureQualityHelpText(const CameraDeviceProbe& probe);
// The same line from qualities already probed, in declared order.
std::string cameraCaptureQualityHelpText(const std::vector<CameraCaptureQuality>& qualities);

// "720p" or "1080p".
std::string cameraCaptureQualityLabel(CameraCaptureQuality quality);

}  // namespace lanternmoss
