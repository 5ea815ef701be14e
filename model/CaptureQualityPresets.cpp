#include "model/CaptureQualityPresets.hpp"

namespace lanternmoss {
namespace {

bool inSteps(std::uint32_t value, std::uint32_t minimum, std::uint32_t maximum, std::uint32_t step) {
  if (value < minimum || value > maximum) return false;
  return step == 0 || (value - minimum) % step == 0;
}

}  // namespace

bool FrameSizeRange::contains(FrameSize size) const {
  return inSteps(size.width, minimum.width, maximum.width, step.width) &&
         inSteps(size.height, minimum.height, maximum.height, step.height);
}

std::vector<CaptureSessionPreset> sessionPresetCandidates(CameraCaptureQuality quality) {
  using enum CaptureSessionPreset;
  switch (quality) {
    case CameraCaptureQuality::hd720p:
      return {preset1280x720, preset1920x1080, high, preset640x480, medium};
    case CameraCaptureQuality::hd1080p:
      return {preset1920x1080, preset1280x720, high, preset640x480, medium};
  }
  return {};
}

std::optional<FrameSize> fixedFrameSize(CaptureSessionPreset preset) {
  switch (preset) {
    case CaptureSessionPreset::preset1280x720:
      return FrameSize{1280, 720};
    case CaptureSessionPreset::preset1920x1080:
      return FrameSize{1920, 1080};
    case CaptureSessionPreset::preset640x480:
      return FrameSize{640, 480};
    case CaptureSessionPreset::high:
    case CaptureSessionPreset::medium:
      return std::nullopt;
  }
  return std::nullopt;
}

bool canSetSessionPreset(const CameraDeviceCapabilities& device, CaptureSessionPreset preset) {
  const std::optional<FrameSize> wanted = fixedFrameSize(preset);
  for (const CameraPixelFormat& format : device.formats)
    for (const FrameSizeRange& range : format.frameSizes)
      if (!wanted || range.contains(*wanted)) return true;
  return false;
}

std::optional<FrameSize> presetFrameSize(const CameraDeviceCapabilities& device, CaptureSessionPreset preset) {
  if (const std::optional<FrameSize> fixed = fixedFrameSize(preset))
    return canSetSessionPreset(device, preset) ? fixed : std::nullopt;
  const auto area = [](FrameSize size) { return std::uint64_t{size.width} * size.height; };
  std::optional<FrameSize> largest;
  std::optional<FrameSize> smallest;
  for (const CameraPixelFormat& format : device.formats) {
    for (const FrameSizeRange& range : format.frameSizes) {
      if (!largest || area(range.maximum) > area(*largest)) largest = range.maximum;
      if (!smallest || area(range.minimum) < area(*smallest)) smallest = range.minimum;
    }
  }
  return preset == CaptureSessionPreset::high ? largest : smallest;
}

std::vector<CameraCaptureQuality> supportedQualities(const std::optional<CameraDeviceCapabilities>& device) {
  std::vector<CameraCaptureQuality> qualities;
  if (!device) return qualities;
  if (canSetSessionPreset(*device, CaptureSessionPreset::preset1280x720))
    qualities.push_back(CameraCaptureQuality::hd720p);
  if (canSetSessionPreset(*device, CaptureSessionPreset::preset1920x1080))
    qualities.push_back(CameraCaptureQuality::hd1080p);
  return qualities;
}

}  // namespace lanternmoss
