#include "services/ChallengeWireTypes.hpp"

#include "model/FormattingUnicode.hpp"
#include "model/TextLimits.hpp"
#include "platform/Url.hpp"
#include "services/InternetDate.hpp"

namespace lanternmoss {
namespace {

// A title or name the service sends for the screens to show: a longer one is cut on arrival.
std::string readShownText(const JsonObjectReader& in, std::string_view key) {
  std::string text = in.required<std::string>(key);
  if (text.size() <= TextLimit::title) return text;  // no more characters than bytes
  return prefixOfCharacters(text, TextLimit::title);
}

std::string checkedURL(std::string text, std::string_view key) {
  if (!parseUrl(text)) throw JsonError(std::string(key) + ": Invalid URL string.");
  return text;
}

std::string readURL(const JsonObjectReader& in, std::string_view key) {
  return checkedURL(in.required<std::string>(key), key);
}

std::optional<std::string> readOptionalURL(const JsonObjectReader& in, std::string_view key) {
  auto text = in.optional<std::string>(key);
  if (!text) return std::nullopt;
  return checkedURL(std::move(*text), key);
}

// A session's figures, which a result carries and a share request carries flat.
template <class Figures>
void writeSessionFigures(JsonObjectWriter& out, const Figures& value) {
  out.set("completed", value.completed);
  writeInternetDate(out, "started_at", value.startedAt);
  writeInternetDate(out, "ended_at", value.endedAt);
  out.set("duration_seconds", value.durationSeconds);
  out.set("focus_seconds", value.focusSeconds);
  out.set("focus_percent", value.focusPercent);
  out.set("distraction_seconds", value.distractionSeconds);
  out.set("interruptions", value.interruptions);
  out.set("app_version", value.appVersion);
}

}  // namespace

void encodeJson(JsonObjectWriter& out, const ChallengeVerifiedResult& value) {
  out.set("verification_level", value.verificationLevel);
  out.set("title", value.title);
  writeSessionFigures(out, value);
}

ChallengeVerifiedResult decodeJson(const JsonObjectReader& in, JsonTag<ChallengeVerifiedResult>) {
  return {.verificationLevel = in.required<std::string>("verification_level"),
          .completed = in.required<bool>("completed"),
          .title = readShownText(in, "title"),
          .startedAt = readOptionalInternetDate(in, "started_at"),
          .endedAt = readOptionalInternetDate(in, "ended_at"),
          .durationSeconds = in.required<std::int64_t>("duration_seconds"),
          .focusSeconds = in.required<std::int64_t>("focus_seconds"),
          .focusPercent = in.required<double>("focus_percent"),
          .distractionSeconds = in.required<std::int64_t>("distraction_seconds"),
          .interruptions = in.required<std::int64_t>("interruptions"),
          .appVersion = in.required<std::string>("app_version")};
}

void encodeJson(JsonObjectWriter& out, const ChallengeRoom& value) {
  out.set("token", value.token);
  out.set("mode", value.mode);
  out.set("title", value.title);
  out.set("duration_minutes", value.durationMinutes);
  writeInternetDate(out, "start_at", value.startAt);
  writeInternetDate(out, "end_at", value.endAt);
  out.set("status", value.status);
  out.set("url", value.url);
  out.set("open_app_url", value.openAppURL);
}

ChallengeRoom decodeJson(const JsonObjectReader& in, JsonTag<ChallengeRoom>) {
  return {.token = in.required<std::string>("token"),
          .mode = in.required<ChallengeRoomMode>("mode"),
          .title = readShownText(in, "title"),
          .durationMinutes = in.required<std::int64_t>("duration_minutes"),
          .startAt = readOptionalInternetDate(in, "start_at"),
          .endAt = readOptionalInternetDate(in, "end_at"),
          .status = in.required<std::string>("status"),
          .url = readURL(in, "url"),
          .openAppURL = readOptionalURL(in, "open_app_url")};
}

void encodeJson(JsonObjectWriter& out, const ChallengeParticipant& value) {
  out.set("participant_id", value.participantID);
  out.set("participant_token", value.participantToken);
  out.set("display_name", value.displayName);
  out.set("role", value.role);
  out.set("state", value.state);
  out.set("result", value.result);
}

ChallengeParticipant decodeJson(const JsonObjectReader& in, JsonTag<ChallengeParticipant>) {
  return {.participantID = in.required<std::string>("participant_id"),
          .participantToken = in.optional<std::string>("participant_token"),
          .displayName = readShownText(in, "display_name"),
          .role = in.required<std::string>("role"),
          .state = in.optional<ChallengeParticipantState>("state"),
          .result = in.optional<ChallengeVerifiedResult>("result")};
}

void encodeJson(JsonObjectWriter& out, const SharedSessionProof& value) {
  out.set("token", value.token);
  out.set("title", value.title);
  out.set("display_name", value.displayName);
  out.set("result", value.result);
  out.set("url", value.url);
}

SharedSessionProof decodeJson(const JsonObjectReader& in, JsonTag<SharedSessionProof>) {
  return {.token = in.required<std::string>("token"),
          .title = readShownText(in, "title"),
          .displayName = readShownText(in, "display_name"),
          .result = in.required<ChallengeVerifiedResult>("result"),
          .url = readURL(in, "url")};
}

void encodeJson(JsonObjectWriter& out, const LocalChallengeRoom& value) {
  out.set("room", value.room);
  out.set("participant", value.participant);
}

LocalChallengeRoom decodeJson(const JsonObjectReader& in, JsonTag<LocalChallengeRoom>) {
  return {.room = in.required<ChallengeRoom>("room"), .participant = in.required<ChallengeParticipant>("participant")};
}

void encodeJson(JsonObjectWriter& out, const ChallengeRoomEnvelope& value) {
  out.set("challenge", value.challenge);
  out.set("participant", value.participant);
  out.set("participants", value.participants);
}

ChallengeRoomEnvelope decodeJson(const JsonObjectReader& in, JsonTag<ChallengeRoomEnvelope>) {
  return {.challenge = in.required<ChallengeRoom>("challenge"),
          .participant = in.optional<ChallengeParticipant>("participant"),
          .participants = in.optional<std::vector<ChallengeParticipant>>("participants")};
}

void encodeJson(JsonObjectWriter& out, const SharedSessionEnvelope& value) { out.set("session", value.session); }

SharedSessionEnvelope decodeJson(const JsonObjectReader& in, JsonTag<SharedSessionEnvelope>) {
  return {.session = in.required<SharedSessionProof>("session")};
}

ChallengeErrorEnvelope decodeJson(const JsonObjectReader& in, JsonTag<ChallengeErrorEnvelope>) {
  return {.error = in.required<std::string>("error")};
}

void encodeJson(JsonObjectWriter& out, const ChallengeCreateRequest& value) {
  out.set("mode", value.mode);
  out.set("title", value.title);
  out.set("duration_minutes", value.durationMinutes);
  writeInternetDate(out, "start_at", value.startAt);
  out.set("host_display_name", value.hostDisplayName);
}

void encodeJson(JsonObjectWriter& out, const ChallengeJoinRequest& value) {
  out.set("display_name", value.displayName);
}

void encodeJson(JsonObjectWriter& out, const ChallengeStatusRequest& value) {
  out.set("participant_token", value.participantToken);
  out.set("state", value.state);
  out.set("elapsed_seconds", value.elapsedSeconds);
  out.set("focus_seconds_so_far", value.focusSecondsSoFar);
}

void encodeJson(JsonObjectWriter& out, const ChallengeResultRequest& value) {
  out.set("participant_token", value.participantToken);
  out.set("result", value.result);
}

void encodeJson(JsonObjectWriter& out, const SharedSessionCreateRequest& value) {
  out.set("display_name", value.displayName);
  out.set("title", value.title);
  writeSessionFigures(out, value);
}

SharedSessionCreateRequest SharedSessionCreateRequest::sharing(const ChallengeVerifiedResult& result,
                                                               std::string displayName, std::string title) {
  return {.displayName = std::move(displayName),
          .title = std::move(title),
          .completed = result.completed,
          .startedAt = result.startedAt,
          .endedAt = result.endedAt,
          .durationSeconds = result.durationSeconds,
          .focusSeconds = result.focusSeconds,
          .focusPercent = result.focusPercent,
          .distractionSeconds = result.distractionSeconds,
          .interruptions = result.interruptions,
          .appVersion = result.appVersion};
}

}  // namespace lanternmoss
