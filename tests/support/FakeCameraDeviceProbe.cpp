#include "tests/support/FakeCameraDeviceProbe.hpp"

namespace lanternmoss::test {

FakeCameraDeviceProbe::FakeCameraDeviceProbe(std::vector<CameraDeviceCapabilities> devices)
    : devices_(std::move(devices)) {}

void FakeCameraDeviceProbe::setDevices(std::vector<CameraDeviceCapabilities> devices) { devices_ = std::move(devices); }

std::vector<CameraDeviceCapabilities> FakeCameraDeviceProbe::captureDevices() const { return devices_; }

}  // namespace lanternmoss::test
