#pragma once

// The numbers by which the camera watcher paces capture: how fast the camera runs, how often a
// placeholder sample comes while it cannot, and what the interface calls a capture preset.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CaptureQualityPresets.hpp"

namespace lanternmoss {

// Frames per second wanted at a sampling interval: 2 from 15 s on, 3 from 6 s on, else 5; a
// little more than the one frame per interval that is inferred.
double frameRateTarget(double sampleIntervalSeconds);

// The rate the device is set to: the target moved into the span of all its ranges (the lowest
// minimum to the highest maximum), then expressed as a frame duration in six-hundredths of a
// second, as the device takes it. None when the device offers no ranges or nothing positive.
std::optional<double> cappedFrameRate(double sampleIntervalSeconds, const std::vector<FrameRateRange>& ranges);

// How often the fallback sends a placeholder sample: the interval in whole milliseconds
// (halves rounded away from zero), at least 250.
std::int64_t fallbackTimerPeriodMilliseconds(double sampleIntervalSeconds);

// The interface's name for a preset ("720p", "1080p", "High", "480p", "Medium"); none without one.
std::optional<std::string> capturePresetLabel(std::optional<CaptureSessionPreset> preset);

}  // namespace lanternmoss
