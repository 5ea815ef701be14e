#pragma once

// What the challenge client writes to and reads from the challenge service: JSON objects
// with snake_case keys. Reads are strict: a missing required key, a null or wrongly typed
// required value, a fractional integer, an unknown enumeration word (even in an optional
// field), a URL that is not absolute or a date that is not an internet date-time with
// whole seconds fails the whole read. Optional values are left out when absent, never
// written as null; dates are written in UTC with whole seconds and "Z".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.hpp"
#include "model/Json.hpp"
#include "model/RawValue.hpp"

namespace lanternmoss {

enum class ChallengeRoomMode { challenge, group };
enum class ChallengeParticipantState { joined, ready, inSession, completed, leftEarly, waiting };

template <>
struct RawValues<ChallengeRoomMode> {
  static constexpr std::string_view typeName = "ChallengeRoomMode";
  static constexpr std::array table{rawCase(ChallengeRoomMode::challenge, "challenge"),
                                    rawCase(ChallengeRoomMode::group, "group")};
};

template <>
struct RawValues<ChallengeParticipantState> {
  static constexpr std::string_view typeName = "ChallengeParticipantState";
  static constexpr std::array table{rawCase(ChallengeParticipantState::joined, "joined"),
                                    rawCase(ChallengeParticipantState::ready, "ready"),
                                    rawCase(ChallengeParticipantState::inSession, "in_session"),
                                    rawCase(ChallengeParticipantState::completed, "completed"),
                                    rawCase(ChallengeParticipantState::leftEarly, "left_early"),
                                    rawCase(ChallengeParticipantState::waiting, "waiting")};
};

// The verified summary of one session.
struct ChallengeVerifiedResult {
  std::string verificationLevel;  // this system sends "lanternmoss_app"
  bool completed = false;
  std::string title;
  std::optional<Date> startedAt;
  std::optional<Date> endedAt;
  std::int64_t durationSeconds = 0;
  std::int64_t focusSeconds = 0;
  double focusPercent = 0;  // a fraction from 0 to 1
  std::int64_t distractionSeconds = 0;
  std::int64_t interruptions = 0;
  std::string appVersion;

  bool operator==(const ChallengeVerifiedResult&) const = default;
};

struct ChallengeRoom {
  std::string token;  // names the room in every room path; a secret of the room's members
  ChallengeRoomMode mode = ChallengeRoomMode::challenge;
  std::string title;
  std::int64_t durationMinutes = 0;
  std::optional<Date> startAt;
  std::optional<Date> endAt;
  std::string status;  // the service's own word
  std::string url;     // the room's private link (absolute URL)
  std::optional<std::string> openAppURL;

  bool operator==(const ChallengeRoom&) const = default;
};

struct ChallengeParticipant {
  std::string participantID;
  // The participant's private token: on the caller's own record in create and join answers.
  std::optional<std::string> participantToken;
  std::string displayName;
  std::string role;  // "host" marks the creator
  std::optional<ChallengeParticipantState> state;
  std::optional<ChallengeVerifiedResult> result;

  bool operator==(const ChallengeParticipant&) const = default;
};

struct SharedSessionProof {
  std::string token;
  std::string title;
  std::string displayName;
  ChallengeVerifiedResult result;
  std::string url;

  bool operator==(const SharedSessionProof&) const = default;
};

// The room the user created or joined, with the user's own participant record.
struct LocalChallengeRoom {
  ChallengeRoom room;
  ChallengeParticipant participant;

  bool operator==(const LocalChallengeRoom&) const = default;
};

struct ChallengeRoomEnvelope {
  ChallengeRoom challenge;
  std::optional<ChallengeParticipant> participant;
  std::optional<std::vector<ChallengeParticipant>> participants;

  bool operator==(const ChallengeRoomEnvelope&) const = default;
};

struct SharedSessionEnvelope {
  SharedSessionProof session;

  bool operator==(const SharedSessionEnvelope&) const = default;
};

// The body of a failed response; only read.
struct ChallengeErrorEnvelope {
  std::string error;
};

// Request bodies; only written.
struct ChallengeCreateRequest {
  ChallengeRoomMode mode = ChallengeRoomMode::challenge;
  std::string title;
  std::int64_t durationMinutes = 0;
  std::optional<Date> startAt;
  std::string hostDisplayName;
};

struct ChallengeJoinRequest {
  std::string displayName;
};

struct ChallengeStatusRequest {
  std::string participantToken;
  ChallengeParticipantState state = ChallengeParticipantState::waiting;
  std::int64_t elapsedSeconds = 0;
  std::int64_t focusSecondsSoFar = 0;
};

struct ChallengeResultRequest {
  std::string participantToken;
  ChallengeVerifiedResult result;
};

// A verified result's figures, flat, under the title and name the share is given.
struct SharedSessionCreateRequest {
  std::string displayName;
  std::string title;
  bool completed = false;
  std::optional<Date> startedAt;
  std::optional<Date> endedAt;
  std::int64_t durationSeconds = 0;
  std::int64_t focusSeconds = 0;
  double focusPercent = 0;
  std::int64_t distractionSeconds = 0;
  std::int64_t interruptions = 0;
  std::string appVersion;

  static SharedSessionCreateRequest sharing(const ChallengeVerifiedResult& result, std::string displayName,
                                            std::string title);
};

void encodeJson(JsonObjectWriter& out, const ChallengeVerifiedResult& value);
ChallengeVerifiedResult decodeJson(const JsonObjectReader& in, JsonTag<ChallengeVerifiedResult>);
void encodeJson(JsonObjectWriter& out, const ChallengeRoom& value);
ChallengeRoom decodeJson(const JsonObjectReader& in, JsonTag<ChallengeRoom>);
void encodeJson(JsonObjectWriter& out, const ChallengeParticipant& value);
ChallengeParticipant decodeJson(const JsonObjectReader& in, JsonTag<ChallengeParticipant>);
void encodeJson(JsonObjectWriter& out, const SharedSessionProof& value);
SharedSessionProof decodeJson(const JsonObjectReader& in, JsonTag<SharedSessionProof>);
void encodeJson(JsonObjectWriter& out, const LocalChallengeRoom& value);
LocalChallengeRoom decodeJson(const JsonObjectReader& in, JsonTag<LocalChallengeRoom>);
void encodeJson(JsonObjectWriter& out, const ChallengeRoomEnvelope& value);
ChallengeRoomEnvelope decodeJson(const JsonObjectReader& in, JsonTag<ChallengeRoomEnvelope>);
void encodeJson(JsonObjectWriter& out, const SharedSessionEnvelope& value);
SharedSessionEnvelope decodeJson(const JsonObjectReader& in, JsonTag<SharedSessionEnvelope>);
ChallengeErrorEnvelope decodeJson(const JsonObjectReader& in, JsonTag<ChallengeErrorEnvelope>);
void encodeJson(JsonObjectWriter& out, const ChallengeCreateRequest& value);
void encodeJson(JsonObjectWriter& out, const ChallengeJoinRequest& value);
void encodeJson(JsonObjectWriter& out, const ChallengeStatusRequest& value);
void encodeJson(JsonObjectWriter& out, const ChallengeResultRequest& value);
void encodeJson(JsonObjectWriter& out, const SharedSessionCreateRequest& value);

// Compact JSON text of a value written by one of the encoders above. Throws JsonError,
// before anything could be sent, for a number that is not finite.
template <class T>
std::string challengeJsonText(const T& value) {
  JsonObjectWriter out;
  encodeJson(out, value);
  return writeJson(out.take());
}

// A value read by one of the decoders above from response bytes; JsonError when the
// bytes are not JSON or do not hold the type.
template <class T>
T readChallengeJson(std::string_view bytes) {
  const Json json = parseJson(bytes);
  return decodeJson(JsonObjectReader(json), JsonTag<T>{});
}

}  // namespace lanternmoss
