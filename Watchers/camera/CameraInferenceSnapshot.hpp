#pragma once

// What the camera tells the session coordinator about one frame.

#include <optional>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/ImageOrientation.hpp"
#include "model/Date.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct CameraInferenceSnapshot {
  Date sampledAt = 0;
  bool person = false;
  bool phone = false;
  double personConfidence = 0;
  double phoneConfidence = 0;
  CameraHealth health = CameraHealth::ok;
  SamplingMode samplingMode = SamplingMode::standard;
  std::optional<AttentionInferenceSnapshot> attention{};

  bool operator==(const CameraInferenceSnapshot&) const = default;
};

// A frame's snapshot and the orientation it was read under.
struct ProcessedCameraInferenceFrame {
  CameraInferenceSnapshot snapshot{};
  ImageOrientation captureOrientation = ImageOrientation::up;

  bool operator==(const ProcessedCameraInferenceFrame&) const = default;
};

// The sampling mode a camera interval stands for: 15 s and more battery saver, 6 s and more
// balanced, anything shorter standard.
SamplingMode samplingModeForInterval(double sampleIntervalSeconds);

}  // namespace lanternmoss
