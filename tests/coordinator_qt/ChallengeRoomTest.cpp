// Rooms through the coordinator against a fake challenge service: creating, joining,
// refreshing, stale and forgotten rooms, starting the room's session, opened links, and the
// tokens kept out of what is shown, reported and logged.

#include <gtest/gtest.h>

#include <algorithm>

#include "coordinator/ChallengeRooms.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/coordinator_qt/ChallengeServerFixture.hpp"

namespace lanternmoss::test {
namespace {

using Rooms = CoordinatorWithChallengeServer;

const std::string kJoinPath = "/api/v1/challenges/room-7Qx2/participants";

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(Rooms, CreatesARoomFromTheNormalisedDraftsThenRefreshesIt) {
  serveRoom(30, "group");
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  state.challengeDisplayName.set("  Ada \n");
  state.challengeDraftTitle.set(std::string(100, 't'));
  state.challengeDraftMode.set(ChallengeRoomMode::group);
  state.challengeDraftDurationMinutes.set(30);

  coordinator.createChallengeRoom();
  EXPECT_TRUE(state.isChallengeBusy.get());
  EXPECT_EQ(state.challengeStatusMessage.get(), "Creating challenge room...");
  EXPECT_EQ(state.challengeDraftTitle.get(), std::string(96, 't'));
  EXPECT_EQ(state.challengeDisplayName.get(), "Ada");
  ASSERT_TRUE(runUntilIdle());

  const Json body = lastBody("POST", "/api/v1/challenges");
  EXPECT_EQ(body.at("mode"), "group");
  EXPECT_EQ(body.at("title"), std::string(96, 't'));
  EXPECT_EQ(body.at("duration_minutes"), 30);
  EXPECT_EQ(body.at("host_display_name"), "Ada");
  EXPECT_FALSE(body.contains("start_at"));
  EXPECT_EQ(state.challengeStatusMessage.get(), "Group Sprint ready. Share the private link or start your session.");
  EXPECT_EQ(harness.lastCapture("group_session_created").at("surface_id"), "challenges_tab");
  EXPECT_FALSE(contains(harness.capturedEvents(), "challenge_created"));

  // The refresh's list replaces the one-entry list; the own entry keeps the create's token.
  EXPECT_EQ(requestsTo("GET", roomPath()).size(), 1u);
  const std::vector<ChallengeParticipant> participants = state.activeChallengeParticipants.get();
  ASSERT_EQ(participants.size(), 2u);
  EXPECT_EQ(participants[0].participantToken, kHostToken);
  EXPECT_EQ(participants[1].participantID, "p2");
  EXPECT_EQ(participants[1].participantToken, std::nullopt);
  ASSERT_TRUE(state.activeChallengeRoom.get());
  EXPECT_EQ(state.activeChallengeRoom.get()->participant, participants[0]);
  EXPECT_FALSE(state.activeChallengeRoomIsStale.get());

  // The name is stored for the next launch; nothing else of the challenge is.
  EXPECT_EQ(FileUserDefaults(harness.folder() / "user-defaults.json").stringValue("challenge_display_name"), "Ada");
  harness.quit();
  SessionCoordinator& next = launch();
  EXPECT_EQ(next.challenges.challengeDisplayName.get(), "Ada");
  EXPECT_FALSE(next.challenges.activeChallengeRoom.get());
}

TEST_F(Rooms, ARoomWhoseFirstRefreshFailsStandsAsCreated) {
  serveRoom();
  server.replyOnce("GET", roomPath(), fakeHttpReply(503, "<html>busy</html>"));
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  coordinator.createChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(requestsTo("GET", roomPath()).size(), 1u);
  EXPECT_EQ(state.challengeStatusMessage.get(), "1v1 Challenge ready. Share the private link or start your session.");
  EXPECT_EQ(harness.lastCapture("challenge_created").at("surface_id"), "challenges_tab");
  EXPECT_FALSE(state.activeChallengeRoomIsStale.get());
  ASSERT_EQ(state.activeChallengeParticipants.get().size(), 1u);
  EXPECT_EQ(state.activeChallengeParticipants.get()[0].participantToken, kHostToken);
  EXPECT_TRUE(crashReports().empty());
}

TEST_F(Rooms, JoinsFromAPastedLinkAndOnlyRefreshesWhenTheSameRoomIsJoinedAgain) {
  serveRoom();
  server.reply("POST", kJoinPath, fakeHttpReply(201, participantJson("p2", kGuestToken, "Grace")));
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  state.challengeDisplayName.set(" Grace ");
  const std::string pasted = "  https://challenges.lanternmoss.invalid/c/room-7Qx2 \n";
  state.challengeJoinToken.set(pasted);

  coordinator.joinChallengeRoom();
  EXPECT_TRUE(state.isChallengeBusy.get());
  EXPECT_EQ(state.challengeStatusMessage.get(), "Joining challenge room...");
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(lastBody("POST", kJoinPath).at("display_name"), "Grace");
  EXPECT_EQ(state.challengeStatusMessage.get(), "Joined Duel. Start a verified Lanternmoss session when ready.");
  EXPECT_EQ(harness.lastCapture("challenge_joined").at("surface_id"), "challenges_tab");
  ASSERT_TRUE(state.activeChallengeRoom.get());
  EXPECT_EQ(state.activeChallengeRoom.get()->participant.participantID, "p2");
  EXPECT_EQ(state.activeChallengeRoom.get()->participant.participantToken, kGuestToken);
  ASSERT_EQ(state.activeChallengeParticipants.get().size(), 2u);
  EXPECT_EQ(state.activeChallengeParticipants.get()[0].participantToken, std::nullopt);
  EXPECT_EQ(state.activeChallengeParticipants.get()[1].participantToken, kGuestToken);
  EXPECT_EQ(state.challengeJoinToken.get(), pasted);
  // The join's own fetch, then the refresh after it.
  EXPECT_EQ(requestsTo("GET", roomPath()).size(), 2u);

  state.challengeDisplayName.set("  unsaved ");
  coordinator.joinChallengeRoom();
  EXPECT_FALSE(state.isChallengeBusy.get());
  EXPECT_EQ(state.challengeStatusMessage.get(), "Already joined Duel. Refreshed current room.");
  ASSERT_TRUE(runUntilRequests("GET", roomPath(), 3));
  EXPECT_EQ(requestsTo("POST", kJoinPath).size(), 1u);
  EXPECT_EQ(state.challengeDisplayName.get(), "  unsaved ");
}

const std::string kNoToken = "Paste a private challenge link or token first.";
const std::string kNotOneSegment =
    "This challenge token holds a \"/\" or is only dots, and no room's token does. Copy the private challenge link "
    "again.";
const std::string kTooLong =
    "This challenge token is longer than 2048 characters, and no room's token is. Copy the private challenge link "
    "again.";
const std::string kControlCharacters =
    "This challenge token holds line breaks, tabs or other control characters, and no room's token does. Copy the "
    "private challenge link again.";

TEST_F(Rooms, TextThatNamesNoRoomIsRefusedWithoutARequestSayingWhatIsWrong) {
  serveRoom();
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  state.challengeDisplayName.set("  Ada ");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(), kNoToken},
      {std::string(" \n "), kNoToken},
      {std::string("https://challenges.lanternmoss.invalid/c/"), kNoToken},
      {std::string("https://friends.example/c/room-7Qx2?token="), kNoToken},
      {std::string(".."), kNotOneSegment},
      {std::string("room/../../sessions"), kNotOneSegment},
      {std::string("https://friends.example/c/..%2Fsessions"), kNotOneSegment},
      // No token holds a control character, nor more than a pasted link can.
      {std::string("lanternmoss://challenge?token=room%00-7Qx2"), kControlCharacters},
      {std::string("room-7Qx2\r\nHost: elsewhere"), kControlCharacters},
      {std::string("https://friends.example/c/room%0D%0A-7Qx2"), kControlCharacters},
      {std::string("room\x7f"), kControlCharacters},
      {std::string(100'000, 'r'), kTooLong},
  };
  for (const auto& [pasted, refusal] : cases) {
    state.challengeStatusMessage.set(std::nullopt);
    state.challengeJoinToken.set(pasted);
    coordinator.joinChallengeRoom();
    EXPECT_EQ(state.challengeStatusMessage.get(), refusal) << pasted.substr(0, 60);
    EXPECT_FALSE(state.isChallengeBusy.get()) << pasted.substr(0, 60);
  }
  harness.loop().drain();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(harness.transport().requests().empty());
  EXPECT_EQ(state.challengeDisplayName.get(), "  Ada ");
}

TEST_F(Rooms, ARefreshAnsweredNotFoundForgetsTheRoomAndItsSession) {
  serveRoom();
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  startChallengeSession();
  ASSERT_TRUE(state.activeChallengeSessionID.get());

  server.replyOnce("GET", roomPath(), fakeHttpReply(404, R"({"error":"challenge_not_found"})"));
  state.challengeJoinToken.set("lanternmoss://challenge?token=room-7Qx2");
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntil([&] { return !state.activeChallengeRoom.get(); }));
  EXPECT_EQ(state.challengeStatusMessage.get(), "Challenge room not found or expired.");
  EXPECT_TRUE(state.activeChallengeParticipants.get().empty());
  EXPECT_EQ(state.activeChallengeSessionID.get(), std::nullopt);
  EXPECT_FALSE(state.activeChallengeRoomIsStale.get());
  const std::vector<std::string> reports = crashReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Challenge room not found or expired."), std::string::npos);
  EXPECT_NE(reports[0].find("\"tags\":{}"), std::string::npos);

  // The session runs on, but nothing is sent for it any more.
  harness.loop().advance(60);
  EXPECT_EQ(sentTo(statusPath()).size(), 1u);
}

TEST_F(Rooms, AFailedRefreshMarksTheRoomStaleUntilARefreshSucceeds) {
  serveRoom();
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  createServedRoom();
  coordinator.selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);

  server.replyOnce("GET", roomPath(), fakeHttpReply(500, R"({"error":42})"));
  state.challengeJoinToken.set(std::string(kRoomToken));
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntil([&] { return state.activeChallengeRoomIsStale.get(); }));
  EXPECT_EQ(state.challengeStatusMessage.get(), "Challenge service failed with HTTP 500.");
  EXPECT_TRUE(state.activeChallengeRoom.get());
  EXPECT_EQ(state.activeChallengeParticipants.get().size(), 2u);
  EXPECT_EQ(crashReports().size(), 1u);

  coordinator.startChallengeSession();
  EXPECT_EQ(state.challengeStatusMessage.get(),
            "Refresh this challenge room before starting. Status sync is currently unavailable.");
  EXPECT_FALSE(coordinator.live.currentSession.get());

  // The room card's Refresh button.
  coordinator.refreshChallengeRoomTaskEntry();
  ASSERT_TRUE(runUntil([&] { return !state.activeChallengeRoomIsStale.get(); }));
  coordinator.startChallengeSession();
  EXPECT_TRUE(coordinator.live.currentSession.get());
}

TEST_F(Rooms, ALateAnswerAboutThePreviousRoomLeavesTheNewRoomAlone) {
  serveRoom();
  const std::string other = challengeRoomJson("room-other", "Quiz");
  server.reply("POST", "/api/v1/challenges/room-other/participants",
               fakeHttpReply(201, participantJson("p9", kGuestToken, "Lin")));
  server.reply("GET", "/api/v1/challenges/room-other",
               fakeHttpReply(200, roomEnvelopeJson(other, std::nullopt, {participantJson("p9", std::nullopt, "Lin")})));
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  createServedRoom();

  // The refresh of the first room is answered only after the second room was joined.
  FakeHttpReply late = fakeHttpReply(404, R"({"error":"challenge_not_found"})");
  late.delaySeconds = 1;
  server.replyOnce("GET", roomPath(), late);
  state.challengeJoinToken.set(std::string(kRoomToken));
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntilRequests("GET", roomPath(), 2));
  state.challengeJoinToken.set("room-other");
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(runUntilAnswered());

  ASSERT_TRUE(state.activeChallengeRoom.get());
  EXPECT_EQ(state.activeChallengeRoom.get()->room.token, "room-other");
  EXPECT_EQ(state.activeChallengeRoom.get()->participant.participantToken, kGuestToken);
  ASSERT_EQ(state.activeChallengeParticipants.get().size(), 1u);
  EXPECT_EQ(state.activeChallengeParticipants.get()[0].participantID, "p9");
  EXPECT_FALSE(state.activeChallengeRoomIsStale.get());
  EXPECT_EQ(state.challengeStatusMessage.get(), "Joined Quiz. Start a verified Lanternmoss session when ready.");
}

TEST_F(Rooms, StartsTheRoomsSessionFromThePromptAndSendsTheFirstUpdateAtOnce) {
  serveRoom();
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  createServedRoom();
  coordinator.selectSessionStartMode(FocusSessionMode::cameraLess, std::nullopt);
  coordinator.startChallengeSession();

  const std::optional<FocusSessionRecord> session = coordinator.live.currentSession.get();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->goalText, "Duel");
  EXPECT_EQ(session->sessionMode, FocusSessionMode::cameraLess);
  EXPECT_EQ(session->sessionOrigin, SessionOrigin::manual);
  EXPECT_EQ(state.activeChallengeSessionID.get(), session->id);
  EXPECT_EQ(state.challengeStatusMessage.get(), "Challenge session started. Status sync is automatic.");
  EXPECT_EQ(harness.lastCapture("session_started_from_challenge").at("surface_id"), "challenges_tab");
  EXPECT_FALSE(state.isChallengeBusy.get());
  ASSERT_TRUE(runUntilRequests("POST", statusPath(), 1));
  const Json update = lastBody("POST", statusPath());
  EXPECT_EQ(update.at("participant_token"), kHostToken);
  EXPECT_EQ(update.at("state"), "in_session");
  EXPECT_EQ(update.at("elapsed_seconds"), 0);
  EXPECT_EQ(update.at("focus_seconds_so_far"), 0);
}

TEST_F(Rooms, StartingIsRefusedWithoutARoomATokenOrWhileASessionIsCurrent) {
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  coordinator.startChallengeSession();
  EXPECT_EQ(state.challengeStatusMessage.get(), "Create or join a challenge room first.");

  // A join answered with a record that carries no token.
  const std::string room = challengeRoomJson(kRoomToken, "Duel");
  server.reply("POST", kJoinPath, fakeHttpReply(201, participantJson("p2", std::nullopt, "Grace")));
  server.reply("GET", roomPath(), fakeHttpReply(200, roomEnvelopeJson(room, std::nullopt, {})));
  state.challengeJoinToken.set(std::string(kRoomToken));
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(state.activeChallengeRoom.get());
  EXPECT_FALSE(state.activeChallengeRoomIsStale.get());
  coordinator.startChallengeSession();
  EXPECT_EQ(state.challengeStatusMessage.get(),
            "Rejoin this challenge room before starting. Participant verification is missing.");
  EXPECT_FALSE(coordinator.live.currentSession.get());

  // With a token, a paused session still stands in the way.
  state.challengeJoinToken.set("other-room");
  server.reply("POST", "/api/v1/challenges/other-room/participants",
               fakeHttpReply(201, participantJson("p3", kGuestToken, "Lin")));
  server.reply("GET", "/api/v1/challenges/other-room",
               fakeHttpReply(200, roomEnvelopeJson(challengeRoomJson("other-room", "Quiz"), std::nullopt, {})));
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  harness.start("Reading");
  coordinator.pauseSessionManually();
  const std::string pausedID = coordinator.live.currentSession.get()->id;
  coordinator.startChallengeSession();
  EXPECT_EQ(state.challengeStatusMessage.get(), "Finish the current session before starting a challenge session.");
  EXPECT_EQ(coordinator.live.currentSession.get()->id, pausedID);
  EXPECT_EQ(coordinator.live.currentSession.get()->status, SessionStatus::paused);
  EXPECT_EQ(state.activeChallengeSessionID.get(), std::nullopt);
  harness.loop().drain();
  EXPECT_TRUE(requestsTo("POST", "/api/v1/challenges/other-room/participants/me/status").empty());
}

TEST_F(Rooms, OpenedChallengeLinksFillTheJoinFieldAndOthersGoToAttribution) {
  struct Case {
    std::string url;
    bool challengeLink;
    std::optional<std::string> joinToken;
    // Offered to the install-attribution handling, which reports a link it cannot verify.
    bool reported = false;
  };
  const std::vector<Case> cases = {
      {"LANTERNMOSS://CHALLENGE?token=room-7Qx2", true, "room-7Qx2"},
      {"lanternmoss://challenge?token=a%20b", true, "a b"},
      {"lanternmoss://challenge", true, std::nullopt},
      {"lanternmoss://challenge?token=", true, std::nullopt},
      {"lanternmoss://install-attribution?payload=e30&signature=AA", false, std::nullopt, true},
      {"https://challenges.lanternmoss.invalid/c/room-7Qx2", false, std::nullopt},
      {"not a url", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SessionCoordinator& coordinator = launch();
    harness.loop().drain();
    const std::size_t eventsBefore = harness.capturedEvents().size();
    const std::size_t reportsBefore = crashReports().size();
    EXPECT_EQ(coordinator.challengeRooms().handleChallengeURL(c.url), c.challengeLink);
    coordinator.handleOpenedURL(c.url);
    harness.loop().drain();
    if (c.joinToken) {
      EXPECT_EQ(coordinator.challenges.challengeJoinToken.get(), *c.joinToken);
      EXPECT_EQ(coordinator.interface.selectedDestination.get(), AppDestination::challenges);
      EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(),
                "Private challenge link loaded. Join it from the Challenges tab.");
      EXPECT_EQ(harness.lastCapture("challenges_tab_viewed").at("surface_id"), "sidebar");
    } else {
      EXPECT_EQ(coordinator.challenges.challengeJoinToken.get(), "");
      EXPECT_EQ(coordinator.interface.selectedDestination.get(), AppDestination::home);
      EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(), std::nullopt);
      EXPECT_EQ(harness.capturedEvents().size(), eventsBefore);
    }
    EXPECT_EQ(crashReports().size(), reportsBefore + (c.reported ? 1 : 0));
    EXPECT_EQ(coordinator.interface.warningBanner.get(), std::nullopt);
    // Nothing is joined before the user asks.
    for (const FakeHttpRequest& request : server.requests())
      EXPECT_EQ(request.path.find("/api/v1/"), std::string::npos) << request.path;
    harness.quit();
  }
}

TEST_F(Rooms, AnOpenedLinkWhoseTokenNamesNoRoomSaysSoAtOnceAndLeavesTheJoinField) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lanternmoss://challenge?token=room%00-7Qx2", kControlCharacters},
      {"lanternmoss://challenge?token=room-7Qx2%0D%0AHost:%20elsewhere", kControlCharacters},
      {"lanternmoss://challenge?token=room%097Qx2", kControlCharacters},
      {"lanternmoss://challenge?token=" + std::string(2049, 'r'), kTooLong},
      {"lanternmoss://challenge?token=" + std::string(100'000, 'r'), kTooLong},
      {"lanternmoss://challenge?token=room%2F..%2Fsessions", kNotOneSegment},
      {"lanternmoss://challenge?token=..", kNotOneSegment},
      // Nothing is left once the join has read it, as it reads a pasted text.
      {"lanternmoss://challenge?token=%20%0A%20", "This private challenge link holds no token. Copy the link again."},
  };
  for (const auto& [url, refusal] : cases) {
    SCOPED_TRACE(url.substr(0, 60));
    SessionCoordinator& coordinator = launch();
    harness.loop().drain();
    ChallengeState& state = coordinator.challenges;
    state.challengeJoinToken.set("typed-before");
    const std::size_t reportsBefore = crashReports().size();
    coordinator.handleOpenedURL(url);
    harness.loop().drain();
    EXPECT_EQ(state.challengeStatusMessage.get(), refusal);
    EXPECT_EQ(coordinator.interface.selectedDestination.get(), AppDestination::challenges);
    EXPECT_EQ(state.challengeJoinToken.get(), "typed-before");
    EXPECT_EQ(crashReports().size(), reportsBefore);
    EXPECT_TRUE(server.requests().empty());
    harness.quit();
  }
  // A token the join takes is loaded as before, with what the join will trim around it.
  SessionCoordinator& coordinator = launch();
  coordinator.handleOpenedURL("lanternmoss://challenge?token=%20room-7Qx2%0A");
  EXPECT_EQ(coordinator.challenges.challengeJoinToken.get(), " room-7Qx2\n");
  EXPECT_EQ(coordinator.challenges.challengeStatusMessage.get(),
            "Private challenge link loaded. Join it from the Challenges tab.");
}

TEST_F(Rooms, EveryFailureOfARoomRequestIsShownAndReported) {
  struct Case {
    std::string name;
    bool join;  // else create
    FakeHttpReply reply;
    std::string message;
  };
  const std::string room = challengeRoomJson(kRoomToken, "Duel");
  const std::vector<Case> cases = {
      {"unknown request", false, fakeHttpReply(400, R"({"error":"invalid_request"})"),
       "The challenge service could not understand that request."},
      {"code without a text", false, fakeHttpReply(409, R"({"error":"room_limit_reached"})"), "room_limit_reached"},
      {"html", false, fakeHttpReply(502, "<html>bad gateway</html>"), "Challenge service failed with HTTP 502."},
      {"no participant", false, fakeHttpReply(201, roomEnvelopeJson(room, std::nullopt, {})),
       "The challenge service returned an invalid response."},
      {"no room", true, fakeHttpReply(404, R"({"error":"challenge_not_found"})"),
       "Challenge room not found or expired."},
      {"unverified", true, fakeHttpReply(403, R"({"error":"invalid_participant"})"),
       "Challenge participant could not be verified. Rejoin the room and try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionCoordinator& coordinator = launch();
    ChallengeState& state = coordinator.challenges;
    server.replyOnce("POST", c.join ? kJoinPath : "/api/v1/challenges", c.reply);
    const std::size_t reportsBefore = crashReports().size();
    if (c.join) {
      state.challengeJoinToken.set(std::string(kRoomToken));
      coordinator.joinChallengeRoom();
    } else {
      coordinator.createChallengeRoom();
    }
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(state.challengeStatusMessage.get(), c.message);
    EXPECT_FALSE(state.activeChallengeRoom.get());
    ASSERT_EQ(crashReports().size(), reportsBefore + 1);
    EXPECT_NE(crashReports().back().find(c.message), std::string::npos);
    harness.quit();
  }
}

TEST_F(Rooms, ARequestThatGetsNoAnswerShowsTheTransportsTextAndKeepsTheRoom) {
  serveRoom();
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  createServedRoom();
  const std::optional<LocalChallengeRoom> before = state.activeChallengeRoom.get();
  // A body cut off in the middle: no usable answer.
  FakeHttpReply cutOff = fakeHttpReply(201, R"({"challenge":{"token":"x"}})");
  cutOff.cutOffAfter = 5;
  server.replyOnce("POST", "/api/v1/challenges", cutOff);
  coordinator.createChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(state.challengeStatusMessage.get());
  EXPECT_FALSE(state.challengeStatusMessage.get()->empty());
  EXPECT_EQ(state.challengeStatusMessage.get()->find("ready"), std::string::npos);
  EXPECT_EQ(state.activeChallengeRoom.get(), before);
}

TEST_F(Rooms, TokensStayOutOfShownErrorsCrashReportsAndLogs) {
  serveRoom();
  server.reply("POST", "/api/v1/challenges/room-secret-9/participants",
               fakeHttpReply(410, R"({"error":"room room-secret-9 is closed"})"));
  SessionCoordinator& coordinator = launch();
  ChallengeState& state = coordinator.challenges;
  state.challengeJoinToken.set("lanternmoss://challenge?token=room-secret-9");
  coordinator.joinChallengeRoom();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(state.challengeStatusMessage.get(), "room <redacted> is closed");

  // The room's own tokens, echoed by a failing status update.
  server.reply("POST", statusPath(),
               fakeHttpReply(400, R"({"error":"participant host-secret-41 unknown in room-7Qx2"})"));
  startChallengeSession();
  ASSERT_TRUE(runUntil([&] { return crashReports().size() >= 2; }));
  EXPECT_EQ(state.challengeStatusMessage.get(), "Challenge session started. Status sync is automatic.");

  const std::vector<std::string> reports = crashReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("room <redacted> is closed"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("participant <redacted> unknown in <redacted>"), std::string::npos) << reports[1];
  for (const std::string& secret : {std::string("room-secret-9"), std::string(kRoomToken), std::string(kHostToken)}) {
    for (const std::string& report : reports) EXPECT_EQ(report.find(secret), std::string::npos) << secret;
    EXPECT_EQ(harness.log().text().find(secret), std::string::npos) << secret;
    EXPECT_EQ(coordinator.interface.warningBanner.get().value_or("").find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace lanternmoss::test
