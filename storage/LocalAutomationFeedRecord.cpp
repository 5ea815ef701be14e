#include "storage/LocalAutomationFeedRecord.hpp"

#include "model/Iso8601.hpp"

namespace lanternmoss {

namespace {

template <class Payload>
Json payloadObject(const Payload& payload) {
  JsonObjectWriter out;
  encodeJson(out, payload);
  return out.take();
}

}  // namespace

LocalAutomationFeedRecordType LocalAutomationFeedRecord::recordType() const {
  // Alternatives are declared in the order of the record types.
  return allCases<LocalAutomationFeedRecordType>().at(payload.index());
}

void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord& record) {
  // A time without a four-digit year would be written as the empty text.
  if (!isRepresentableDate(record.emittedAt))
    throw JsonError("emittedAt: Unable to encode a date outside the years 0000 to 9999 in JSON");
  out.set("schema", record.schema);
  out.set("recordType", record.recordType());
  out.set("recordId", record.recordId);
  out.set("emittedAt", formatIso8601Fractional(record.emittedAt));
  out.set("effectiveLocalDate", record.effectiveLocalDate);
  out.setJson("payload", std::visit([](const auto& payload) { return payloadObject(payload); }, record.payload));
}

void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord::SessionLifecyclePayload& p) {
  out.set("sessionID", p.sessionID);
  out.set("eventAt", p.eventAt);
  out.set("event", p.event);
  out.set("reason", p.reason);
  out.set("origin", p.origin);
  out.set("samplingMode", p.samplingMode);
  out.set("sessionMode", p.sessionMode);
  out.set("requiresAttentionForFocus", p.requiresAttentionForFocus);
  out.set("scoringMode", p.scoringMode);
  out.set("startedAt", p.startedAt);
}

void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord::StateSegmentPayload& p) {
  out.set("segmentID", p.segmentID);
  out.set("sessionID", p.sessionID);
  out.set("state", p.state);
  out.set("reason", p.reason);
  out.set("startedAt", p.startedAt);
  out.set("endedAt", p.endedAt);
  out.set("durationSeconds", p.durationSeconds);
  out.set("sourceLabel", p.sourceLabel);
  out.set("appLabel", p.appLabel);
  out.set("appClassification", p.appClassification);
  out.set("domainLabel", p.domainLabel);
  out.set("domainClassification", p.domainClassification);
  out.set("cameraHealth", p.cameraHealth);
  out.set("cameraPersonPresent", p.cameraPersonPresent);
  out.set("cameraPhoneVisible", p.cameraPhoneVisible);
  out.set("cameraStudyMaterialVisible", p.cameraStudyMaterialVisible);
  out.set("cameraStudyMaterialConfidence", p.cameraStudyMaterialConfidence);
  out.set("cameraStudyMaterialKind", p.cameraStudyMaterialKind);
  out.set("cameraHeadPose", p.cameraHeadPose);
  out.set("cameraDisplayAttention", p.cameraDisplayAttention);
  out.set("cameraAttentionMode", p.cameraAttentionMode);
  out.set("cameraAttentionEvidence", p.cameraAttentionEvidence);
}

void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord::SessionSummaryPayload& p) {
  out.set("sessionID", p.sessionID);
  out.set("startedAt", p.startedAt);
  out.set("endedAt", p.endedAt);
  out.set("status", p.status);
  out.set("origin", p.origin);
  out.set("samplingMode", p.samplingMode);
  out.set("sessionMode", p.sessionMode);
  out.set("requiresAttentionForFocus", p.requiresAttentionForFocus);
  out.set("scoringMode", p.scoringMode);
  out.set("focusedSeconds", p.focusedSeconds);
  out.set("neutralSeconds", p.neutralSeconds);
  out.set("phoneSeconds", p.phoneSeconds);
  out.set("digitalSeconds", p.digitalSeconds);
  out.set("awaySeconds", p.awaySeconds);
  out.set("unknownSeconds", p.unknownSeconds);
  out.set("setupSeconds", p.setupSeconds);
  out.set("interruptions", p.interruptions);
  out.set("focusRate", p.focusRate);
  out.set("primarySource", p.primarySource);
}

}  // namespace lanternmoss
