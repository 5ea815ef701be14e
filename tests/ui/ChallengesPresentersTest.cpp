// What the challenges screen shows of the coordinator: the participants' symbols and texts
// (a result before any state, the host's own word), the room card's line, sync warning and
// start button, the buttons a busy request or a missing stopped session disables, and the
// duration stepper's bounds.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/presenters/ChallengesScreenPresentation.hpp"

namespace lanternmoss::test {
namespace {

using C = NamedColor;
using Participant = ChallengeParticipantState;

ChallengeParticipant participant(std::optional<Participant> state, std::string role = "guest",
                                 std::optional<ChallengeVerifiedResult> result = std::nullopt) {
  ChallengeParticipant p;
  p.participantID = "p";
  p.displayName = "<b>Ada</b>";
  p.role = std::move(role);
  p.state = state;
  p.result = std::move(result);
  return p;
}

ChallengeVerifiedResult result(std::int64_t focusSeconds, double focusPercent) {
  ChallengeVerifiedResult value;
  value.focusSeconds = focusSeconds;
  value.focusPercent = focusPercent;
  return value;
}

TEST(ChallengeParticipantRow, AResultComesBeforeTheStateAndTheHostJoinsByItsOwnWord) {
  struct Case {
    const char* name;
    ChallengeParticipant participant;
    const char* text;
    const char* symbol;
    C tint;
  };
  const std::vector<Case> cases{
      {"a result", participant(Participant::completed, "guest", result(2530, 0.874)), "00:42:10 focused \u00b7 87%",
       "checkmark.circle.fill", C::green},
      {"a result after leaving early", participant(Participant::leftEarly, "guest", result(60, 0.5)),
       "00:01:00 focused \u00b7 50%", "checkmark.circle.fill", C::green},
      {"no focused time", participant(std::nullopt, "guest", result(0, 0)), "00:00:00 focused \u00b7 0%",
       "checkmark.circle.fill", C::green},
      {"negative focused time", participant(std::nullopt, "guest", result(-40, 0.2)), "00:00:00 focused \u00b7 20%",
       "checkmark.circle.fill", C::green},
      {"a percentage beyond any range",
       participant(std::nullopt, "guest", result(10, std::numeric_limits<double>::infinity())),
       "00:00:10 focused \u00b7 9223372036854775807%", "checkmark.circle.fill", C::green},
      {"ready", participant(Participant::ready), "Ready", "checkmark.circle", C::secondary},
      {"left early", participant(Participant::leftEarly), "Left early", "xmark.circle", C::secondary},
      {"in session", participant(Participant::inSession), "In session", "timer", C::secondary},
      {"completed without a result", participant(Participant::completed), "Completed", "person.crop.circle",
       C::secondary},
      {"waiting", participant(Participant::waiting), "Waiting", "person.crop.circle", C::secondary},
      {"joined", participant(Participant::joined), "Joined", "person.crop.circle", C::secondary},
      {"the host, joined", participant(Participant::joined, "host"), "Host joined", "person.crop.circle", C::secondary},
      {"the host without a state", participant(std::nullopt, "host"), "Host joined", "person.crop.circle",
       C::secondary},
      {"a role that only looks like the host's", participant(std::nullopt, "Host"), "Joined", "person.crop.circle",
       C::secondary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChallengeParticipantRow row = ChallengeParticipantRow::make(c.participant);
    EXPECT_EQ(row.statusText, c.text);
    EXPECT_EQ(row.systemImage, c.symbol);
    EXPECT_EQ(row.tint, c.tint);
    EXPECT_EQ(row.displayName, "<b>Ada</b>");
  }
}

TEST(ChallengesScreenPresentation, TheStepperHoldsItsBoundsAndTheModesTheirLabels) {
  struct Case {
    std::int64_t from;
    int steps;
    std::int64_t to;
  };
  for (const Case& c : std::vector<Case>{{45, 1, 50}, {45, -1, 40}, {180, 1, 180}, {5, -1, 5}, {175, 3, 180}}) {
    EXPECT_EQ(ChallengesScreenPresentation::steppedDuration(c.from, c.steps), c.to) << c.from << " " << c.steps;
  }
  EXPECT_EQ(ChallengesScreenPresentation::modeLabel(ChallengeRoomMode::challenge), "1v1 Challenge");
  EXPECT_EQ(ChallengesScreenPresentation::modeLabel(ChallengeRoomMode::group), "Group Sprint");
  EXPECT_EQ(ChallengesScreenPresentation::joinPlaceholder(*parseUrl("https://api.example.org/api/v1")),
            "https://api.example.org/c/...");
}

class ChallengesScreenPresentationTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.launch(); }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  ChallengesScreenPresentation presentation() { return ChallengesScreenPresentation::of(coordinator()); }
  void recent(std::vector<SessionStatus> statuses) {
    std::vector<SessionSnapshot> snapshots;
    for (SessionStatus status : statuses) {
      SessionSnapshot snapshot;
      snapshot.session.id = std::to_string(snapshots.size());
      snapshot.session.status = status;
      snapshots.push_back(snapshot);
    }
    coordinator().history.recentSessions.set(snapshots);
  }

  CoordinatorHarness harness;
};

TEST_F(ChallengesScreenPresentationTest, BusyDisablesCreateJoinAndProofAndTheProofNeedsAStoppedSession) {
  struct Case {
    const char* name;
    bool busy;
    std::vector<SessionStatus> recent;
    bool proof;
  };
  using St = SessionStatus;
  const std::vector<Case> cases{
      {"no sessions", false, {}, false},
      {"only a running and a paused session", false, {St::running, St::paused}, false},
      {"a stopped session after a running one", false, {St::running, St::stopped}, true},
      {"busy", true, {St::stopped}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coordinator().challenges.isChallengeBusy.set(c.busy);
    recent(c.recent);
    const ChallengesScreenPresentation screen = presentation();
    EXPECT_EQ(screen.createEnabled, !c.busy);
    EXPECT_EQ(screen.joinEnabled, !c.busy);
    EXPECT_EQ(screen.proofEnabled, c.proof);
  }
}

TEST_F(ChallengesScreenPresentationTest, TheRoomCardFollowsTheRoomTheSessionAndTheStaleFlag) {
  ChallengesScreenPresentation screen = presentation();
  EXPECT_EQ(screen.room, std::nullopt);
  EXPECT_EQ(screen.statusText, std::nullopt);
  EXPECT_EQ(screen.proofURL, std::nullopt);
  EXPECT_EQ(screen.durationLabel, "Duration: 45 min");

  LocalChallengeRoom room;
  room.room.title = "<i>Duel</i>";
  room.room.mode = ChallengeRoomMode::group;
  room.room.durationMinutes = 90;
  room.room.url = "https://challenges.example/c/room";
  coordinator().challenges.activeChallengeRoom.set(room);
  coordinator().challenges.challengeStatusMessage.set(std::string("Joined."));
  SharedSessionProof proof;
  proof.url = "https://challenges.example/s/proof";
  coordinator().challenges.latestSharedSessionProof.set(proof);
  screen = presentation();
  ASSERT_TRUE(screen.room);
  EXPECT_EQ(screen.room->title, "<i>Duel</i>");
  EXPECT_EQ(screen.room->url, "https://challenges.example/c/room");
  EXPECT_EQ(screen.room->modeLine, "Group Sprint \u00b7 90 minutes");
  EXPECT_EQ(screen.room->shareSubject, "Lanternmoss challenge: <i>Duel</i>");
  EXPECT_TRUE(screen.room->startEnabled);
  EXPECT_FALSE(screen.room->showsSyncWarning);
  EXPECT_TRUE(screen.room->participants.empty());
  EXPECT_EQ(screen.statusText, "Joined.");
  EXPECT_EQ(screen.proofURL, "https://challenges.example/s/proof");

  coordinator().challenges.activeChallengeParticipants.set(
      {participant(Participant::ready), participant(Participant::inSession)});
  coordinator().challenges.activeChallengeRoomIsStale.set(true);
  screen = presentation();
  EXPECT_FALSE(screen.room->startEnabled);
  EXPECT_TRUE(screen.room->showsSyncWarning);
  ASSERT_EQ(screen.room->participants.size(), 2u);
  EXPECT_EQ(screen.room->participants[1].statusText, "In session");

  // A paused session keeps the start disabled though the room is fresh again.
  coordinator().challenges.activeChallengeRoomIsStale.set(false);
  harness.start("Essay");
  coordinator().pauseSessionManually();
  ASSERT_TRUE(coordinator().isSessionPaused());
  EXPECT_FALSE(presentation().room->startEnabled);
}

}  // namespace
}  // namespace lanternmoss::test
