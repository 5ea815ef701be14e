// A room's session against a fake challenge service: status updates on the coordinator's
// clock, the verified result after a stop, and proof links of finished sessions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "coordinator/ChallengeRooms.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "tests/coordinator_qt/ChallengeServerFixture.hpp"

namespace lanternmoss::test {
namespace {

using RoomSessions = CoordinatorWithChallengeServer;

Json bodyOf(const HttpRequest& request) { return parseJson(request.body); }

TEST_F(RoomSessions, StatusUpdatesFollowEveryThirtySecondsOnTheCoordinatorsClock) {
  serveRoom();
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  ASSERT_EQ(sentTo(statusPath()).size(), 1u);

  harness.loop().advance(29);
  EXPECT_EQ(sentTo(statusPath()).size(), 1u);
  harness.loop().advance(1);
  ASSERT_EQ(sentTo(statusPath()).size(), 2u);
  EXPECT_EQ(bodyOf(sentTo(statusPath())[1]).at("state"), "in_session");
  EXPECT_EQ(bodyOf(sentTo(statusPath())[1]).at("elapsed_seconds"), 30);

  // Paused time counts toward the elapsed time; the state says the user waits.
  harness.loop().advance(10);
  coordinator.pauseSessionManually();
  harness.loop().advance(20);
  ASSERT_EQ(sentTo(statusPath()).size(), 3u);
  EXPECT_EQ(bodyOf(sentTo(statusPath())[2]).at("state"), "waiting");
  EXPECT_EQ(bodyOf(sentTo(statusPath())[2]).at("elapsed_seconds"), 60);
  coordinator.resumeSession();
  harness.loop().advance(30);
  ASSERT_EQ(sentTo(statusPath()).size(), 4u);
  EXPECT_EQ(bodyOf(sentTo(statusPath())[3]).at("state"), "in_session");
  EXPECT_EQ(bodyOf(sentTo(statusPath())[3]).at("elapsed_seconds"), 90);
  EXPECT_EQ(bodyOf(sentTo(statusPath())[3]).at("participant_token"), kHostToken);

  // After the stop the result goes out once, and updates end; a later session of no room
  // sends none either.
  coordinator.stopSessionManually();
  harness.loop().advance(60);
  harness.start("Reading");
  harness.loop().advance(60);
  EXPECT_EQ(sentTo(statusPath()).size(), 4u);
  EXPECT_EQ(sentTo(resultPath()).size(), 1u);
  ASSERT_TRUE(runUntilRequests("POST", statusPath(), 4));
}

TEST_F(RoomSessions, AFailingUpdateIsReportedNotShownAndTriedAgainAfterTheSpacing) {
  serveRoom();
  server.reply("POST", statusPath(), fakeHttpReply(503));
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  ASSERT_TRUE(runUntil([&] { return crashReports().size() == 1; }));
  EXPECT_NE(crashReports()[0].find("Challenge service failed with HTTP 503."), std::string::npos);
  EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(),
            "Challenge session started. Status sync is automatic.");
  EXPECT_FALSE(coordinator.challenges.activeChallengeRoomIsStale.get());

  harness.loop().advance(29);
  EXPECT_EQ(sentTo(statusPath()).size(), 1u);
  harness.loop().advance(1);
  EXPECT_EQ(sentTo(statusPath()).size(), 2u);
  ASSERT_TRUE(runUntil([&] { return crashReports().size() == 2; }));
}

struct Boundary {
  double seconds;
  bool completed;
  std::string message;
};

class ResultBoundary : public CoordinatorWithChallengeServer, public ::testing::WithParamInterface<Boundary> {};

// A 45-minute room needs 2565 s; the result names the session and the build it came from.
TEST_P(ResultBoundary, TheResultAfterAStopSaysWhetherThePlannedLengthWasReached) {
  writeFileBytes(harness.folder() / "Info.json", R"({"CFBundleShortVersionString":"0.9","CFBundleVersion":"42"})");
  serveRoom(45);
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  const FocusSessionRecord session = *coordinator.live.currentSession.get();
  harness.clock().advance(GetParam().seconds);
  coordinator.tick();
  coordinator.stopSessionManually();
  ASSERT_TRUE(runUntil([&] { return coordinator.challenges.challengeStatusMessage.get() == GetParam().message; }));

  ASSERT_EQ(requestsTo("POST", resultPath()).size(), 1u);
  const Json body = lastBody("POST", resultPath());
  EXPECT_EQ(body.at("participant_token"), kHostToken);
  const Json& result = body.at("result");
  EXPECT_EQ(result.at("verification_level"), "lanternmoss_app");
  EXPECT_EQ(result.at("completed"), GetParam().completed);
  EXPECT_EQ(result.at("title"), sessionTitle("Duel", kHarnessStart, LocaleContext::make("en_US", "UTC")));
  EXPECT_EQ(result.at("started_at"), "2026-03-10T09:00:00Z");
  EXPECT_EQ(result.at("ended_at"), GetParam().completed ? "2026-03-10T09:42:45Z" : "2026-03-10T09:42:44Z");
  EXPECT_EQ(result.at("duration_seconds"), static_cast<std::int64_t>(GetParam().seconds));
  EXPECT_EQ(result.at("focus_seconds"), 0);
  EXPECT_EQ(result.at("focus_percent"), 0.0);
  EXPECT_EQ(result.at("distraction_seconds"), 0);
  EXPECT_EQ(result.at("interruptions"), 0);
  EXPECT_EQ(result.at("app_version"), "0.9 (42)");

  EXPECT_EQ(coordinator.challenges.activeChallengeSessionID.get(), std::nullopt);
  const std::vector<std::string> events = harness.capturedEvents();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "result_uploaded");
  EXPECT_EQ(events.back(), "challenge_completed");
  EXPECT_EQ(harness.lastCapture("result_uploaded").at("surface_id"), "challenge_session");
  EXPECT_EQ(harness.lastCapture("challenge_completed").at("surface_id"), "challenge_session");
  // The room is fetched again after the upload: once after the create, once now.
  ASSERT_TRUE(runUntilRequests("GET", roomPath(), 2));
  EXPECT_EQ(session.id,
            harness.rows("SELECT id FROM focus_sessions WHERE status = 'stopped';")[0].at("id").get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(FortyFiveMinuteRoom, ResultBoundary,
                         ::testing::Values(Boundary{2565, true, "Challenge result uploaded."},
                                           Boundary{2564, false, "Challenge result uploaded as left early."}),
                         [](const ::testing::TestParamInfo<Boundary>& param) {
                           return std::to_string(static_cast<int>(param.param.seconds)) + "Seconds";
                         });

TEST_F(RoomSessions, AnInactivityStopUploadsLikeAStopByHand) {
  serveRoom(45);
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  const std::string challengeSessionID = coordinator.live.currentSession.get()->id;
  harness.clock().advance(10801);
  coordinator.tick();
  harness.loop().drain();
  ASSERT_EQ(sentTo(statusPath()).size(), 2u);

  // The next start ends the abandoned session three hours after its last change.
  harness.start("Next");
  ASSERT_TRUE(
      runUntil([&] { return coordinator.challenges.challengeStatusMessage.get() == "Challenge result uploaded."; }));
  const Json result = lastBody("POST", resultPath()).at("result");
  EXPECT_EQ(result.at("completed"), true);
  EXPECT_EQ(result.at("duration_seconds"), 10800);
  EXPECT_EQ(result.at("ended_at"), "2026-03-10T12:00:00Z");
  const std::optional<FocusSessionRecord> next = coordinator.live.currentSession.get();
  ASSERT_TRUE(next);
  EXPECT_NE(next->id, challengeSessionID);
  EXPECT_EQ(coordinator.challenges.activeChallengeSessionID.get(), std::nullopt);
  harness.loop().advance(30);
  EXPECT_EQ(sentTo(statusPath()).size(), 2u);
}

TEST_F(RoomSessions, AFailedUploadKeepsTheLinkAndIsNotSentAgain) {
  serveRoom();
  server.reply("POST", resultPath(), fakeHttpReply(403, R"({"error":"invalid_participant"})"));
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  const std::string sessionID = coordinator.live.currentSession.get()->id;
  coordinator.stopSessionManually();
  ASSERT_TRUE(runUntil([&] { return crashReports().size() == 1; }));
  EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(),
            "Challenge participant could not be verified. Rejoin the room and try again.");
  EXPECT_EQ(coordinator.challenges.activeChallengeSessionID.get(), sessionID);
  const std::vector<std::string> events = harness.capturedEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "result_uploaded"), 0);

  harness.start("Reading");
  coordinator.stopSessionManually();
  harness.loop().drain();
  EXPECT_EQ(sentTo(resultPath()).size(), 1u);
}

TEST_F(RoomSessions, AnUploadAnsweredAfterTheNextSessionStartedLeavesThatSessionsLink) {
  serveRoom();
  FakeHttpReply late = fakeHttpReply(204);
  late.delaySeconds = 1;
  server.replyOnce("POST", resultPath(), late);
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  coordinator.stopSessionManually();
  coordinator.startChallengeSession();
  const std::optional<FocusSessionRecord> second = coordinator.live.currentSession.get();
  ASSERT_TRUE(second);
  ASSERT_TRUE(runUntilAnswered());
  EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(), "Challenge result uploaded as left early.");
  EXPECT_EQ(coordinator.challenges.activeChallengeSessionID.get(), second->id);

  // The second session still keeps the room informed.
  harness.loop().advance(30);
  EXPECT_EQ(sentTo(statusPath()).size(), 3u);
}

TEST_F(RoomSessions, AnotherRoomDropsTheRunningSessionsLink) {
  serveRoom();
  const std::string other = challengeRoomJson("room-other", "Quiz");
  server.reply("POST", "/api/v1/challenges/room-other/participants",
               fakeHttpReply(201, participantJson("p9", kGuestToken, "Grace")));
  server.reply("GET", "/api/v1/challenges/room-other", fakeHttpReply(200, roomEnvelopeJson(other, std::nullopt, {})));
  SessionCoordinator& coordinator = launch();
  startChallengeSession();
  coordinator.challenges.challengeJoinToken.set("room-other");
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(coordinator.challenges.activeChallengeSessionID.get(), std::nullopt);

  harness.loop().advance(60);
  coordinator.stopSessionManually();
  harness.loop().drain();
  EXPECT_EQ(sentTo(statusPath()).size(), 1u);
  EXPECT_TRUE(sentTo("/api/v1/challenges/room-other/participants/me/status").empty());
  EXPECT_TRUE(sentTo(resultPath()).empty());
  EXPECT_TRUE(sentTo("/api/v1/challenges/room-other/participants/me/result").empty());
}

TEST_F(RoomSessions, AProofIsMadeFromTheNewestStoppedSession) {
  const std::string proof =
      R"({"session":{"token":"proof-1","title":"New","display_name":"Ada","url":"https://p.example.invalid/s/1",)"
      R"("result":{"verification_level":"lanternmoss_app","completed":true,"title":"New","duration_seconds":1200,)"
      R"("focus_seconds":0,"focus_percent":0,"distraction_seconds":0,"interruptions":0,"app_version":"x"}}})";
  server.replyOnce("POST", "/api/v1/sessions", fakeHttpReply(201, proof));
  server.replyOnce("POST", "/api/v1/sessions", fakeHttpReply(404, R"({"error":"session_not_found"})"));
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;

  coordinator.shareVerifiedSessionProof();
  EXPECT_EQ(state.challengeStatusMessage.get(), "Complete a session before sharing verified session proof.");
  harness.start("Old");
  harness.loop().advance(600);
  coordinator.stopSessionManually();
  const Date newStart = harness.clock().now();
  harness.start("New");
  harness.loop().advance(1200);
  coordinator.stopSessionManually();
  harness.start("Running");
  state.challengeDisplayName.set(" Ada ");

  coordinator.shareVerifiedSessionProof();
  EXPECT_TRUE(state.isChallengeBusy.get());
  EXPECT_EQ(state.challengeStatusMessage.get(), "Creating private session proof link...");
  EXPECT_EQ(state.challengeDisplayName.get(), "Ada");
  ASSERT_TRUE(runUntilIdle());
  const Json body = lastBody("POST", "/api/v1/sessions");
  EXPECT_EQ(body.at("display_name"), "Ada");
  EXPECT_EQ(body.at("title"), sessionTitle("New", newStart, LocaleContext::make("en_US", "UTC")));
  EXPECT_EQ(body.at("completed"), true);
  EXPECT_EQ(body.at("duration_seconds"), 1200);
  EXPECT_FALSE(body.contains("verification_level"));
  EXPECT_EQ(state.challengeStatusMessage.get(), "Private session proof link ready.");
  ASSERT_TRUE(state.latestSharedSessionProof.get());
  EXPECT_EQ(state.latestSharedSessionProof.get()->url, "https://p.example.invalid/s/1");
  EXPECT_EQ(harness.lastCapture("shared_session_created").at("surface_id"), "challenges_tab");

  // A failed proof keeps the one before.
  coordinator.shareVerifiedSessionProof();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(state.challengeStatusMessage.get(), "Shared session not found or expired.");
  ASSERT_TRUE(state.latestSharedSessionProof.get());
  EXPECT_EQ(state.latestSharedSessionProof.get()->token, "proof-1");
  EXPECT_EQ(crashReports().size(), 1u);
}

TEST_F(RoomSessions, AProofOnlyEverComesFromAStoppedSession) {
  SessionCoordinator& coordinator = launch();
  harness.start("Running");
  coordinator.shareVerifiedSessionProof();
  EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(),
            "Complete a session before sharing verified session proof.");
  EXPECT_FALSE(coordinator.challenges.isChallengeBusy.get());
  harness.loop().drain();
  EXPECT_TRUE(server.requests().empty());
}

// The figures of a result: the focus share unrounded, distraction as phone, digital and
// away time, and the end taken from the clock when the session has none.
TEST(ChallengeResultFigures, ComeFromTheBreakdownAndTheClock) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  SessionSnapshot snapshot;
  snapshot.session.id = "s1";
  snapshot.session.goalText = "  Essay ";
  snapshot.session.startedAt = kHarnessStart - 1700;
  snapshot.session.status = SessionStatus::paused;
  snapshot.breakdown.focused = 1200;
  snapshot.breakdown.neutral = 150.4;
  snapshot.breakdown.attention = 49.6;
  snapshot.breakdown.phone = 60;
  snapshot.breakdown.digital = 70;
  snapshot.breakdown.away = 40.5;
  snapshot.breakdown.unknown = 29.5;
  snapshot.breakdown.setup = 90;
  snapshot.breakdown.interruptions = 3;

  const ChallengeVerifiedResult result = coordinator.challengeRooms().verifiedResultFromSnapshot(snapshot);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.title, sessionTitle("Essay", snapshot.session.startedAt, LocaleContext::make("en_US", "UTC")));
  EXPECT_EQ(result.startedAt, kHarnessStart - 1700);
  EXPECT_EQ(result.endedAt, kHarnessStart);
  EXPECT_EQ(result.durationSeconds, 1700);
  EXPECT_EQ(result.focusSeconds, 1200);
  EXPECT_DOUBLE_EQ(result.focusPercent, 0.75);
  EXPECT_EQ(result.distractionSeconds, 60 + 70 + 41);
  EXPECT_EQ(result.interruptions, 3);
  EXPECT_EQ(result.appVersion, "unknown (unknown)");

  SessionCompletedSummary neutralOnly;
  neutralOnly.durationSeconds = 600;
  neutralOnly.neutralSeconds = 600;
  snapshot.session.endedAt = kHarnessStart - 1100;
  const ChallengeVerifiedResult planned =
      coordinator.challengeRooms().verifiedChallengeResult(snapshot.session, neutralOnly, 45);
  EXPECT_FALSE(planned.completed);
  EXPECT_EQ(planned.distractionSeconds, 0);
  EXPECT_EQ(planned.endedAt, kHarnessStart - 1100);
}

}  // namespace
}  // namespace lanternmoss::test
