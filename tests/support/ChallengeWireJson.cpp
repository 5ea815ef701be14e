#include "tests/support/ChallengeWireJson.hpp"

#include "model/Json.hpp"

namespace lanternmoss::test {

std::string challengeRoomJson(std::string_view token, std::string_view title, std::string_view mode,
                              std::int64_t minutes) {
  Json room = Json::object();
  room["token"] = token;
  room["mode"] = mode;
  room["title"] = title;
  room["duration_minutes"] = minutes;
  room["status"] = "open";
  room["url"] = "https://challenges.lanternmoss.invalid/c/" + std::string(token);
  return writeJson(room);
}

std::string participantJson(std::string_view id, std::optional<std::string_view> token, std::string_view name,
                            std::string_view role, const std::optional<std::string>& result) {
  Json participant = Json::object();
  participant["participant_id"] = id;
  if (token) participant["participant_token"] = *token;
  participant["display_name"] = name;
  participant["role"] = role;
  if (result) {
    participant["state"] = "completed";
    participant["result"] = parseJson(*result);
  }
  return writeJson(participant);
}

std::string roomEnvelopeJson(const std::string& room, const std::optional<std::string>& own,
                             const std::vector<std::string>& participants) {
  std::string text = R"({"challenge":)" + room;
  if (own) text += R"(,"participant":)" + *own;
  text += R"(,"participants":[)";
  for (std::size_t i = 0; i < participants.size(); ++i) text += (i ? "," : "") + participants[i];
  return text + "]}";
}

}  // namespace lanternmoss::test
