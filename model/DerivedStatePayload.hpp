#pragma once

// What a derived state rested on: stored with every state segment as its payload JSON.
// (Kept apart from StateEngineTypes.hpp so the segment record can hold it.)

#include <optional>
#include <string>

#include "model/Json.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// An application or domain as classified.
struct ActivityClassificationSnapshot {
  std::string label{};
  // "productive", "neutral", "distracting" or "uncategorized"; any text reads back.
  std::string classification{};
  std::optional<std::string> matchValue{};

  bool operator==(const ActivityClassificationSnapshot&) const = default;
};

// The judged camera sample, without its confidences and sampling mode.
struct CameraStateSnapshot {
  bool person = false;
  bool phone = false;
  bool studyMaterialVisible = false;
  double studyMaterialConfidence = 0;
  std::optional<StudyMaterialKind> studyMaterialKind{};
  CameraHealth health = CameraHealth::ok;
  std::optional<HeadPose> headPose{};
  std::optional<DisplayAttention> displayAttention{};
  std::optional<AttentionMode> attentionMode{};
  std::optional<std::string> attentionEvidence{};

  bool operator==(const CameraStateSnapshot&) const = default;
};

struct DerivedStatePayload {
  std::optional<ActivityClassificationSnapshot> app{};
  std::optional<ActivityClassificationSnapshot> domain{};
  std::optional<CameraStateSnapshot> camera{};
  std::optional<std::string> rawState{};
  std::optional<std::string> rawReason{};
  std::optional<std::string> sourceLabel{};

  bool operator==(const DerivedStatePayload&) const = default;

  // app.label|app.matchValue|domain.label|domain.matchValue|sourceLabel, absent parts
  // empty: two payloads with equal signatures stand for the same activity.
  std::string activitySignature() const;
};

void encodeJson(JsonObjectWriter& out, const ActivityClassificationSnapshot& value);
ActivityClassificationSnapshot decodeJson(const JsonObjectReader& in, JsonTag<ActivityClassificationSnapshot>);
void encodeJson(JsonObjectWriter& out, const CameraStateSnapshot& value);
CameraStateSnapshot decodeJson(const JsonObjectReader& in, JsonTag<CameraStateSnapshot>);
void encodeJson(JsonObjectWriter& out, const DerivedStatePayload& value);
DerivedStatePayload decodeJson(const JsonObjectReader& in, JsonTag<DerivedStatePayload>);

}  // namespace lanternmoss
