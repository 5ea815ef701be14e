#include "Watchers/camera/CameraInferenceSnapshot.hpp"

namespace lanternmoss {

CameraEventPayload cameraEventPayload(const CameraInferenceSnapshot& snapshot,
                                      std::optional<AttentionMode> attentionMode) {
  CameraEventPayload payload;
  payload.person = snapshot.person;
  payload.phone = snapshot.phone;
  payload.personConf = snapshot.personConfidence;
  payload.phoneConf = snapshot.phoneConfidence;
  payload.health = snapshot.health;
  payload.samplingMode = snapshot.samplingMode;
  if (const std::optional<AttentionInferenceSnapshot>& attention = snapshot.attention) {
    payload.headPose = attention->headPose;
    payload.headPoseConf = attention->headPoseConfidence;
    payload.displayAttention = attention->displayAttention;
    payload.displayAttentionConf = attention->displayAttentionConfidence;
    payload.attentionEvidence = attention->evidence;
  }
  payload.attentionMode = attentionMode;
  return payload;
}

CameraInferenceSnapshot cameraInferenceSnapshot(const CameraEventPayload& payload, Date sampledAt) {
  CameraInferenceSnapshot snapshot;
  snapshot.sampledAt = sampledAt;
  snapshot.person = payload.person;
  snapshot.phone = payload.phone;
  snapshot.personConfidence = payload.personConf;
  snapshot.phoneConfidence = payload.phoneConf;
  snapshot.health = payload.health;
  snapshot.samplingMode = payload.samplingMode;
  return snapshot;
}

}  // namespace lanternmoss
