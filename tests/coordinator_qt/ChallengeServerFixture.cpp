#include "tests/coordinator_qt/ChallengeServerFixture.hpp"

#include <chrono>
#include <thread>

#include "platform/Url.hpp"

namespace lanternmoss::test {

void AnswerCountingTransport::send(HttpRequest request, Completion completion) {
  ++sent_;
  forwardTo_.send(std::move(request), [this, completion = std::move(completion)](HttpResult result) {
    completion(std::move(result));
    ++answered_;
  });
}

CoordinatorWithChallengeServer::CoordinatorWithChallengeServer() {
  harness.environment["CHALLENGE_API_BASE_URL"] = server.url("/api/v1");
  harness.sendRequestsThrough(counting);
  harness.policy.sentryEnabled = true;
  harness.telemetryConfiguration.sentryDSN = "http://public@127.0.0.1:" + std::to_string(server.port()) + "/42";
}

CoordinatorWithChallengeServer::~CoordinatorWithChallengeServer() { harness.quit(); }

bool CoordinatorWithChallengeServer::runUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    harness.loop().drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool CoordinatorWithChallengeServer::runUntilIdle() {
  return runUntil([this] { return !coordinator().challenges.isChallengeBusy.get(); });
}

bool CoordinatorWithChallengeServer::runUntilAnswered() {
  return runUntil([this] { return counting.answered() == counting.sent(); });
}

bool CoordinatorWithChallengeServer::runUntilRequests(std::string_view method, std::string_view path,
                                                      std::size_t count) {
  return runUntil([&] { return requestsTo(method, path).size() >= count; });
}

std::vector<FakeHttpRequest> CoordinatorWithChallengeServer::requestsTo(std::string_view method,
                                                                        std::string_view path) const {
  std::vector<FakeHttpRequest> matching;
  for (const FakeHttpRequest& request : server.requests())
    if (request.method == method && request.path == path) matching.push_back(request);
  return matching;
}

Json CoordinatorWithChallengeServer::lastBody(std::string_view method, std::string_view path) const {
  const std::vector<FakeHttpRequest> requests = requestsTo(method, path);
  if (requests.empty()) {
    ADD_FAILURE() << "no " << method << " " << path;
    return Json::object();
  }
  return parseJson(requests.back().body);
}

std::vector<HttpRequest> CoordinatorWithChallengeServer::sentTo(std::string_view path) {
  std::vector<HttpRequest> matching;
  for (const HttpRequest& request : harness.transport().requests())
    if (const std::optional<Url> url = parseUrl(request.url); url && url->path == path) matching.push_back(request);
  return matching;
}

std::vector<std::string> CoordinatorWithChallengeServer::crashReports() {
  std::vector<std::string> bodies;
  for (const HttpRequest& request : sentTo("/api/42/envelope/")) bodies.push_back(request.body);
  return bodies;
}

std::string CoordinatorWithChallengeServer::roomPath(std::string_view token, std::string_view rest) {
  return "/api/v1/challenges/" + std::string(token) + std::string(rest);
}

void CoordinatorWithChallengeServer::serveRoom(std::int64_t minutes, std::string_view mode) {
  const std::string room = challengeRoomJson(kRoomToken, "Duel", mode, minutes);
  server.reply("POST", "/api/v1/challenges",
               fakeHttpReply(201, roomEnvelopeJson(room, participantJson("p1", kHostToken, "Ada", "host"),
                                                   {participantJson("p1", kHostToken, "Ada", "host")})));
  server.reply("GET", roomPath(),
               fakeHttpReply(200, roomEnvelopeJson(room, std::nullopt,
                                                   {participantJson("p1", std::nullopt, "Ada", "host"),
                                                    participantJson("p2", std::nullopt, "Grace")})));
  server.reply("POST", statusPath(), fakeHttpReply(204));
  server.reply("POST", resultPath(), fakeHttpReply(204));
}

void CoordinatorWithChallengeServer::createServedRoom() {
  coordinator().createChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(coordinator().challenges.activeChallengeRoom.get());
}

void CoordinatorWithChallengeServer::startChallengeSession() {
  createServedRoom();
  coordinator().selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);
  coordinator().startChallengeSession();
  ASSERT_TRUE(coordinator().live.currentSession.get());
  ASSERT_TRUE(runUntilRequests("POST", statusPath(), 1));
}

}  // namespace lanternmoss::test
