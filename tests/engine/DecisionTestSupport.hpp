#pragma once

// Builders for the decision-engine suites: camera samples described by their age and
// findings, and a running session. Each sample carries "sample-<id>" as its attention
// evidence, so a payload's camera snapshot tells which sample was judged.

#include <optional>
#include <string>

#include "engine/CameraSamples.hpp"
#include "model/Records.hpp"

namespace lanternmoss::test {

struct Sample {
  std::int64_t id = 1;
  double age = 0;  // seconds before `now`
  bool person = true;
  bool phone = false;
  CameraHealth health = CameraHealth::ok;
  SamplingMode mode = SamplingMode::standard;
  std::optional<DisplayAttention> attention{};
  std::optional<double> attentionConf{};
  std::optional<AttentionMode> attentionMode{};
  bool studyMaterial = false;
  double studyConfidence = 0;
  std::optional<StudyMaterialKind> studyKind{};
};

inline std::string evidence(std::int64_t id) { return "sample-" + std::to_string(id); }

inline CameraEventRecord cameraRecord(const Sample& sample, Date now) {
  CameraEventRecord record;
  record.id = sample.id;
  record.sessionID = "S";
  record.timestamp = now - sample.age;
  record.payload = CameraEventPayload{
      .person = sample.person,
      .phone = sample.phone,
      .studyMaterialVisible = sample.studyMaterial,
      .studyMaterialConfidence = sample.studyConfidence,
      .studyMaterialKind = sample.studyKind,
      .personConf = 0.9,
      .phoneConf = sample.phone ? 0.8 : 0.1,
      .health = sample.health,
      .samplingMode = sample.mode,
      .headPose = HeadPose::forward,
      .headPoseConf = 0.7,
      .displayAttention = sample.attention,
      .displayAttentionConf = sample.attentionConf,
      .attentionMode = sample.attentionMode,
      .attentionEvidence = evidence(sample.id),
  };
  return record;
}

inline FocusSessionRecord runningSession(Date startedAt) {
  FocusSessionRecord session;
  session.id = "S";
  session.startedAt = startedAt;
  session.createdAt = startedAt;
  session.updatedAt = startedAt;
  session.status = SessionStatus::running;
  session.samplingMode = SamplingMode::standard;
  session.scoringMode = FocusScoringMode::permissive;
  session.sessionMode = FocusSessionMode::screenFocus;
  session.cameraTrackingEnabled = true;
  session.phoneDetectionEnabled = true;
  return session;
}

}  // namespace lanternmoss::test
