#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "model/CaptureQualityPresets.hpp"

namespace lanternmoss {

// What the machine's video capture devices offer, read without streaming.
class CameraDeviceProbe {
 public:
  virtual ~CameraDeviceProbe() = default;

  // Every video capture device, the system's default first; empty when there is none.
  virtual std::vector<CameraDeviceCapabilities> captureDevices() const = 0;

  // The system's default video capture device: the first one.
  std::optional<CameraDeviceCapabilities> defaultDevice() const;
  // The qualities the default device can deliver, in declared order.
  std::vector<CameraCaptureQuality> supportedQualities() const;
};

// Asks the V4L2 device nodes (video0, video1, ... in number order) for their
// capabilities, formats and frame sizes. A node that cannot be opened or queried, or
// that cannot stream video frames (a metadata or output node), is left out.
class V4l2CameraDeviceProbe final : public CameraDeviceProbe {
 public:
  // `deviceFolder` stands for "/dev" so that tests can point the probe elsewhere.
  explicit V4l2CameraDeviceProbe(std::filesystem::path deviceFolder = "/dev");

  std::vector<CameraDeviceCapabilities> captureDevices() const override;

 private:
  std::filesystem::path deviceFolder_;
};

}  // namespace lanternmoss
