#include "model/DerivedStatePayload.hpp"

#include "model/CameraJsonKeys.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {

std::string DerivedStatePayload::activitySignature() const {
  const auto text = [](const std::optional<std::string>& value) { return value ? *value : std::string(); };
  const auto label = [](const std::optional<ActivityClassificationSnapshot>& s) {
    return s ? s->label : std::string();
  };
  const auto match = [&](const std::optional<ActivityClassificationSnapshot>& s) {
    return s ? text(s->matchValue) : std::string();
  };
  // Outside text may carry broken UTF-8; the stored payload holds it repaired, so the
  // signature does too, and a fresh payload matches the one read back from its segment.
  return repairUtf8(label(app) + '|' + match(app) + '|' + label(domain) + '|' + match(domain) + '|' +
                    text(sourceLabel));
}

void encodeJson(JsonObjectWriter& out, const ActivityClassificationSnapshot& value) {
  out.set("label", value.label);
  out.set("classification", value.classification);
  out.set("matchValue", value.matchValue);
}

ActivityClassificationSnapshot decodeJson(const JsonObjectReader& in, JsonTag<ActivityClassificationSnapshot>) {
  return {
      .label = in.required<std::string>("label"),
      .classification = in.required<std::string>("classification"),
      .matchValue = in.optional<std::string>("matchValue"),
  };
}

void encodeJson(JsonObjectWriter& out, const CameraStateSnapshot& value) {
  out.set(CameraJsonKey::person, value.person);
  out.set(CameraJsonKey::phone, value.phone);
  out.set(CameraJsonKey::studyMaterialVisible, value.studyMaterialVisible);
  out.set(CameraJsonKey::studyMaterialConfidence, value.studyMaterialConfidence);
  out.set(CameraJsonKey::studyMaterialKind, value.studyMaterialKind);
  out.set(CameraJsonKey::health, value.health);
  out.set(CameraJsonKey::headPose, value.headPose);
  out.set(CameraJsonKey::displayAttention, value.displayAttention);
  out.set(CameraJsonKey::attentionMode, value.attentionMode);
  out.set(CameraJsonKey::attentionEvidence, value.attentionEvidence);
}

CameraStateSnapshot decodeJson(const JsonObjectReader& in, JsonTag<CameraStateSnapshot>) {
  return {
      .person = in.required<bool>(CameraJsonKey::person),
      .phone = in.required<bool>(CameraJsonKey::phone),
      .studyMaterialVisible = in.valueOr<bool>(CameraJsonKey::studyMaterialVisible, false),
      .studyMaterialConfidence = in.valueOr<double>(CameraJsonKey::studyMaterialConfidence, 0),
      .studyMaterialKind = in.optional<StudyMaterialKind>(CameraJsonKey::studyMaterialKind),
      .health = in.required<CameraHealth>(CameraJsonKey::health),
      .headPose = in.optional<HeadPose>(CameraJsonKey::headPose),
      .displayAttention = in.optional<DisplayAttention>(CameraJsonKey::displayAttention),
      .attentionMode = in.optional<AttentionMode>(CameraJsonKey::attentionMode),
      .attentionEvidence = in.optional<std::string>(CameraJsonKey::attentionEvidence),
  };
}

void encodeJson(JsonObjectWriter& out, const DerivedStatePayload& value) {
  out.set("app", value.app);
  out.set("domain", value.domain);
  out.set("camera", value.camera);
  out.set("rawState", value.rawState);
  out.set("rawReason", value.rawReason);
  out.set("sourceLabel", value.sourceLabel);
}

DerivedStatePayload decodeJson(const JsonObjectReader& in, JsonTag<DerivedStatePayload>) {
  return {
      .app = in.optional<ActivityClassificationSnapshot>("app"),
      .domain = in.optional<ActivityClassificationSnapshot>("domain"),
      .camera = in.optional<CameraStateSnapshot>("camera"),
      .rawState = in.optional<std::string>("rawState"),
      .rawReason = in.optional<std::string>("rawReason"),
      .sourceLabel = in.optional<std::string>("sourceLabel"),
  };
}

}  // namespace lanternmoss
