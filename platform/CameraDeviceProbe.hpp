#pragma once

#include <cstdint>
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

// ioctl on a video node, tried again when a signal interrupted it.
int videoDeviceControl(int fd, unsigned long request, void* argument);

// The V4L2 video nodes of `deviceFolder` (character devices named video0, video1, ...), in
// number order.
std::vector<std::filesystem::path> videoDeviceNodes(const std::filesystem::path& deviceFolder);

// What one video node says when it is opened and asked.
struct VideoNodeProbe {
  // None when the node could not be opened, or when it is no video capture device.
  std::optional<CameraDeviceCapabilities> device;
  // The error of a failed open (EACCES when this user may not use the node), 0 when it opened.
  int openError = 0;
};
VideoNodeProbe probeVideoNode(const std::filesystem::path& node);

// The frame rates the node offers for the pixel format and frame size; empty when it does not say.
std::vector<FrameRateRange> videoNodeFrameRates(const std::filesystem::path& node, std::uint32_t fourcc,
                                                FrameSize size);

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
