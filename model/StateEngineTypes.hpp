#pragma once

// One evaluation of the state engine: what it is given and what it returns, plus the
// saved attention calibration. The derived-state payload lives in DerivedStatePayload.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Date.hpp"
#include "model/DerivedStatePayload.hpp"
#include "model/Json.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// The rule classification of the current application and domain. Never stored.
struct ActivityResolution {
  std::optional<RuleClassification> appClassification{};
  std::optional<std::string> appLabel{};
  std::optional<std::string> appMatchValue{};
  std::optional<RuleClassification> domainClassification{};
  std::optional<std::string> domainLabel{};
  std::optional<std::string> domainMatchValue{};
  std::optional<RuleClassification> effectiveClassification{};  // the one scoring uses
  std::optional<std::string> sourceLabel{};

  bool operator==(const ActivityResolution&) const = default;
};

struct PhonePolicySnapshot {
  PhonePolicyPhase phase = PhonePolicyPhase::clear;
  double visibleDuration = 0;  // seconds of the current or last phone-visible run
  double cleanDuration = 0;    // seconds of the current clean run
  std::optional<Date> streakStartedAt{};
  std::optional<Date> lastPhoneSeenAt{};
  std::optional<Date> penaltyUntil{};

  bool operator==(const PhonePolicySnapshot&) const = default;

  // `clear`, both durations 0, no dates.
  static const PhonePolicySnapshot& initial();
};

struct PresenceAutoPauseSnapshot {
  double missingDuration = 0;
  double confirmationDuration = 0;
  std::optional<Date> streakStartedAt{};
  std::optional<Date> lastPersonSeenAt{};

  bool operator==(const PresenceAutoPauseSnapshot&) const = default;

  // 0, 0, no dates.
  static const PresenceAutoPauseSnapshot& initial();
};

// No equality, no JSON form.
struct StateEngineInput {
  Date now = 0;
  std::optional<FocusSessionRecord> session{};
  std::optional<BucketEventRecord<CameraEventPayload>> camera{};
  std::vector<BucketEventRecord<CameraEventPayload>> cameraHistory{};
  std::optional<BucketEventRecord<FrontmostAppEventPayload>> frontmostApp{};
  std::optional<BucketEventRecord<BrowserDomainEventPayload>> browserDomain{};
  std::optional<BucketEventRecord<IdleEventPayload>> idle{};
  std::optional<Date> ignoreOnceUntil{};
  std::int64_t violationCount = 0;
  FocusScoringMode scoringMode = FocusScoringMode::permissive;
  ActivityResolution activityResolution{};
  PhonePolicySnapshot phonePolicy{};
  PresenceAutoPauseSnapshot presenceAutoPause{};
};

// No JSON form.
struct StateEngineDecision {
  SessionState state = SessionState::unknown;
  std::string reason{};
  DerivedStatePayload payload{};
  std::int64_t nextViolationCount = 0;
  bool shouldWarn = false;
  bool shouldAutoPause = false;
  std::optional<std::string> autoPauseReason{};

  bool operator==(const StateEngineDecision&) const = default;
};

// The saved head-pose baseline of the camera (settings key `attention_calibration`).
struct AttentionCalibration {
  Date capturedAt = 0;
  double baselinePitchDegrees = 0;
  double baselineYawDegrees = 0;
  double baselineRollDegrees = 0;
  std::optional<double> baselineEyeMidY{};

  bool operator==(const AttentionCalibration&) const = default;
};

// The judged sample as the payload keeps it: every kept field copied unchanged.
CameraStateSnapshot makeCameraStateSnapshot(const CameraEventPayload& sample);

void encodeJson(JsonObjectWriter& out, const PhonePolicySnapshot& value);
PhonePolicySnapshot decodeJson(const JsonObjectReader& in, JsonTag<PhonePolicySnapshot>);
void encodeJson(JsonObjectWriter& out, const AttentionCalibration& value);
AttentionCalibration decodeJson(const JsonObjectReader& in, JsonTag<AttentionCalibration>);

}  // namespace lanternmoss
