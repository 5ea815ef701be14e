#include "Watchers/camera/CaptureScheduling.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {
namespace {

constexpr double kFrameDurationTimescale = 600;
constexpr std::int64_t kMinimumFallbackPeriodMilliseconds = 250;

}  // namespace

double frameRateTarget(double sampleIntervalSeconds) {
  if (sampleIntervalSeconds >= 15) return 2;
  if (sampleIntervalSeconds >= 6) return 3;
  return 5;
}

std::optional<double> cappedFrameRate(double sampleIntervalSeconds, const std::vector<FrameRateRange>& ranges) {
  if (ranges.empty()) return std::nullopt;
  double low = ranges.front().minimum;
  double high = ranges.front().maximum;
  for (const FrameRateRange& range : ranges) {
    low = std::min(low, range.minimum);
    high = std::max(high, range.maximum);
  }
  const double rate = std::min(high, std::max(frameRateTarget(sampleIntervalSeconds), low));
  if (!(rate > 0)) return std::nullopt;
  const double ticks = std::round(kFrameDurationTimescale / rate);
  if (!(ticks > 0)) return std::nullopt;
  return kFrameDurationTimescale / ticks;
}

std::int64_t fallbackTimerPeriodMilliseconds(double sampleIntervalSeconds) {
  return std::max<std::int64_t>(kMinimumFallbackPeriodMilliseconds, std::llround(sampleIntervalSeconds * 1000));
}

std::optional<std::string> capturePresetLabel(std::optional<CaptureSessionPreset> preset) {
  if (!preset) return std::nullopt;
  switch (*preset) {
    case CaptureSessionPreset::preset1280x720:
      return "720p";
    case CaptureSessionPreset::preset1920x1080:
      return "1080p";
    case CaptureSessionPreset::high:
      return "High";
    case CaptureSessionPreset::preset640x480:
      return "480p";
    case CaptureSessionPreset::medium:
      return "Medium";
  }
  return std::nullopt;
}

}  // namespace lanternmoss
