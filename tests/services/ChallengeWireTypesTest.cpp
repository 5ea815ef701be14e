#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/Iso8601.hpp"
#include "model/TextLimits.hpp"
#include "services/ChallengeWireTypes.hpp"
#include "tests/services/ServiceTestInputs.hpp"

namespace lanternmoss {
namespace {

using test::kSessionStart;
using test::sampleVerifiedResult;

constexpr std::string_view kRoomJson =
    R"({"token":"room 1","mode":"group","title":"Sprint","duration_minutes":25,"start_at":"2025-03-01T12:00:00Z",)"
    R"("status":"open","url":"https://challenges.example.invalid/r/room%201","open_app_url":null,"extra":[1,2]})";

constexpr std::string_view kParticipantJson =
    R"({"participant_id":"p1","participant_token":"secret","display_name":"Ada","role":"host","state":"in_session"})";

std::string envelope(std::string_view room, std::string_view participant) {
  return R"({"challenge":)" + std::string(room) + R"(,"participant":)" + std::string(participant) +
         R"(,"participants":[)" + std::string(participant) + "]}";
}

TEST(ChallengeRequests, AreWrittenWithSnakeCaseKeysAndNoNulls) {
  struct Case {
    const char* name;
    std::string written;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"create without a start",
       challengeJsonText(ChallengeCreateRequest{ChallengeRoomMode::challenge, "Duel", 25, std::nullopt, "Ada"}),
       R"({"mode":"challenge","title":"Duel","duration_minutes":25,"host_display_name":"Ada"})"},
      {"create with a start in whole seconds",
       challengeJsonText(ChallengeCreateRequest{ChallengeRoomMode::group, "Sprint", 50, kSessionStart + 0.75, "Ada"}),
       R"({"mode":"group","title":"Sprint","duration_minutes":50,"start_at":"2025-03-01T12:00:00Z",)"
       R"("host_display_name":"Ada"})"},
      {"join", challengeJsonText(ChallengeJoinRequest{"Grace"}), R"({"display_name":"Grace"})"},
      {"status", challengeJsonText(ChallengeStatusRequest{"tok", ChallengeParticipantState::inSession, 300, 240}),
       R"({"participant_token":"tok","state":"in_session","elapsed_seconds":300,"focus_seconds_so_far":240})"},
      {"result keeps its verification level", challengeJsonText(ChallengeResultRequest{"tok", sampleVerifiedResult()}),
       R"({"participant_token":"tok","result":{"verification_level":"lanternmoss_app","title":"Deep work",)"
       R"("completed":true,"started_at":"2025-03-01T12:00:00Z","ended_at":"2025-03-01T12:25:00Z",)"
       R"("duration_seconds":1500,"focus_seconds":1200,"focus_percent":0.8,"distraction_seconds":60,)"
       R"("interruptions":2,"app_version":"1.4.0"}})"},
      {"a share is flat, without verification level, under the share's title",
       challengeJsonText(SharedSessionCreateRequest::sharing(sampleVerifiedResult(), "Ada", "My best hour")),
       R"({"display_name":"Ada","title":"My best hour","completed":true,"started_at":"2025-03-01T12:00:00Z",)"
       R"("ended_at":"2025-03-01T12:25:00Z","duration_seconds":1500,"focus_seconds":1200,"focus_percent":0.8,)"
       R"("distraction_seconds":60,"interruptions":2,"app_version":"1.4.0"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.name;

  ChallengeVerifiedResult noDates = sampleVerifiedResult();
  noDates.startedAt.reset();
  noDates.endedAt.reset();
  const std::string shared = challengeJsonText(SharedSessionCreateRequest::sharing(noDates, "Ada", "t"));
  EXPECT_EQ(shared.find("started_at"), std::string::npos);
  EXPECT_EQ(shared.find("null"), std::string::npos);
}

TEST(ChallengeRequests, ANumberThatIsNotFiniteIsRefusedBeforeAnythingIsWritten) {
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    ChallengeVerifiedResult result = sampleVerifiedResult();
    result.focusPercent = bad;
    EXPECT_THROW(challengeJsonText(ChallengeResultRequest{"tok", result}), JsonError);
    EXPECT_THROW(challengeJsonText(SharedSessionCreateRequest::sharing(result, "Ada", "t")), JsonError);
  }
}

TEST(ChallengeResponses, ARoomEnvelopeReadsAndWritesBackTheSame) {
  const auto read = readChallengeJson<ChallengeRoomEnvelope>(envelope(kRoomJson, kParticipantJson));
  const ChallengeRoom room{.token = "room 1",
                           .mode = ChallengeRoomMode::group,
                           .title = "Sprint",
                           .durationMinutes = 25,
                           .startAt = kSessionStart,
                           .endAt = std::nullopt,
                           .status = "open",
                           .url = "https://challenges.example.invalid/r/room%201",
                           .openAppURL = std::nullopt};
  const ChallengeParticipant participant{.participantID = "p1",
                                         .participantToken = "secret",
                                         .displayName = "Ada",
                                         .role = "host",
                                         .state = ChallengeParticipantState::inSession,
                                         .result = std::nullopt};
  EXPECT_EQ(read, (ChallengeRoomEnvelope{room, participant, std::vector<ChallengeParticipant>{participant}}));
  EXPECT_EQ(readChallengeJson<ChallengeRoomEnvelope>(challengeJsonText(read)), read);

  const LocalChallengeRoom local{room, participant};
  EXPECT_EQ(readChallengeJson<LocalChallengeRoom>(challengeJsonText(local)), local);
  const SharedSessionEnvelope proof{
      {"proof1", "Deep work", "Ada", sampleVerifiedResult(), "https://p.example.invalid/s/1"}};
  EXPECT_EQ(readChallengeJson<SharedSessionEnvelope>(challengeJsonText(proof)), proof);
}

TEST(ChallengeResponses, OptionalFieldsMayBeMissingOrNull) {
  const auto envelopeRead = readChallengeJson<ChallengeRoomEnvelope>(
      R"({"challenge":{"token":"t","mode":"challenge","title":"x","duration_minutes":1,"status":"s",)"
      R"("url":"https://h.example.invalid/","start_at":null,"end_at":"2025-03-01T13:00:00+01:00"},"participant":null})");
  EXPECT_EQ(envelopeRead.challenge.startAt, std::nullopt);
  EXPECT_EQ(envelopeRead.challenge.endAt, kSessionStart);
  EXPECT_EQ(envelopeRead.challenge.openAppURL, std::nullopt);
  EXPECT_EQ(envelopeRead.participant, std::nullopt);
  EXPECT_EQ(envelopeRead.participants, std::nullopt);

  const auto participant = readChallengeJson<ChallengeParticipant>(
      R"({"participant_id":"p","display_name":"G","role":"guest","state":null,"result":null})");
  EXPECT_EQ(participant.state, std::nullopt);
  EXPECT_EQ(participant.participantToken, std::nullopt);
  EXPECT_EQ(participant.result, std::nullopt);
}

// What the service sends for the screens to show is cut on arrival to the limit of a title.
TEST(ChallengeResponses, TitlesAndNamesFromTheServiceAreCutToTheLimitOfATitle) {
  const std::string endless(100'000, 'n');
  const std::string kept(TextLimit::title, 'n');
  const auto replaced = [](std::string_view text, std::string_view from, const std::string& to) {
    std::string out(text);
    out.replace(out.find(from), from.size(), to);
    return out;
  };
  const auto room = readChallengeJson<ChallengeRoomEnvelope>(
      envelope(replaced(kRoomJson, "Sprint", endless), replaced(kParticipantJson, "Ada", endless)));
  EXPECT_EQ(room.challenge.title, kept);
  EXPECT_EQ(room.participant->displayName, kept);
  EXPECT_EQ(room.participants->at(0).displayName, kept);

  SharedSessionProof proof{"proof1", endless, endless, sampleVerifiedResult(), "https://p.example.invalid/s/1"};
  proof.result.title = endless;
  const SharedSessionProof read =
      readChallengeJson<SharedSessionEnvelope>(challengeJsonText(SharedSessionEnvelope{proof})).session;
  EXPECT_EQ(read.title, kept);
  EXPECT_EQ(read.displayName, kept);
  EXPECT_EQ(read.result.title, kept);
}

TEST(ChallengeResponses, AnythingMalformedFailsTheWholeRead) {
  const auto replaced = [](std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return out.replace(at, from.size(), to);
  };
  const std::string participant(kParticipantJson);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"an unknown participant state", envelope(kRoomJson, replaced(participant, "in_session", "sleeping"))},
      {"an unknown room mode", envelope(replaced(kRoomJson, "group", "team"), participant)},
      {"a room without url",
       envelope(replaced(kRoomJson, R"("url":"https://challenges.example.invalid/r/room%201",)", ""), participant)},
      {"a url that is not absolute",
       envelope(replaced(kRoomJson, "https://challenges.example.invalid/r/room%201", "room 1"), participant)},
      {"an open-app url that is not a url",
       envelope(replaced(kRoomJson, R"("open_app_url":null)", R"("open_app_url":"::")"), participant)},
      {"a start with fractional seconds", envelope(replaced(kRoomJson, "12:00:00Z", "12:00:00.000Z"), participant)},
      {"a start with an offset missing its colon",
       envelope(replaced(kRoomJson, "12:00:00Z", "13:00:00+0100"), participant)},
      {"a fractional duration", envelope(replaced(kRoomJson, "25", "12.5"), participant)},
      {"a duration as text", envelope(replaced(kRoomJson, "25", R"("25")"), participant)},
      {"a null required field", envelope(replaced(kRoomJson, R"("open")", "null"), participant)},
      {"a participant without display name",
       envelope(kRoomJson, replaced(participant, R"("display_name":"Ada",)", ""))},
      {"a participant list that is an object", R"({"challenge":)" + std::string(kRoomJson) + R"(,"participants":{}})"},
      {"not an object", "[]"},
      {"not JSON", "<html></html>"},
  };
  for (const auto& [name, json] : cases)
    EXPECT_THROW(readChallengeJson<ChallengeRoomEnvelope>(json), JsonError) << name;

  ChallengeVerifiedResult result = sampleVerifiedResult();
  const std::string resultJson = challengeJsonText(result);
  EXPECT_THROW(readChallengeJson<ChallengeVerifiedResult>(replaced(resultJson, "1500", "1500.5")), JsonError);
  EXPECT_THROW(readChallengeJson<ChallengeVerifiedResult>(replaced(resultJson, "true", "1")), JsonError);
  EXPECT_EQ(readChallengeJson<ChallengeVerifiedResult>(replaced(resultJson, "0.8", "1")).focusPercent, 1.0);
  EXPECT_THROW(readChallengeJson<ChallengeErrorEnvelope>(R"({"error":42})"), JsonError);
  EXPECT_EQ(readChallengeJson<ChallengeErrorEnvelope>(R"({"error":"challenge_not_found","detail":1})").error,
            "challenge_not_found");
}

}  // namespace
}  // namespace lanternmoss
