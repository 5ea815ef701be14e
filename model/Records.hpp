#pragma once

// The stored facts: sessions, state segments, raw events with their payloads, rules.
// Every record with a JSON form codes through model/Json.hpp; dates follow the coder's
// JsonCoding (the store's coder writes seconds since 2001).

#include <cstdint>
#include <optional>
#include <string>

#include "model/Date.hpp"
#include "model/DerivedStatePayload.hpp"
#include "model/Json.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

struct FocusSessionRecord {
  std::string id{};  // upper-case UUID text
  Date startedAt = 0;
  std::optional<Date> endedAt{};
  SessionStatus status = SessionStatus::running;
  SessionOrigin sessionOrigin = SessionOrigin::manual;
  std::optional<std::string> goalText{};
  std::optional<std::string> lastPauseReason{};
  SamplingMode samplingMode = SamplingMode::standard;
  Date createdAt = 0;
  Date updatedAt = 0;
  bool requiresAttentionForFocus = false;
  FocusScoringMode scoringMode = FocusScoringMode::permissive;
  FocusSessionMode sessionMode = FocusSessionMode::screenFocus;
  bool cameraTrackingEnabled = false;
  bool phoneDetectionEnabled = false;

  bool operator==(const FocusSessionRecord&) const = default;
};

struct StateSegmentRecord {
  std::int64_t id = 0;
  std::string sessionID{};
  SessionState state = SessionState::unknown;
  Date startedAt = 0;
  Date endedAt = 0;
  std::string reason{};
  DerivedStatePayload payload{};

  bool operator==(const StateSegmentRecord&) const = default;
};

// ---- raw event payloads (JSON coding, no equality) -------------------------------------

struct SessionEventPayload {
  SessionLifecycleEvent event = SessionLifecycleEvent::start;
  std::string reason{};
  SamplingMode samplingMode = SamplingMode::standard;
  // The session's settings: filled in `start` events only; absent means "not recorded".
  std::optional<std::string> goalText{};
  std::optional<bool> requiresAttentionForFocus{};
  std::optional<FocusScoringMode> scoringMode{};
  std::optional<FocusSessionMode> sessionMode{};
  std::optional<bool> cameraTrackingEnabled{};
  std::optional<bool> phoneDetectionEnabled{};
};

// The `start` event of a session: the reason and the settings the session's row holds.
SessionEventPayload sessionStartPayload(const FocusSessionRecord& session, std::string reason);

struct FrontmostAppEventPayload {
  std::string bundleID{};
  std::string appName{};
  std::int32_t processID = 0;
  std::optional<std::string> windowTitle{};
};

// An application event without an identifier says that from its time on the application in
// front was unknown (the desktop stopped telling); every reader takes it as no application,
// and no page of a browser, until the next event.
inline bool namesNoApplication(const FrontmostAppEventPayload& payload) { return payload.bundleID.empty(); }

struct BrowserDomainEventPayload {
  std::string browser{};
  std::string domain{};
  std::string urlScheme{};
  std::optional<std::string> pageTitle{};
};

struct IdleEventPayload {
  bool afk = false;
  std::int64_t idleSeconds = 0;
};

struct CameraEventPayload {
  bool person = false;
  bool phone = false;
  bool studyMaterialVisible = false;
  double studyMaterialConfidence = 0;
  std::optional<StudyMaterialKind> studyMaterialKind{};
  double personConf = 0;
  double phoneConf = 0;
  CameraHealth health = CameraHealth::ok;
  SamplingMode samplingMode = SamplingMode::standard;
  std::optional<HeadPose> headPose{};
  std::optional<double> headPoseConf{};
  std::optional<DisplayAttention> displayAttention{};
  std::optional<double> displayAttentionConf{};
  std::optional<AttentionMode> attentionMode{};
  std::optional<std::string> attentionEvidence{};
};

// The bucket each payload type is stored under.
template <class Payload>
struct PayloadBucket;
template <>
struct PayloadBucket<SessionEventPayload> {
  static constexpr BucketID value = BucketID::rawSession;
};
template <>
struct PayloadBucket<FrontmostAppEventPayload> {
  static constexpr BucketID value = BucketID::rawFrontmostApp;
};
template <>
struct PayloadBucket<BrowserDomainEventPayload> {
  static constexpr BucketID value = BucketID::rawBrowserDomain;
};
template <>
struct PayloadBucket<IdleEventPayload> {
  static constexpr BucketID value = BucketID::rawIdle;
};
template <>
struct PayloadBucket<CameraEventPayload> {
  static constexpr BucketID value = BucketID::rawCamera;
};

// One raw input event. Identified by `id`; only its payload has a JSON form.
template <class Payload>
struct BucketEventRecord {
  std::int64_t id = 0;
  BucketID bucketID = PayloadBucket<Payload>::value;
  std::optional<std::string> sessionID{};
  Date timestamp = 0;
  Payload payload{};
};

// ---- rules ------------------------------------------------------------------------------

struct RuleRecord {
  std::string id{};
  RuleKind kind = RuleKind::domain;
  RuleMatchType matchType = RuleMatchType::exact;
  std::string matchValue{};
  RuleClassification classification = RuleClassification::neutral;
  bool enabled = true;

  bool operator==(const RuleRecord&) const = default;
};

// A source the user can classify with one click. No JSON form.
struct RuleTarget {
  RuleKind kind = RuleKind::domain;
  std::string matchValue{};
  std::string displayLabel{};

  bool operator==(const RuleTarget&) const = default;
};

void encodeJson(JsonObjectWriter& out, const FocusSessionRecord& value);
FocusSessionRecord decodeJson(const JsonObjectReader& in, JsonTag<FocusSessionRecord>);
void encodeJson(JsonObjectWriter& out, const StateSegmentRecord& value);
StateSegmentRecord decodeJson(const JsonObjectReader& in, JsonTag<StateSegmentRecord>);
void encodeJson(JsonObjectWriter& out, const SessionEventPayload& value);
SessionEventPayload decodeJson(const JsonObjectReader& in, JsonTag<SessionEventPayload>);
void encodeJson(JsonObjectWriter& out, const FrontmostAppEventPayload& value);
FrontmostAppEventPayload decodeJson(const JsonObjectReader& in, JsonTag<FrontmostAppEventPayload>);
void encodeJson(JsonObjectWriter& out, const BrowserDomainEventPayload& value);
BrowserDomainEventPayload decodeJson(const JsonObjectReader& in, JsonTag<BrowserDomainEventPayload>);
void encodeJson(JsonObjectWriter& out, const IdleEventPayload& value);
IdleEventPayload decodeJson(const JsonObjectReader& in, JsonTag<IdleEventPayload>);
void encodeJson(JsonObjectWriter& out, const CameraEventPayload& value);
CameraEventPayload decodeJson(const JsonObjectReader& in, JsonTag<CameraEventPayload>);
void encodeJson(JsonObjectWriter& out, const RuleRecord& value);
RuleRecord decodeJson(const JsonObjectReader& in, JsonTag<RuleRecord>);

}  // namespace lanternmoss
