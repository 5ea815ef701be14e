#include "Watchers/camera/AttentionInference.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lanternmoss {
namespace {

constexpr double kDefaultEyeBaseline = 0.66;

std::string evidenceText(double dYaw, double dPitch, double dRoll, std::optional<double> eyeMidY,
                         std::optional<double> offset, std::optional<double> quality, bool pupils) {
  std::string text = fmt::format("yaw={} pitch={} roll={}", std::lround(dYaw), std::lround(dPitch), std::lround(dRoll));
  if (eyeMidY) text += fmt::format(" eyeY={:.2f}", *eyeMidY);
  if (offset) text += fmt::format(" eyeX={:.2f}", *offset);
  if (quality) text += fmt::format(" quality={:.2f}", *quality);
  text += pupils ? " pupils=yes" : " pupils=no";
  return text;
}

}  // namespace

AttentionInferenceSnapshot inferHeadPose(std::optional<double> captureQuality, std::optional<double> eyeMidY,
                                         std::optional<double> eyeHorizontalOffset, double yawDegrees,
                                         double pitchDegrees, double rollDegrees, bool hasPupilLandmarks,
                                         const std::optional<AttentionCalibration>& calibration) {
  const double dYaw = yawDegrees - (calibration ? calibration->baselineYawDegrees : 0);
  const double dPitch = pitchDegrees - (calibration ? calibration->baselinePitchDegrees : 0);
  const double dRoll = rollDegrees - (calibration ? calibration->baselineRollDegrees : 0);
  const double eyeBaseline =
      calibration && calibration->baselineEyeMidY ? *calibration->baselineEyeMidY : kDefaultEyeBaseline;

  double q = 0.38;
  if (captureQuality) q = *captureQuality <= 0 ? 0 : std::min(*captureQuality, 1.0);

  double eyeTurn = 0;
  if (q >= 0.35 && hasPupilLandmarks && eyeHorizontalOffset)
    eyeTurn = std::max(0.0, (std::abs(*eyeHorizontalOffset) - 0.24) / 0.36 * 0.9);
  const double turnScore = std::max({std::abs(dYaw) / 24, std::abs(dRoll) / 28, eyeTurn});

  const double eyeY = eyeMidY.value_or(eyeBaseline);
  const double downScore = std::max({0.0, (dPitch - 10) / 18, (eyeY - (eyeBaseline + 0.045)) / 0.12});

  AttentionInferenceSnapshot result;
  if (q < 0.2) {
    result.headPose = HeadPose::unknown;
    result.displayAttention = DisplayAttention::unknown;
    result.headPoseConfidence = result.displayAttentionConfidence = std::max(0.05, q);
  } else if (turnScore >= 0.55) {
    result.headPose = HeadPose::turnedAway;
    result.displayAttention = DisplayAttention::away;
    result.headPoseConfidence = result.displayAttentionConfidence = std::min(0.42 + 0.38 * turnScore + 0.2 * q, 0.99);
  } else if (downScore >= 0.45) {
    result.headPose = HeadPose::down;
    result.displayAttention = DisplayAttention::down;
    result.headPoseConfidence = result.displayAttentionConfidence = std::min(0.4 + 0.36 * downScore + 0.24 * q, 0.99);
  } else {
    result.headPose = HeadPose::forward;
    result.displayAttention = DisplayAttention::onDisplay;
    if (hasPupilLandmarks) {
      result.headPoseConfidence = std::min(0.54 + 0.34 * q, 0.99);
      result.displayAttentionConfidence = std::min(result.headPoseConfidence + 0.06, 0.99);
    } else {
      result.headPoseConfidence = result.displayAttentionConfidence = std::min(0.48 + 0.34 * q, 0.99);
    }
  }
  result.mode = calibration ? AttentionMode::calibrated : AttentionMode::uncalibrated;
  result.evidence = evidenceText(dYaw, dPitch, dRoll, eyeMidY, eyeHorizontalOffset, captureQuality, hasPupilLandmarks);
  result.metrics = {pitchDegrees, yawDegrees,          rollDegrees,      captureQuality,
                    eyeMidY,      eyeHorizontalOffset, hasPupilLandmarks};
  return result;
}

std::optional<AttentionInferenceSnapshot> faceAttentionMetrics(const std::optional<FaceMeasurement>& face,
                                                               const AttentionSettings& settings) {
  if (!face || !settings.enabled) return std::nullopt;
  return inferHeadPose(face->captureQuality, meanEyeLandmarkY(face->landmarks), averagePupilOffset(face->landmarks),
                       face->yawDegrees, face->pitchDegrees, face->rollDegrees, pupilLandmarksPresent(face->landmarks),
                       settings.calibration);
}

}  // namespace lanternmoss
