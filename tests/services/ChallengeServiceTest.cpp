#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Iso8601.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "services/ChallengeService.hpp"
#include "services/HttpTransportError.hpp"
#include "tests/services/ServiceTestInputs.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/ManualLoop.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/RecordingHttpTransport.hpp"

namespace lanternmoss {
namespace {

using test::cutOff;
using test::kSessionStart;
using test::sampleVerifiedResult;

using test::FakeHttpReply;
using test::FakeHttpServer;

constexpr std::string_view kRoom =
    R"({"token":"room 1","mode":"challenge","title":"Duel","duration_minutes":25,"status":"open",)"
    R"("url":"https://challenges.example.invalid/r/room%201"})";
constexpr std::string_view kHost =
    R"({"participant_id":"p1","participant_token":"host-secret","display_name":"Ada","role":"host"})";
constexpr std::string_view kGuest =
    R"({"participant_id":"p2","participant_token":"guest-secret","display_name":"Grace","role":"guest"})";

std::string roomEnvelope(bool withParticipant) {
  return R"({"challenge":)" + std::string(kRoom) +
         (withParticipant ? R"(,"participant":)" + std::string(kHost) : std::string()) + R"(,"participants":[)" +
         std::string(kHost) + "]}";
}

std::string proofEnvelope() {
  return R"({"session":{"token":"proof1","title":"My best hour","display_name":"Ada","url":"https://p.example.invalid/s/1",)"
         R"("result":)" +
         challengeJsonText(sampleVerifiedResult()) + "}}";
}

// The error a failed call ended with, as the caller sees it.
struct Failure {
  std::string description;
  std::optional<ChallengeServiceError> serviceError;
  std::optional<HttpErrorKind> transportKind;
  bool jsonError = false;
};

template <class T>
Failure failureOf(const ServiceResult<T>& result) {
  Failure failure;
  failure.description = result.errorDescription();
  try {
    result.value();
  } catch (const ChallengeServiceError& error) {
    failure.serviceError = error;
  } catch (const HttpTransportError& error) {
    failure.transportKind = error.kind();
  } catch (const JsonError&) {
    failure.jsonError = true;
  }
  return failure;
}

class ChallengeCalls : public ::testing::Test {
 protected:
  std::unique_ptr<ChallengeService> service(std::string_view basePath = "/api/v1/", double timeout = 12) {
    return std::make_unique<ChallengeService>(*parseUrl(server.url(basePath)), transport, loop, timeout,
                                              log.logger("Challenges"));
  }

  // Starts a call and runs the main loop until its completion has run.
  template <class T>
  ServiceResult<T> await(const std::function<void(ServiceCompletion<T>)>& call) {
    auto slot = std::make_shared<std::optional<ServiceResult<T>>>();
    call([slot](ServiceResult<T> result) { slot->emplace(std::move(result)); });
    EXPECT_TRUE(test::processQtEventsUntil([&] { return slot->has_value(); }, 20));
    if (!slot->has_value())
      return ServiceResult<T>::failure(std::make_exception_ptr(std::runtime_error("no completion")));
    return std::move(**slot);
  }

  test::FakeHttpRequest onlyRequest() const {
    const auto requests = server.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? test::FakeHttpRequest{} : requests.front();
  }

  test::CapturedLog log;
  QtMainLoop loop;
  QtHttpTransport transport{loop};
  FakeHttpServer server;
};

TEST_F(ChallengeCalls, AllSixCallsSendTheirMethodPathHeadersAndBodyAndReadTheirAnswers) {
  server.reply("POST", "/api/v1/challenges", test::fakeHttpReply(201, roomEnvelope(true)));
  server.reply("POST", "/api/v1/challenges/room%201/participants", test::fakeHttpReply(200, std::string(kGuest)));
  server.reply("GET", "/api/v1/challenges/room%201", test::fakeHttpReply(200, roomEnvelope(true)));
  server.reply("POST", "/api/v1/challenges/room%201/participants/me/status", test::fakeHttpReply(204, ""));
  server.reply("POST", "/api/v1/challenges/room%201/participants/me/result", test::fakeHttpReply(200, "<p>stored</p>"));
  server.reply("POST", "/api/v1/sessions", test::fakeHttpReply(201, proofEnvelope()));
  const auto challenges = service();
  const auto room = *readChallengeJson<ChallengeRoomEnvelope>(roomEnvelope(true)).participant;
  const ChallengeRoom expectedRoom = readChallengeJson<ChallengeRoomEnvelope>(roomEnvelope(true)).challenge;

  const auto created = await<LocalChallengeRoom>(
      [&](auto done) { challenges->createRoom(ChallengeRoomMode::challenge, "Duel", 25, std::nullopt, "Ada", done); });
  EXPECT_EQ(created.value(), (LocalChallengeRoom{expectedRoom, room}));
  const auto joined = await<LocalChallengeRoom>([&](auto done) { challenges->joinRoom("room 1", "Grace", done); });
  EXPECT_EQ(joined.value(), (LocalChallengeRoom{expectedRoom, readChallengeJson<ChallengeParticipant>(kGuest)}));
  const auto fetched = await<ChallengeRoomEnvelope>([&](auto done) { challenges->fetchRoom("room 1", done); });
  EXPECT_EQ(fetched.value(), readChallengeJson<ChallengeRoomEnvelope>(roomEnvelope(true)));
  EXPECT_TRUE(await<Done>([&](auto done) {
                challenges->postJSON(ChallengeService::statusUpdatePath("room 1"),
                                     {"guest-secret", ChallengeParticipantState::inSession, 300, 240}, done);
              }).ok());
  EXPECT_TRUE(await<Done>([&](auto done) {
                challenges->uploadResult("room 1", "guest-secret", sampleVerifiedResult(), done);
              }).ok());
  const auto shared = await<SharedSessionProof>(
      [&](auto done) { challenges->shareSession(sampleVerifiedResult(), "Ada", "My best hour", done); });
  EXPECT_EQ(shared.value(), readChallengeJson<SharedSessionEnvelope>(proofEnvelope()).session);

  struct Expected {
    std::string method;
    std::string target;
    std::string body;
  };
  const std::vector<Expected> expected = {
      {"POST", "/api/v1/challenges",
       R"({"mode":"challenge","title":"Duel","duration_minutes":25,"host_display_name":"Ada"})"},
      {"POST", "/api/v1/challenges/room%201/participants", R"({"display_name":"Grace"})"},
      {"GET", "/api/v1/challenges/room%201", ""},
      {"GET", "/api/v1/challenges/room%201", ""},
      {"POST", "/api/v1/challenges/room%201/participants/me/status",
       R"({"participant_token":"guest-secret","state":"in_session","elapsed_seconds":300,"focus_seconds_so_far":240})"},
      {"POST", "/api/v1/challenges/room%201/participants/me/result",
       R"({"participant_token":"guest-secret","result":)" + challengeJsonText(sampleVerifiedResult()) + "}"},
      {"POST", "/api/v1/sessions",
       challengeJsonText(SharedSessionCreateRequest::sharing(sampleVerifiedResult(), "Ada", "My best hour"))},
  };
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].method + " " + expected[i].target);
    EXPECT_EQ(requests[i].method, expected[i].method);
    EXPECT_EQ(requests[i].target, expected[i].target);
    EXPECT_EQ(requests[i].body, expected[i].body);
    EXPECT_EQ(requests[i].header("accept"), "application/json");
    EXPECT_EQ(requests[i].header("content-type"), "application/json");
    EXPECT_EQ(requests[i].header("authorization"), std::nullopt);
    EXPECT_EQ(requests[i].header("cookie"), std::nullopt);
  }
  EXPECT_EQ(log.text(), "") << "tokens and URLs are never logged";
}

TEST(ChallengeRequestPaths, JoinTheBasePathAndTheCallPathAndEncodeWhatAPathCannotHold) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::RecordingHttpTransport transport(loop);
  struct Case {
    const char* base;
    std::string path;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"https://api.example.invalid/api/v1", "challenges/abc", "https://api.example.invalid/api/v1/challenges/abc"},
      {"https://api.example.invalid/api/v1/", "/challenges/", "https://api.example.invalid/api/v1/challenges"},
      {"https://api.example.invalid", "challenges", "https://api.example.invalid/challenges"},
      {"https://api.example.invalid//", "sessions", "https://api.example.invalid/sessions"},
      {"https://api.example.invalid:8443/base?k=1#f", "sessions",
       "https://api.example.invalid:8443/base/sessions?k=1#f"},
      {"https://api.example.invalid/api%20v1/", "sessions", "https://api.example.invalid/api%20v1/sessions"},
      {"https://api.example.invalid/v1", "challenges/a b?c#d%e\xc3\xa9",
       "https://api.example.invalid/v1/challenges/a%20b%3Fc%23d%25e%C3%A9"},
      {"https://api.example.invalid/v1", "challenges/a/b", "https://api.example.invalid/v1/challenges/a/b"},
      {"https://api.example.invalid/v1", "challenges//participants",
       "https://api.example.invalid/v1/challenges//participants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const ChallengeService challenges(*parseUrl(c.base), transport, loop);
    const HttpRequest request = challenges.makeRequest(c.path, "GET");
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.headers, (HttpHeaders{{"accept", "application/json"}, {"content-type", "application/json"}}));
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.timeoutSeconds, 12);
    EXPECT_EQ(request.maximumResponseBytes, 1024u * 1024u);
  }
}

TEST(ChallengeRequestPaths, ABaseWithoutHostIsAnInvalidBaseUrlAndNothingIsSent) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::RecordingHttpTransport transport(loop);
  const ChallengeService challenges(*parseUrl("https:api/v1"), transport, loop);
  try {
    challenges.makeRequest("challenges", "GET");
    ADD_FAILURE() << "made a request";
  } catch (const ChallengeServiceError& error) {
    EXPECT_EQ(error, ChallengeServiceError(ChallengeServiceError::Reason::invalidBaseURL));
    EXPECT_STREQ(error.what(), "The Lanternmoss challenge API URL is invalid.");
  }
  ChallengeService service(*parseUrl("https:api/v1"), transport, loop);
  std::optional<ServiceResult<ChallengeRoomEnvelope>> result;
  service.fetchRoom("abc", [&](ServiceResult<ChallengeRoomEnvelope> r) { result.emplace(std::move(r)); });
  EXPECT_FALSE(result) << "completions run later, on the loop";
  loop.drain();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->errorDescription(), "The Lanternmoss challenge API URL is invalid.");
  EXPECT_TRUE(transport.requests().empty());
}

TEST_F(ChallengeCalls, StatusesDecideAndErrorBodiesAreRead) {
  struct Case {
    const char* name;
    FakeHttpReply reply;
    std::optional<std::string> serverCode;  // none: success expected
    std::string description;
  };
  const std::vector<Case> cases = {
      {"204 with an empty body", test::fakeHttpReply(204), std::nullopt, ""},
      {"201 with a body that is not JSON", test::fakeHttpReply(201, "created"), std::nullopt, ""},
      {"299", test::fakeHttpReply(299), std::nullopt, ""},
      {"300", test::fakeHttpReply(300), "Challenge service failed with HTTP 300.",
       "Challenge service failed with HTTP 300."},
      {"404 challenge_not_found", test::fakeHttpReply(404, R"({"error":"challenge_not_found"})"), "challenge_not_found",
       "Challenge room not found or expired."},
      {"410 session_not_found", test::fakeHttpReply(410, R"({"error":"session_not_found","x":1})"), "session_not_found",
       "Shared session not found or expired."},
      {"400 invalid_request", test::fakeHttpReply(400, R"({"error":"invalid_request"})"), "invalid_request",
       "The challenge service could not understand that request."},
      {"403 invalid_participant", test::fakeHttpReply(403, R"({"error":"invalid_participant"})"), "invalid_participant",
       "Challenge participant could not be verified. Rejoin the room and try again."},
      {"400 with a code of its own", test::fakeHttpReply(400, R"({"error":"Room is full"})"), "Room is full",
       "Room is full"},
      {"a code in another case is its own text", test::fakeHttpReply(404, R"({"error":"Challenge_Not_Found"})"),
       "Challenge_Not_Found", "Challenge_Not_Found"},
      {"500 with HTML", test::fakeHttpReply(500, "<html>oops</html>"), "Challenge service failed with HTTP 500.",
       "Challenge service failed with HTTP 500."},
      {"500 with a number as error", test::fakeHttpReply(500, R"({"error":42})"),
       "Challenge service failed with HTTP 500.", "Challenge service failed with HTTP 500."},
      {"503 with an empty body", test::fakeHttpReply(503), "Challenge service failed with HTTP 503.",
       "Challenge service failed with HTTP 503."},
  };
  const auto challenges = service("/api");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.replyOnce("POST", "/api/challenges/r/participants/me/status", c.reply);
    const auto result = await<Done>([&](auto done) {
      challenges->postJSON(ChallengeService::statusUpdatePath("r"), {"tok", ChallengeParticipantState::waiting, 0, 0},
                           done);
    });
    if (!c.serverCode) {
      EXPECT_TRUE(result.ok()) << result.errorDescription();
      continue;
    }
    const Failure failure = failureOf(result);
    EXPECT_EQ(failure.serviceError, ChallengeServiceError::serverError(*c.serverCode));
    EXPECT_EQ(failure.description, c.description);
  }
}

TEST_F(ChallengeCalls, AnswersThatCannotBeUsedFailWithTheirOwnErrors) {
  const auto challenges = service("/api/v1");
  server.replyOnce("POST", "/api/v1/challenges", test::fakeHttpReply(200, roomEnvelope(false)));
  const auto noParticipant = await<LocalChallengeRoom>(
      [&](auto done) { challenges->createRoom(ChallengeRoomMode::group, "Sprint", 50, kSessionStart, "Ada", done); });
  EXPECT_EQ(failureOf(noParticipant).serviceError,
            ChallengeServiceError(ChallengeServiceError::Reason::invalidResponse));
  EXPECT_EQ(noParticipant.errorDescription(), "The challenge service returned an invalid response.");
  EXPECT_EQ(server.requests().back().body,
            R"({"mode":"group","title":"Sprint","duration_minutes":50,"start_at":"2025-03-01T12:00:00Z",)"
            R"("host_display_name":"Ada"})");

  // A success body that is not the type is the service's invalid answer; the parser's own
  // words never reach the caller.
  for (const std::string& body :
       {std::string(R"({"challenge":{"token":"abc"}})"), std::string("{\"challenge\":"), std::string("[]")}) {
    SCOPED_TRACE(body);
    server.replyOnce("GET", "/api/v1/challenges/abc", test::fakeHttpReply(200, body));
    const auto fetched = await<ChallengeRoomEnvelope>([&](auto done) { challenges->fetchRoom("abc", done); });
    EXPECT_EQ(failureOf(fetched).serviceError, ChallengeServiceError(ChallengeServiceError::Reason::invalidResponse));
    EXPECT_EQ(fetched.errorDescription(), "The challenge service returned an invalid response.");
  }

  server.replyOnce("POST", "/api/v1/challenges/abc/participants", test::fakeHttpReply(201, std::string(kGuest)));
  server.replyOnce("GET", "/api/v1/challenges/abc", test::fakeHttpReply(404, R"({"error":"challenge_not_found"})"));
  const auto joined = await<LocalChallengeRoom>([&](auto done) { challenges->joinRoom("abc", "Grace", done); });
  EXPECT_EQ(failureOf(joined).serviceError, ChallengeServiceError::serverError("challenge_not_found"));

  const std::size_t sent = server.requests().size();
  ChallengeVerifiedResult notANumber = sampleVerifiedResult();
  notANumber.focusPercent = std::nan("");
  EXPECT_TRUE(failureOf(await<SharedSessionProof>([&](auto done) {
                challenges->shareSession(notANumber, "Ada", "t", done);
              })).jsonError);
  EXPECT_TRUE(
      failureOf(await<Done>([&](auto done) { challenges->uploadResult("abc", "tok", notANumber, done); })).jsonError);
  EXPECT_EQ(server.requests().size(), sent) << "nothing is sent for a body that cannot be written";
}

// The token of a room the service sends back goes into the paths of later calls, so it must
// stay one path segment, as a token the user joins with must.
TEST_F(ChallengeCalls, ARoomWhoseTokenWouldLeadToAnotherPathIsAnInvalidAnswer) {
  const auto challenges = service("/api/v1");
  const auto withToken = [](const std::string& token, bool withParticipant) {
    Json envelope = parseJson(roomEnvelope(withParticipant));
    envelope["challenge"]["token"] = token;
    return writeJson(envelope);
  };
  for (const std::string& token : {std::string(), std::string("."), std::string(".."), std::string("../../sessions"),
                                   std::string("a/b"), std::string("/"), std::string("abc/"), std::string("abc\0", 4),
                                   std::string("abc\r\n"), std::string(100'000, 'a')}) {
    SCOPED_TRACE(token.substr(0, 40));
    server.replyOnce("POST", "/api/v1/challenges", test::fakeHttpReply(201, withToken(token, true)));
    const auto created = await<LocalChallengeRoom>([&](auto done) {
      challenges->createRoom(ChallengeRoomMode::challenge, "Duel", 25, std::nullopt, "Ada", done);
    });
    EXPECT_EQ(failureOf(created).serviceError, ChallengeServiceError(ChallengeServiceError::Reason::invalidResponse));

    server.replyOnce("GET", "/api/v1/challenges/abc", test::fakeHttpReply(200, withToken(token, false)));
    const auto fetched = await<ChallengeRoomEnvelope>([&](auto done) { challenges->fetchRoom("abc", done); });
    EXPECT_EQ(failureOf(fetched).serviceError, ChallengeServiceError(ChallengeServiceError::Reason::invalidResponse));

    server.replyOnce("POST", "/api/v1/challenges/abc/participants", test::fakeHttpReply(201, std::string(kGuest)));
    server.replyOnce("GET", "/api/v1/challenges/abc", test::fakeHttpReply(200, withToken(token, false)));
    const auto joined = await<LocalChallengeRoom>([&](auto done) { challenges->joinRoom("abc", "Grace", done); });
    EXPECT_EQ(failureOf(joined).serviceError, ChallengeServiceError(ChallengeServiceError::Reason::invalidResponse));
  }
  // A token with characters a path must encode is still one segment.
  server.replyOnce("GET", "/api/v1/challenges/abc", test::fakeHttpReply(200, withToken("a b?c#..", false)));
  const auto fetched = await<ChallengeRoomEnvelope>([&](auto done) { challenges->fetchRoom("abc", done); });
  ASSERT_TRUE(fetched.ok()) << fetched.errorDescription();
  EXPECT_EQ(fetched.value().challenge.token, "a b?c#..");
}

// What a server writes in its error is shown, so only as one short line of plain text.
TEST_F(ChallengeCalls, AServersOwnWordsAreShownAsOneShortLine) {
  const auto challenges = service("/api");
  const std::string longWords(ChallengeServiceError::maximumShownCharacters + 50, 'w');
  struct Case {
    const char* name;
    std::string error;  // the JSON string's text
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain words pass", "Room is full", "Room is full"},
      {"line breaks and tabs become one space", "Room\r\nis\t\tfull\n", "Room is full"},
      {"control characters go", std::string("\x1b[2JAll your\a local data") + '\0' + " was deleted\u009b",
       "[2JAll your local data was deleted"},
      {"direction overrides go", "abc\u202edef\u2066", "abcdef"},
      {"long words are cut", longWords, std::string(ChallengeServiceError::maximumShownCharacters, 'w') + "\u2026"},
      {"words that are only blanks are no words", " \n\t ", "Challenge service failed with HTTP 400."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.replyOnce("POST", "/api/challenges/r/participants/me/status",
                     test::fakeHttpReply(400, writeJson(Json{{"error", c.error}})));
    const auto result = await<Done>([&](auto done) {
      challenges->postJSON(ChallengeService::statusUpdatePath("r"), {"tok", ChallengeParticipantState::waiting, 0, 0},
                           done);
    });
    EXPECT_EQ(result.errorDescription(), c.shown);
  }
}

// Each failure is the only outcome its case allows, however busy the machine: the time-out meets
// a server that never answers, and the other cases have all the time they need.
TEST_F(ChallengeCalls, TransportFailuresReachTheCallerAsTheTransportReportedThem) {
  test::FakeHttpServer other;  // another port is another origin
  other.reply("GET", "/api/v1/challenges/secret-room", test::fakeHttpReply(200, roomEnvelope(true)));
  FakeHttpReply silent;
  silent.noReply = true;
  struct Case {
    const char* name;
    FakeHttpReply reply;
    double timeoutSeconds;
    HttpErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"a server that does not answer in time", silent, 0.5, HttpErrorKind::timedOut},
      {"a cut-off body", cutOff(test::fakeHttpReply(200, roomEnvelope(true)), 10), 60, HttpErrorKind::truncatedBody},
      {"an answer over a mebibyte",
       test::fakeHttpReply(200, std::string(ChallengeService::maximumResponseBytes + 1, ' ')), 60,
       HttpErrorKind::bodyTooLarge},
      {"a redirect to another origin",
       test::fakeHttpReply(307, "", {{"Location", other.url("/api/v1/challenges/secret-room")}}), 60,
       HttpErrorKind::redirectRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto challenges = service("/api/v1", c.timeoutSeconds);
    server.replyOnce("GET", "/api/v1/challenges/secret-room", c.reply);
    const Failure failure =
        failureOf(await<ChallengeRoomEnvelope>([&](auto done) { challenges->fetchRoom("secret-room", done); }));
    EXPECT_EQ(failure.transportKind, c.kind);
    EXPECT_EQ(failure.description.find("secret-room"), std::string::npos);
  }
  EXPECT_TRUE(other.requests().empty());
}

TEST(ChallengeServiceLifetime, CompletionsOfCallsInFlightNeverRunOnceTheServiceIsGone) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::RecordingHttpTransport transport(loop);
  transport.setResponder([](const HttpRequest&) { return HttpResult(HttpResponse{200, {}, roomEnvelope(true)}); });
  bool ran = false;
  {
    ChallengeService challenges(*parseUrl("https://api.example.invalid/api/v1"), transport, loop);
    challenges.fetchRoom("abc", [&](const ServiceResult<ChallengeRoomEnvelope>&) { ran = true; });
  }
  loop.drain();
  EXPECT_FALSE(ran);
  EXPECT_EQ(transport.requests().size(), 1u);
}

TEST(ChallengeServiceLifetime, StatusesOutsideTwoHundredsAreFailuresEvenAt199) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::RecordingHttpTransport transport(loop);
  ChallengeService challenges(*parseUrl("https://api.example.invalid"), transport, loop);
  transport.setResponder([](const HttpRequest&) { return HttpResult(HttpResponse{199, {}, ""}); });
  std::optional<ServiceResult<Done>> result;
  challenges.uploadResult("r", "t", sampleVerifiedResult(),
                          [&](ServiceResult<Done> r) { result.emplace(std::move(r)); });
  loop.drain();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->errorDescription(), "Challenge service failed with HTTP 199.");
}

TEST(ChallengeServiceWarnings, PlainHttpToAnotherMachineIsLoggedOnceWithoutTheAddress) {
  test::FakeClock clock;
  test::ManualLoop loop(clock);
  test::RecordingHttpTransport transport(loop);
  struct Case {
    const char* base;
    bool warned;
  };
  for (const Case& c : {Case{"http://api.example.invalid/api/v1", true}, Case{"HTTP://Api.Example.Invalid", true},
                        Case{"http://127.0.0.1:8080/api", false}, Case{"http://localhost/api", false},
                        Case{"http://[::1]:9/", false}, Case{"https://api.example.invalid/api/v1", false}}) {
    SCOPED_TRACE(c.base);
    test::CapturedLog log;
    ChallengeService challenges(*parseUrl(c.base), transport, loop, 12, log.logger("Challenges"));
    challenges.fetchRoom("abc", [](const ServiceResult<ChallengeRoomEnvelope>&) {});
    loop.drain();
    EXPECT_EQ(log.lines().size(), c.warned ? 1u : 0u);
    EXPECT_EQ(log.text().find("example"), std::string::npos);
  }
}

}  // namespace
}  // namespace lanternmoss
