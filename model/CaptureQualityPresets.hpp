#pragma once

// What a camera capture quality means to the capture session: the presets to try, in
// order, and which qualities a camera can deliver at all. The device's offer comes from
// the platform's probe as plain data, so the decisions here stay pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Vocabularies.hpp"

namespace lanternmoss {

// The capture session's presets: two fixed resolutions, the device's high-quality and
// medium-quality settings, and 640 by 480.
enum class CaptureSessionPreset { preset1280x720, preset1920x1080, high, preset640x480, medium };

struct FrameSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const FrameSize&) const = default;
};

// Frame sizes a camera offers in one pixel format: a single size (minimum equal to
// maximum), or every size from minimum to maximum in the given steps.
struct FrameSizeRange {
  FrameSize minimum;
  FrameSize maximum;
  FrameSize step{1, 1};
  bool operator==(const FrameSizeRange&) const = default;

  bool contains(FrameSize size) const;
};

struct CameraPixelFormat {
  std::uint32_t fourcc = 0;  // the four-character code of the pixel format
  std::string description;
  std::vector<FrameSizeRange> frameSizes;
  bool operator==(const CameraPixelFormat&) const = default;
};

// The frame rates a device offers at one frame size, in frames per second: a single rate
// (minimum equal to maximum) or every rate in between.
struct FrameRateRange {
  double minimum = 0;
  double maximum = 0;
  bool operator==(const FrameRateRange&) const = default;
};

// One video capture device and everything it offers, read without streaming.
struct CameraDeviceCapabilities {
  std::string path;  // the device node, for example "/dev/video0"
  std::string name;  // the name the driver gives the camera
  std::vector<CameraPixelFormat> formats;
  bool operator==(const CameraDeviceCapabilities&) const = default;
};

// The ordered presets to try for a quality: the chosen resolution, the other fixed
// resolution, high, 640 by 480, medium. The capture walks it and keeps the first it can set.
std::vector<CaptureSessionPreset> sessionPresetCandidates(CameraCaptureQuality quality);

// The frame size of a fixed-resolution preset; none for high and medium, which depend on the device.
std::optional<FrameSize> fixedFrameSize(CaptureSessionPreset preset);

// Whether a capture session on this device can take the preset: a fixed resolution
// needs that exact size in some pixel format; high and medium need any size at all.
bool canSetSessionPreset(const CameraDeviceCapabilities& device, CaptureSessionPreset preset);

// The frame size a capture at the preset asks the device for: a fixed resolution's own size
// (none when the device lacks it), for high the largest size the device offers, for medium
// the smallest. None when the device offers no size at all.
std::optional<FrameSize> presetFrameSize(const CameraDeviceCapabilities& device, CaptureSessionPreset preset);

// The qualities the device can deliver, in declared order; empty for no device.
std::vector<CameraCaptureQuality> supportedQualities(const std::optional<CameraDeviceCapabilities>& device);

}  // namespace lanternmoss
