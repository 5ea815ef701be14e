#pragma once

// What the camera tells the session coordinator about one frame.

#include <optional>

#include "Watchers/camera/AttentionInference.hpp"
#include "Watchers/camera/ImageOrientation.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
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

// The stored form of a sample: its readings, and what a stored sample keeps of its attention
// reading. `attentionMode` is the mode to store, which without a reading says whether attention
// checks are off.
CameraEventPayload cameraEventPayload(const CameraInferenceSnapshot& snapshot,
                                      std::optional<AttentionMode> attentionMode);

// A stored sample's readings handed on again as a snapshot taken at `sampledAt`. It has no
// attention reading: a stored sample keeps too little of one to rebuild it.
CameraInferenceSnapshot cameraInferenceSnapshot(const CameraEventPayload& payload, Date sampledAt);

}  // namespace lanternmoss
