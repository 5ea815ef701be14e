#pragma once

// A real coordinator whose challenge service is a fake server on the loopback interface,
// reached through the real HTTP transport. Crash reports go to the same server, so a test
// can read what they said.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Json.hpp"
#include "platform/qt/QtHttpTransport.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/ChallengeWireJson.hpp"
#include "tests/support/FakeHttpServer.hpp"

namespace lanternmoss::test {

inline constexpr std::string_view kRoomToken = "room-7Qx2";
inline constexpr std::string_view kHostToken = "host-secret-41";
inline constexpr std::string_view kGuestToken = "guest-secret-77";

// Hands requests on to the real transport and counts the answers handed back, so a test can
// wait until every request sent so far has been answered and its answer handled.
class AnswerCountingTransport final : public HttpTransport {
 public:
  explicit AnswerCountingTransport(HttpTransport& forwardTo) : forwardTo_(forwardTo) {}
  void send(HttpRequest request, Completion completion) override;
  std::size_t sent() const { return sent_; }
  std::size_t answered() const { return answered_; }

 private:
  HttpTransport& forwardTo_;
  std::size_t sent_ = 0;
  std::size_t answered_ = 0;
};

class CoordinatorWithChallengeServer : public ::testing::Test {
 protected:
  CoordinatorWithChallengeServer();
  ~CoordinatorWithChallengeServer() override;

  SessionCoordinator& launch() { return harness.launch(); }
  SessionCoordinator& coordinator() { return harness.coordinator(); }

  // Runs the main loop's posted work until `done` holds, waiting for the network between
  // turns; whether it came to hold within `seconds`.
  bool runUntil(const std::function<bool()>& done, double seconds = 10);
  // Runs until no create, join or proof request is in flight.
  bool runUntilIdle();
  // Runs until every request sent so far has been answered and the answer handled.
  bool runUntilAnswered();
  // Runs until the server has seen `count` requests to the method and path.
  bool runUntilRequests(std::string_view method, std::string_view path, std::size_t count);

  std::vector<FakeHttpRequest> requestsTo(std::string_view method, std::string_view path) const;
  // The body of the last such request, parsed; fails the test when there is none.
  Json lastBody(std::string_view method, std::string_view path) const;
  // What the coordinator handed the transport so far, for the path: counted as it is sent,
  // before any answer.
  std::vector<HttpRequest> sentTo(std::string_view path);
  // The bodies of every crash report sent so far.
  std::vector<std::string> crashReports();

  // "/api/v1/challenges/<token>" and the paths under it.
  static std::string roomPath(std::string_view token = kRoomToken, std::string_view rest = "");
  static std::string statusPath() { return roomPath(kRoomToken, "/participants/me/status"); }
  static std::string resultPath() { return roomPath(kRoomToken, "/participants/me/result"); }

  // The room "Duel" of kRoomToken: create answers with the host and its token, fetch with
  // the host (without its token, as a refresh sends it) and a guest. Status updates and
  // results are taken with 204.
  void serveRoom(std::int64_t minutes = 45, std::string_view mode = "challenge");
  // Creates the served room through the coordinator and waits for it.
  void createServedRoom();
  // Creates the room and starts its session; waits for the first status update.
  void startChallengeSession();

  CoordinatorHarness harness;
  FakeHttpServer server;
  QtHttpTransport network{harness.loop()};
  AnswerCountingTransport counting{network};
};

}  // namespace lanternmoss::test
