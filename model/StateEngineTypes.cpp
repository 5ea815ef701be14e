#include "model/StateEngineTypes.hpp"

namespace lanternmoss {

const PhonePolicySnapshot& PhonePolicySnapshot::initial() {
  static const PhonePolicySnapshot value{};
  return value;
}

const PresenceAutoPauseSnapshot& PresenceAutoPauseSnapshot::initial() {
  static const PresenceAutoPauseSnapshot value{};
  return value;
}

CameraStateSnapshot makeCameraStateSnapshot(const CameraEventPayload& sample) {
  return {
      .person = sample.person,
      .phone = sample.phone,
      .studyMaterialVisible = sample.studyMaterialVisible,
      .studyMaterialConfidence = sample.studyMaterialConfidence,
      .studyMaterialKind = sample.studyMaterialKind,
      .health = sample.health,
      .headPose = sample.headPose,
      .displayAttention = sample.displayAttention,
      .attentionMode = sample.attentionMode,
      .attentionEvidence = sample.attentionEvidence,
  };
}

void encodeJson(JsonObjectWriter& out, const PhonePolicySnapshot& value) {
  out.set("phase", value.phase);
  out.set("visibleDuration", value.visibleDuration);
  out.set("cleanDuration", value.cleanDuration);
  out.setDate("streakStartedAt", value.streakStartedAt);
  out.setDate("lastPhoneSeenAt", value.lastPhoneSeenAt);
  out.setDate("penaltyUntil", value.penaltyUntil);
}

PhonePolicySnapshot decodeJson(const JsonObjectReader& in, JsonTag<PhonePolicySnapshot>) {
  return {
      .phase = in.required<PhonePolicyPhase>("phase"),
      .visibleDuration = in.required<double>("visibleDuration"),
      .cleanDuration = in.required<double>("cleanDuration"),
      .streakStartedAt = in.optionalDate("streakStartedAt"),
      .lastPhoneSeenAt = in.optionalDate("lastPhoneSeenAt"),
      .penaltyUntil = in.optionalDate("penaltyUntil"),
  };
}

void encodeJson(JsonObjectWriter& out, const AttentionCalibration& value) {
  out.setDate("capturedAt", value.capturedAt);
  out.set("baselinePitchDegrees", value.baselinePitchDegrees);
  out.set("baselineYawDegrees", value.baselineYawDegrees);
  out.set("baselineRollDegrees", value.baselineRollDegrees);
  out.set("baselineEyeMidY", value.baselineEyeMidY);
}

AttentionCalibration decodeJson(const JsonObjectReader& in, JsonTag<AttentionCalibration>) {
  return {
      .capturedAt = in.requiredDate("capturedAt"),
      .baselinePitchDegrees = in.required<double>("baselinePitchDegrees"),
      .baselineYawDegrees = in.required<double>("baselineYawDegrees"),
      .baselineRollDegrees = in.required<double>("baselineRollDegrees"),
      .baselineEyeMidY = in.optional<double>("baselineEyeMidY"),
  };
}

}  // namespace lanternmoss
