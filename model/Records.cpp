#include "model/Records.hpp"

#include "model/CameraJsonKeys.hpp"

namespace lanternmoss {

void encodeJson(JsonObjectWriter& out, const FocusSessionRecord& value) {
  out.set("id", value.id);
  out.setDate("startedAt", value.startedAt);
  out.setDate("endedAt", value.endedAt);
  out.set("status", value.status);
  out.set("sessionOrigin", value.sessionOrigin);
  out.set("goalText", value.goalText);
  out.set("lastPauseReason", value.lastPauseReason);
  out.set("samplingMode", value.samplingMode);
  out.setDate("createdAt", value.createdAt);
  out.setDate("updatedAt", value.updatedAt);
  out.set("requiresAttentionForFocus", value.requiresAttentionForFocus);
  out.set("scoringMode", value.scoringMode);
  out.set("sessionMode", value.sessionMode);
  out.set("cameraTrackingEnabled", value.cameraTrackingEnabled);
  out.set("phoneDetectionEnabled", value.phoneDetectionEnabled);
}

FocusSessionRecord decodeJson(const JsonObjectReader& in, JsonTag<FocusSessionRecord>) {
  return {
      .id = in.required<std::string>("id"),
      .startedAt = in.requiredDate("startedAt"),
      .endedAt = in.optionalDate("endedAt"),
      .status = in.required<SessionStatus>("status"),
      .sessionOrigin = in.required<SessionOrigin>("sessionOrigin"),
      .goalText = in.optional<std::string>("goalText"),
      .lastPauseReason = in.optional<std::string>("lastPauseReason"),
      .samplingMode = in.required<SamplingMode>("samplingMode"),
      .createdAt = in.requiredDate("createdAt"),
      .updatedAt = in.requiredDate("updatedAt"),
      .requiresAttentionForFocus = in.required<bool>("requiresAttentionForFocus"),
      .scoringMode = in.required<FocusScoringMode>("scoringMode"),
      .sessionMode = in.required<FocusSessionMode>("sessionMode"),
      .cameraTrackingEnabled = in.required<bool>("cameraTrackingEnabled"),
      .phoneDetectionEnabled = in.required<bool>("phoneDetectionEnabled"),
  };
}

void encodeJson(JsonObjectWriter& out, const StateSegmentRecord& value) {
  out.set("id", value.id);
  out.set("sessionID", value.sessionID);
  out.set("state", value.state);
  out.setDate("startedAt", value.startedAt);
  out.setDate("endedAt", value.endedAt);
  out.set("reason", value.reason);
  out.set("payload", value.payload);
}

StateSegmentRecord decodeJson(const JsonObjectReader& in, JsonTag<StateSegmentRecord>) {
  return {
      .id = in.required<std::int64_t>("id"),
      .sessionID = in.required<std::string>("sessionID"),
      .state = in.required<SessionState>("state"),
      .startedAt = in.requiredDate("startedAt"),
      .endedAt = in.requiredDate("endedAt"),
      .reason = in.required<std::string>("reason"),
      .payload = in.required<DerivedStatePayload>("payload"),
  };
}

SessionEventPayload sessionStartPayload(const FocusSessionRecord& session, std::string reason) {
  SessionEventPayload payload;
  payload.event = SessionLifecycleEvent::start;
  payload.reason = std::move(reason);
  payload.samplingMode = session.samplingMode;
  payload.goalText = session.goalText;
  payload.requiresAttentionForFocus = session.requiresAttentionForFocus;
  payload.scoringMode = session.scoringMode;
  payload.sessionMode = session.sessionMode;
  payload.cameraTrackingEnabled = session.cameraTrackingEnabled;
  payload.phoneDetectionEnabled = session.phoneDetectionEnabled;
  return payload;
}

void encodeJson(JsonObjectWriter& out, const SessionEventPayload& value) {
  out.set("event", value.event);
  out.set("reason", value.reason);
  out.set("samplingMode", value.samplingMode);
  out.set("goalText", value.goalText);
  out.set("requiresAttentionForFocus", value.requiresAttentionForFocus);
  out.set("scoringMode", value.scoringMode);
  out.set("sessionMode", value.sessionMode);
  out.set("cameraTrackingEnabled", value.cameraTrackingEnabled);
  out.set("phoneDetectionEnabled", value.phoneDetectionEnabled);
}

SessionEventPayload decodeJson(const JsonObjectReader& in, JsonTag<SessionEventPayload>) {
  return {
      .event = in.required<SessionLifecycleEvent>("event"),
      .reason = in.required<std::string>("reason"),
      .samplingMode = in.required<SamplingMode>("samplingMode"),
      .goalText = in.optional<std::string>("goalText"),
      .requiresAttentionForFocus = in.optional<bool>("requiresAttentionForFocus"),
      .scoringMode = in.optional<FocusScoringMode>("scoringMode"),
      .sessionMode = in.optional<FocusSessionMode>("sessionMode"),
      .cameraTrackingEnabled = in.optional<bool>("cameraTrackingEnabled"),
      .phoneDetectionEnabled = in.optional<bool>("phoneDetectionEnabled"),
  };
}

void encodeJson(JsonObjectWriter& out, const FrontmostAppEventPayload& value) {
  out.set("bundleID", value.bundleID);
  out.set("appName", value.appName);
  out.set("processID", value.processID);
  out.set("windowTitle", value.windowTitle);
}

FrontmostAppEventPayload decodeJson(const JsonObjectReader& in, JsonTag<FrontmostAppEventPayload>) {
  return {
      .bundleID = in.required<std::string>("bundleID"),
      .appName = in.required<std::string>("appName"),
      .processID = in.required<std::int32_t>("processID"),
      .windowTitle = in.optional<std::string>("windowTitle"),
  };
}

void encodeJson(JsonObjectWriter& out, const BrowserDomainEventPayload& value) {
  out.set("browser", value.browser);
  out.set("domain", value.domain);
  out.set("urlScheme", value.urlScheme);
  out.set("pageTitle", value.pageTitle);
}

BrowserDomainEventPayload decodeJson(const JsonObjectReader& in, JsonTag<BrowserDomainEventPayload>) {
  return {
      .browser = in.required<std::string>("browser"),
      .domain = in.required<std::string>("domain"),
      .urlScheme = in.required<std::string>("urlScheme"),
      .pageTitle = in.optional<std::string>("pageTitle"),
  };
}

void encodeJson(JsonObjectWriter& out, const IdleEventPayload& value) {
  out.set("afk", value.afk);
  out.set("idleSeconds", value.idleSeconds);
}

IdleEventPayload decodeJson(const JsonObjectReader& in, JsonTag<IdleEventPayload>) {
  return {
      .afk = in.required<bool>("afk"),
      .idleSeconds = in.required<std::int64_t>("idleSeconds"),
  };
}

void encodeJson(JsonObjectWriter& out, const CameraEventPayload& value) {
  out.set(CameraJsonKey::person, value.person);
  out.set(CameraJsonKey::phone, value.phone);
  out.set(CameraJsonKey::studyMaterialVisible, value.studyMaterialVisible);
  out.set(CameraJsonKey::studyMaterialConfidence, value.studyMaterialConfidence);
  out.set(CameraJsonKey::studyMaterialKind, value.studyMaterialKind);
  out.set(CameraJsonKey::personConf, value.personConf);
  out.set(CameraJsonKey::phoneConf, value.phoneConf);
  out.set(CameraJsonKey::health, value.health);
  out.set(CameraJsonKey::samplingMode, value.samplingMode);
  out.set(CameraJsonKey::headPose, value.headPose);
  out.set(CameraJsonKey::headPoseConf, value.headPoseConf);
  out.set(CameraJsonKey::displayAttention, value.displayAttention);
  out.set(CameraJsonKey::displayAttentionConf, value.displayAttentionConf);
  out.set(CameraJsonKey::attentionMode, value.attentionMode);
  out.set(CameraJsonKey::attentionEvidence, value.attentionEvidence);
}

// Keys are taken in this order (designated initializers evaluate in order), so the first
// failing key decides the error. Samples stored before study material was recorded lack
// its two keys and read as "not visible".
CameraEventPayload decodeJson(const JsonObjectReader& in, JsonTag<CameraEventPayload>) {
  return {
      .person = in.required<bool>(CameraJsonKey::person),
      .phone = in.required<bool>(CameraJsonKey::phone),
      .studyMaterialVisible = in.valueOr<bool>(CameraJsonKey::studyMaterialVisible, false),
      .studyMaterialConfidence = in.valueOr<double>(CameraJsonKey::studyMaterialConfidence, 0),
      .studyMaterialKind = in.optional<StudyMaterialKind>(CameraJsonKey::studyMaterialKind),
      .personConf = in.required<double>(CameraJsonKey::personConf),
      .phoneConf = in.required<double>(CameraJsonKey::phoneConf),
      .health = in.required<CameraHealth>(CameraJsonKey::health),
      .samplingMode = in.required<SamplingMode>(CameraJsonKey::samplingMode),
      .headPose = in.optional<HeadPose>(CameraJsonKey::headPose),
      .headPoseConf = in.optional<double>(CameraJsonKey::headPoseConf),
      .displayAttention = in.optional<DisplayAttention>(CameraJsonKey::displayAttention),
      .displayAttentionConf = in.optional<double>(CameraJsonKey::displayAttentionConf),
      .attentionMode = in.optional<AttentionMode>(CameraJsonKey::attentionMode),
      .attentionEvidence = in.optional<std::string>(CameraJsonKey::attentionEvidence),
  };
}

void encodeJson(JsonObjectWriter& out, const RuleRecord& value) {
  out.set("id", value.id);
  out.set("kind", value.kind);
  out.set("matchType", value.matchType);
  out.set("matchValue", value.matchValue);
  out.set("classification", value.classification);
  out.set("enabled", value.enabled);
}

RuleRecord decodeJson(const JsonObjectReader& in, JsonTag<RuleRecord>) {
  return {
      .id = in.required<std::string>("id"),
      .kind = in.required<RuleKind>("kind"),
      .matchType = in.required<RuleMatchType>("matchType"),
      .matchValue = in.required<std::string>("matchValue"),
      .classification = in.required<RuleClassification>("classification"),
      .enabled = in.required<bool>("enabled"),
  };
}

}  // namespace lanternmoss
