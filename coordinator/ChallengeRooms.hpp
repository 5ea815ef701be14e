#pragma once

// Challenges: the display name, creating, joining and refreshing a room, opened challenge
// links, the room's verified session with its status updates, the result after it stops, and
// proof links of finished sessions. Every outcome and error goes to challengeStatusMessage;
// network work runs in tasks on the main loop that hold the coordinator weakly. Tokens are never
// logged, and are taken out of every error text that is shown or reported. Owned by the
// coordinator; main thread only.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coordinator/SessionCompletedSummary.hpp"
#include "model/AnalyticsSnapshots.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
#include "services/ChallengeService.hpp"
#include "services/ChallengeWireTypes.hpp"

namespace lanternmoss {

class SessionCoordinator;

class ChallengeRooms {
 public:
  // The coordinator owns the part and outlives it.
  explicit ChallengeRooms(SessionCoordinator& coordinator) : coordinator_(coordinator) {}
  ChallengeRooms(const ChallengeRooms&) = delete;
  ChallengeRooms& operator=(const ChallengeRooms&) = delete;

  // Normalises the display name, stores it in the user defaults and says so.
  void saveChallengeDisplayName();
  // Creates a room from the drafts; the room becomes the active one.
  void createChallengeRoom();
  // Joins the room named in the join field, or refreshes the active room when it names that.
  void joinChallengeRoom();
  // Starts the active room's verified session through the start prompt, after four checks.
  void startChallengeSession();
  // True for a link of the application's scheme with host "challenge", token or not; a token
  // fills the join field and selects the challenges screen.
  bool handleChallengeURL(std::string_view url);
  // Fetches the active room and applies it, keeping the own participant's token; completes at
  // once without a room. The error is handed on, nothing changed. An answer about a room that
  // is no longer the active one is dropped.
  void refreshActiveChallengeRoom(ServiceCompletion<Done> completion);
  // A failed refresh asked for by the user: reported and shown; "challenge_not_found" forgets
  // the room, any other error marks it stale.
  void handleChallengeRefreshFailure(std::exception_ptr error);
  // The refresh task of the room card's Refresh button and of a join with the active token.
  void refreshChallengeRoomTaskEntry();
  // The refreshed entry, with the own participant's token put in when the service left it out.
  static ChallengeParticipant mergeLocalParticipant(const ChallengeParticipant& refreshed,
                                                    const ChallengeParticipant& own);
  // Posts the own participant's state, elapsed and focused seconds for the current session.
  void sendChallengeStatus(ChallengeParticipantState state);
  // The verified result of a stored session for a room planned to last `plannedMinutes`.
  ChallengeVerifiedResult verifiedChallengeResult(const FocusSessionRecord& session,
                                                  const SessionCompletedSummary& summary,
                                                  std::int64_t plannedMinutes) const;
  // A proof's result: always completed, ending now when the session has no end.
  ChallengeVerifiedResult verifiedResultFromSnapshot(const SessionSnapshot& snapshot) const;
  // Makes a private proof link from the newest stopped session.
  void shareVerifiedSessionProof();
  // The heartbeat, last step of the tick, and the result after each stop.
  void sendChallengeHeartbeatIfDue();
  void uploadChallengeResultAfterStop(const FocusSessionRecord& stoppedSession, const SessionCompletedSummary& summary);

 private:
  // Steps 1 and 2 of saving the display name; returns the normalised name.
  std::string storeChallengeDisplayName();
  // A created or joined room becomes the active one; the old room's session link and the
  // last proof are dropped.
  void applyNewChallengeRoom(const LocalChallengeRoom& room);
  void forgetActiveChallengeRoom();
  // Runs `work` on the main loop later, unless the coordinator is gone by then.
  void runChallengeTask(std::function<void(SessionCoordinator&)> work);
  // Reports the error with no tags and returns its description, both without any token the
  // coordinator knows of or the caller names.
  std::string reportChallengeError(std::exception_ptr error, const std::vector<std::string>& tokens = {});

  SessionCoordinator& coordinator_;
  // When the last status update was sent, on the coordinator's clock.
  std::optional<Date> lastChallengeHeartbeatAt_;
};

}  // namespace lanternmoss
