#pragma once

// Head pose and display attention of one face: its measurements, classified against the
// user's calibration into a pose, an attention value, their confidences and an evidence text.

#include <optional>
#include <string>

#include "Watchers/camera/FaceLandmarks.hpp"
#include "model/StateEngineTypes.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// What was measured of one face; the angles as measured, not relative to the calibration.
struct AttentionMetrics {
  double pitchDegrees = 0;
  double yawDegrees = 0;
  double rollDegrees = 0;
  std::optional<double> captureQuality{};
  std::optional<double> eyeMidY{};
  std::optional<double> eyeHorizontalOffset{};
  bool hasPupilLandmarks = false;

  bool operator==(const AttentionMetrics&) const = default;
};

struct AttentionInferenceSnapshot {
  HeadPose headPose = HeadPose::unknown;
  double headPoseConfidence = 0;
  DisplayAttention displayAttention = DisplayAttention::unknown;
  double displayAttentionConfidence = 0;
  AttentionMode mode = AttentionMode::uncalibrated;
  std::string evidence{};
  AttentionMetrics metrics{};

  bool operator==(const AttentionInferenceSnapshot&) const = default;
};

// The attention inputs of the frame inference.
struct AttentionSettings {
  bool enabled = true;
  std::optional<AttentionCalibration> calibration{};

  bool operator==(const AttentionSettings&) const = default;
};

// The measurements the vision backend takes of the face that attention examines. Pitch is
// positive when the head turns down; all three angles in degrees.
struct FaceMeasurement {
  double yawDegrees = 0;
  double pitchDegrees = 0;
  double rollDegrees = 0;
  std::optional<double> captureQuality{};
  std::optional<FaceLandmarkRegions> landmarks{};

  bool operator==(const FaceMeasurement&) const = default;
};

// Classifies one face's measurements; `calibration` makes the angles and the eye height relative.
AttentionInferenceSnapshot inferHeadPose(std::optional<double> captureQuality, std::optional<double> eyeMidY,
                                         std::optional<double> eyeHorizontalOffset, double yawDegrees,
                                         double pitchDegrees, double rollDegrees, bool hasPupilLandmarks,
                                         const std::optional<AttentionCalibration>& calibration);

// The attention of the examined face; none without a face or with attention signals off.
std::optional<AttentionInferenceSnapshot> faceAttentionMetrics(const std::optional<FaceMeasurement>& face,
                                                               const AttentionSettings& settings);

}  // namespace lanternmoss
