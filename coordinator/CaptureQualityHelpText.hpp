#pragma once

#include <string>

#include "platform/CameraDeviceProbe.hpp"

namespace lanternmoss {

// The help line under the capture-quality setting, from what the default camera offers now;
// the probe is asked on every call.
std::string cameraCaptureQualityHelpText(const CameraDeviceProbe& probe);

}  // namespace lanternmoss
