#pragma once

#include <vector>

#include "platform/CameraDeviceProbe.hpp"

namespace lanternmoss::test {

// The devices a test sets up.
class FakeCameraDeviceProbe final : public CameraDeviceProbe {
 public:
  explicit FakeCameraDeviceProbe(std::vector<CameraDeviceCapabilities> devices = {});

  void setDevices(std::vector<CameraDeviceCapabilities> devices);
  std::vector<CameraDeviceCapabilities> captureDevices() const override;

 private:
  std::vector<CameraDeviceCapabilities> devices_;
};

}  // namespace lanternmoss::test
