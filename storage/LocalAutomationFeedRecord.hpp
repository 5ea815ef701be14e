#pragma once

// One record of the local automation feed: a session lifecycle event, a state segment or a
// session summary. Every time and enumeration inside a payload is carried as text, so a
// reader of the feed needs no date or enumeration decoding.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "model/Date.hpp"
#include "model/Json.hpp"
#include "model/RawValue.hpp"

namespace lanternmoss {

enum class LocalAutomationFeedRecordType { sessionLifecycle, stateSegmentUpsert, sessionSummary };

template <>
struct RawValues<LocalAutomationFeedRecordType> {
  static constexpr std::string_view typeName = "LocalAutomationFeedRecordType";
  static constexpr std::array table{
      std::pair{LocalAutomationFeedRecordType::sessionLifecycle, std::string_view{"session_lifecycle"}},
      std::pair{LocalAutomationFeedRecordType::stateSegmentUpsert, std::string_view{"state_segment_upsert"}},
      std::pair{LocalAutomationFeedRecordType::sessionSummary, std::string_view{"session_summary"}},
  };
};

struct LocalAutomationFeedRecord {
  // Written with `session_lifecycle`; all ten keys always.
  struct SessionLifecyclePayload {
    std::string sessionID;
    std::string eventAt;
    std::string event;
    std::string reason;
    std::string origin;
    std::string samplingMode;
    std::string sessionMode;
    bool requiresAttentionForFocus = false;
    std::string scoringMode;
    std::string startedAt;

    bool operator==(const SessionLifecyclePayload&) const = default;
  };

  // Written with `state_segment_upsert`; the first seven keys always, the rest when present.
  struct StateSegmentPayload {
    std::int64_t segmentID = 0;
    std::string sessionID;
    std::string state;
    std::string reason;
    std::string startedAt;
    std::string endedAt;
    double durationSeconds = 0;
    std::optional<std::string> sourceLabel{};
    std::optional<std::string> appLabel{};
    std::optional<std::string> appClassification{};
    std::optional<std::string> domainLabel{};
    std::optional<std::string> domainClassification{};
    std::optional<std::string> cameraHealth{};
    std::optional<bool> cameraPersonPresent{};
    std::optional<bool> cameraPhoneVisible{};
    std::optional<bool> cameraStudyMaterialVisible{};
    std::optional<double> cameraStudyMaterialConfidence{};
    std::optional<std::string> cameraStudyMaterialKind{};
    std::optional<std::string> cameraHeadPose{};
    std::optional<std::string> cameraDisplayAttention{};
    std::optional<std::string> cameraAttentionMode{};
    std::optional<std::string> cameraAttentionEvidence{};

    bool operator==(const StateSegmentPayload&) const = default;
  };

  // Written with `session_summary`; eighteen keys always, `primarySource` when present.
  struct SessionSummaryPayload {
    std::string sessionID;
    std::string startedAt;
    std::string endedAt;
    std::string status;
    std::string origin;
    std::string samplingMode;
    std::string sessionMode;
    bool requiresAttentionForFocus = false;
    std::string scoringMode;
    double focusedSeconds = 0;
    double neutralSeconds = 0;
    double phoneSeconds = 0;
    double digitalSeconds = 0;
    double awaySeconds = 0;
    double unknownSeconds = 0;
    double setupSeconds = 0;
    std::int64_t interruptions = 0;
    double focusRate = 0;
    std::optional<std::string> primarySource{};

    bool operator==(const SessionSummaryPayload&) const = default;
  };

  // The payload's alternative decides `recordType`, so the two can never disagree.
  using Payload = std::variant<SessionLifecyclePayload, StateSegmentPayload, SessionSummaryPayload>;

  std::string schema;
  std::string recordId;
  Date emittedAt = 0;
  std::string effectiveLocalDate;
  Payload payload;

  LocalAutomationFeedRecordType recordType() const;
};

// `emittedAt` is written as ISO 8601 in UTC with milliseconds and a Z; `payload` as the
// payload's own object, told apart only by `recordType`.
void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord& record);
void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord::SessionLifecyclePayload& payload);
void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord::StateSegmentPayload& payload);
void encodeJson(JsonObjectWriter& out, const LocalAutomationFeedRecord::SessionSummaryPayload& payload);

}  // namespace lanternmoss
