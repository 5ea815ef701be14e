// The sessions and challenges screens of the real program on a desktop of the test's own: a
// generated month of sessions listed newest first, each opening its detail; the detail of a
// session opened by its stop on the home screen and again from home's recent sessions; and a
// challenge room created, refreshed and its session's result uploaded against a loopback
// challenge service configured through the environment, its markup-laden title drawn as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Json.hpp"
#include "platform/Clock.hpp"
#include "storage/BucketStore.hpp"
#include "support/DataGenerator.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/ChallengeWireJson.hpp"
#include "tests/support/FakeHttpServer.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The objectNames starting with `prefix`, in the order the window holds them.
std::vector<std::string> namesStartingWith(const Json& dump, const std::string& prefix) {
  std::vector<std::string> names;
  if (const Json* main = window(dump, "mainWindow"))
    for (const Json& entry : (*main)["widgets"]) {
      const std::string name = entry["objectName"].get<std::string>();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
  return names;
}

// A month of camera-less sessions, one a day, each ending well before now.
void storeGeneratedMonth(const ShellDesktop& desktop) {
  SystemClock clock;
  BucketStore store(desktop.folders.database().string(), clock);
  generated::SessionSimulator simulator(31);
  std::vector<generated::SimulatedSession> sessions;
  const Date now = clock.now();
  for (int day = 30; day >= 1; --day) {
    generated::SessionShape shape;
    shape.start = now - day * 86400.0 - 3 * 3600 + day * 97;
    shape.duration = 20 * 60 + day * 30;
    shape.mode = FocusSessionMode::cameraLess;
    shape.phoneDetection = false;
    sessions.push_back(simulator.simulate(shape));
  }
  generated::storeSessions(store, sessions, store.allRules(), generated::generatedLocale());
}

TEST(SessionsEndToEnd, SessionsOfAGeneratedMonthAreListedNewestFirstAndEachOpensItsDetail) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  storeGeneratedMonth(desktop);
  const Json newest =
      sqlite3ToolRows(desktop.folders.database(), "SELECT id FROM focus_sessions ORDER BY started_at DESC LIMIT 20");
  ASSERT_EQ(newest.size(), 20u);
  RunningShell shell;
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sidebar.sessions"); }), "sidebar.sessions"));
  ASSERT_EQ(hook({"click", "sidebar.sessions"}).exitStatus, 0);
  const Json listed = dumpUntil([](const Json& dump) { return !namesStartingWith(dump, "sessionRow.").empty(); });
  EXPECT_TRUE(hasTitle(listed, "Sessions"));
  std::vector<std::string> expected;
  for (const Json& row : newest) expected.push_back("sessionRow." + row["id"].get<std::string>());
  // The scroll area holds every row, the ones below its fold too.
  EXPECT_EQ(namesStartingWith(listed, "sessionRow."), expected) << writeJson(listed);

  // The third newest: its detail, over the list.
  ASSERT_EQ(hook({"click", expected[2]}).exitStatus, 0);
  const Json detail = dumpUntil([](const Json& dump) { return mainShows(dump, "sessionDetailSheet"); });
  ASSERT_TRUE(mainShows(detail, "sessionDetailSheet")) << writeJson(detail);
  EXPECT_EQ(mainText(detail, "sessionDetailClose", "accessibleName"), "Close Session Detail");
  EXPECT_TRUE(mainShows(detail, "sessionVerdict"));
  EXPECT_TRUE(mainShows(detail, "sessionDetailTimeline"));
  EXPECT_FALSE(namesStartingWith(detail, "stateTile.").empty());
  const Json geometry = (*widget(detail, "mainWindow", "sessionDetailSheet"))["geometry"];
  EXPECT_EQ(geometry["width"], 720);
  EXPECT_EQ(geometry["height"], 560);

  ASSERT_EQ(hook({"key", "Escape"}).exitStatus, 0);
  EXPECT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionDetailSheet"); }),
                         "sessionDetailSheet"));
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(SessionsEndToEnd, ASessionsDetailOpensAtItsStopOnHomeAndAgainFromHomesRecentSessions) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell;
  ASSERT_NO_FATAL_FAILURE(startSessionThroughHomesPrompt());
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "homeStop"); }), "homeStop"));
  std::this_thread::sleep_for(1200ms);
  ASSERT_EQ(hook({"click", "homeStop"}).exitStatus, 0);

  // The stop opens the session in the history, its sheet over the list. The sheet can show
  // while the screens still change places, so the dump waits for both.
  const std::string id =
      sqlite3ToolRows(desktop.folders.database(), "SELECT id FROM focus_sessions")[0]["id"].get<std::string>();
  const Json stopped = dumpUntil(
      [&](const Json& dump) { return mainShows(dump, "sessionDetailSheet") && mainShows(dump, "sessionRow." + id); });
  ASSERT_TRUE(mainShows(stopped, "sessionDetailSheet")) << writeJson(stopped);
  EXPECT_TRUE(hasTitle(stopped, "Sessions"));
  EXPECT_TRUE(mainShows(stopped, "sessionRow." + id));
  EXPECT_EQ(namesStartingWith(stopped, "summaryFact."),
            (std::vector<std::string>{"summaryFact.Goal", "summaryFact.Primary Cause", "summaryFact.Interruptions",
                                      "summaryFact.Final State"}));
  EXPECT_TRUE(mainShows(stopped, "sessionDetailShare"));

  ASSERT_EQ(hook({"click", "sessionDetailClose"}).exitStatus, 0);
  ASSERT_FALSE(mainShows(dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionDetailSheet"); }),
                         "sessionDetailSheet"));
  ASSERT_EQ(hook({"click", "sidebar.home"}).exitStatus, 0);
  ASSERT_TRUE(
      mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "recentSessionRow"); }), "recentSessionRow"));
  ASSERT_EQ(hook({"click", "recentSessionRow"}).exitStatus, 0);
  const Json reopened = dumpUntil([](const Json& dump) { return mainShows(dump, "sessionDetailSheet"); });
  ASSERT_TRUE(mainShows(reopened, "sessionDetailSheet")) << writeJson(reopened);
  EXPECT_TRUE(hasTitle(reopened, "Sessions"));

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(SessionsEndToEnd, AChallengeRoomIsCreatedRefreshedAndGetsItsSessionsResultFromTheLoopbackService) {
  FakeHttpServer service;
  const std::string title = "<b>Duel</b> & <i>friends</i>";
  const std::string room = challengeRoomJson("room-7Qx2", title, "group", 30);
  const std::string roomPath = "/api/v1/challenges/room-7Qx2";
  service.reply("POST", "/api/v1/challenges",
                fakeHttpReply(201, roomEnvelopeJson(room, participantJson("p1", "host-secret-41", "Ada", "host"),
                                                    {participantJson("p1", "host-secret-41", "Ada", "host")})));
  // The refresh that follows the creation and the one by hand see the guest; the one after the
  // stop, the host's verified result.
  const std::string beforeResult = roomEnvelopeJson(room, std::nullopt,
                                                    {participantJson("p1", std::nullopt, "Ada", "host"),
                                                     participantJson("p2", std::nullopt, "<u>Grace</u>", "guest")});
  for (int i = 0; i < 2; ++i) service.replyOnce("GET", roomPath, fakeHttpReply(200, beforeResult));
  const std::string result =
      R"({"verification_level":"lanternmoss_app","completed":true,"title":"Duel","duration_seconds":2900,)"
      R"("focus_seconds":2530,"focus_percent":0.874,"distraction_seconds":120,"interruptions":1,"app_version":"0.1"})";
  service.reply("GET", roomPath,
                fakeHttpReply(200, roomEnvelopeJson(room, std::nullopt,
                                                    {participantJson("p1", std::nullopt, "Ada", "host", result),
                                                     participantJson("p2", std::nullopt, "<u>Grace</u>", "guest")})));
  service.reply("POST", roomPath + "/participants/me/status", fakeHttpReply(204));
  service.reply("POST", roomPath + "/participants/me/result", fakeHttpReply(204));

  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  RunningShell shell({}, {{"CHALLENGE_API_BASE_URL", service.url("/api/v1")}});
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sidebar.challenges"); }),
                        "sidebar.challenges"));
  ASSERT_EQ(hook({"click", "sidebar.challenges"}).exitStatus, 0);
  const Json screen = dumpUntil([](const Json& dump) { return mainShows(dump, "challengeCreateRoom"); });
  ASSERT_TRUE(mainShows(screen, "challengeCreateRoom"));
  // The name friends see, as the field shows it (the user's own name until changed), goes with the room.
  ASSERT_EQ(hook({"type", "challengeDisplayName", " of the lab"}).exitStatus, 0);
  const std::string shown = mainText(screen, "challengeDisplayName");
  const std::string name = shown.empty() ? "of the lab" : shown + " of the lab";
  ASSERT_EQ(hook({"click", "challengeCreateRoom"}).exitStatus, 0);

  const Json created = dumpUntil([](const Json& dump) { return mainShows(dump, "challengeRoomTitle"); });
  ASSERT_TRUE(mainShows(created, "challengeRoomTitle")) << writeJson(created);
  EXPECT_EQ(mainText(created, "challengeRoomTitle"), title);
  EXPECT_EQ((*widget(created, "mainWindow", "challengeRoomTitle"))["richText"], false);
  EXPECT_EQ(mainText(created, "challengeRoomMode"), "Group Sprint \u00b7 30 minutes");
  EXPECT_EQ(mainText(created, "challengeStatus"), "Group Sprint ready. Share the private link or start your session.");
  EXPECT_EQ(parseJson(service.requests()[0].body)["host_display_name"], name);

  ASSERT_EQ(hook({"click", "challengeRoomRefresh"}).exitStatus, 0);
  const Json refreshed = dumpUntil([](const Json& dump) { return mainShows(dump, "challengeParticipant.p2"); });
  ASSERT_TRUE(mainShows(refreshed, "challengeParticipant.p2")) << writeJson(refreshed);
  std::vector<std::string> names;
  for (const Json& entry : (*window(refreshed, "mainWindow"))["widgets"])
    if (entry["objectName"] == "challengeParticipantName") {
      names.push_back(entry["text"].get<std::string>());
      EXPECT_EQ(entry["richText"], false);
    }
  EXPECT_EQ(names, (std::vector<std::string>{"Ada", "<u>Grace</u>"}));

  // A verified session for the room, stopped from the toolbar: its result goes up, and the
  // refreshed room shows it.
  const ProcessResult start = hook({"click", "challengeStartSession"});
  ASSERT_EQ(start.exitStatus, 0) << start.output << writeJson(dumpUI());
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "toolbarStop"); }), "toolbarStop"));
  ASSERT_TRUE(service.waitForRequests(4));
  std::this_thread::sleep_for(1200ms);
  ASSERT_EQ(hook({"click", "toolbarStop"}).exitStatus, 0);
  // The stop shows the session's detail; back to the room.
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionDetailSheet"); }),
                        "sessionDetailSheet"));
  ASSERT_EQ(hook({"click", "sessionDetailClose"}).exitStatus, 0);
  dumpUntil([](const Json& dump) { return !mainShows(dump, "sessionDetailSheet"); });
  ASSERT_EQ(hook({"click", "sidebar.challenges"}).exitStatus, 0);
  const Json finished = dumpUntil([](const Json& dump) {
    for (const Json& entry : (*window(dump, "mainWindow"))["widgets"])
      if (entry["objectName"] == "challengeParticipantStatus" && entry["text"] == "00:42:10 focused \u00b7 87%")
        return true;
    return false;
  });
  std::vector<FakeHttpRequest> results;
  for (const FakeHttpRequest& request : service.requests())
    if (request.method == "POST" && request.path == roomPath + "/participants/me/result") results.push_back(request);
  ASSERT_EQ(results.size(), 1u) << writeJson(finished);
  const Json upload = parseJson(results[0].body);
  EXPECT_EQ(upload["participant_token"], "host-secret-41");
  EXPECT_EQ(upload["result"]["verification_level"], "lanternmoss_app");
  // A few seconds of a 30-minute room: verified, not completed.
  EXPECT_EQ(upload["result"]["completed"], false);
  std::vector<std::string> statuses;
  for (const Json& entry : (*window(finished, "mainWindow"))["widgets"])
    if (entry["objectName"] == "challengeParticipantStatus") statuses.push_back(entry["text"].get<std::string>());
  EXPECT_EQ(statuses, (std::vector<std::string>{"00:42:10 focused \u00b7 87%", "Joined"})) << writeJson(finished);

  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

TEST(SessionsEndToEnd, WithTheShippedConfigurationACreatedRoomFailsAsAnUnreachableServiceWouldAndNothingLeaves) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // No challenge service configured: the shipped one, under "invalid".
  RunningShell shell({}, {{"CHALLENGE_API_BASE_URL", std::nullopt}});
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sidebar.challenges"); }),
                        "sidebar.challenges"));
  ASSERT_EQ(hook({"click", "sidebar.challenges"}).exitStatus, 0);
  ASSERT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "challengeCreateRoom"); }),
                        "challengeCreateRoom"));
  ASSERT_EQ(hook({"click", "challengeCreateRoom"}).exitStatus, 0);
  const Json failed = dumpUntil(
      [](const Json& dump) { return mainText(dump, "challengeStatus") == "The server's name could not be resolved."; });
  EXPECT_EQ(mainText(failed, "challengeStatus"), "The server's name could not be resolved.") << writeJson(failed);
  EXPECT_FALSE(mainShows(failed, "challengeRoomTitle"));
  EXPECT_TRUE((*widget(failed, "mainWindow", "challengeCreateRoom"))["enabled"].get<bool>());
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0);
}

}  // namespace
}  // namespace lanternmoss::test
