#include "coordinator/ChallengeRooms.hpp"

#include <algorithm>
#include <limits>

#include "coordinator/ChallengeDisplayName.hpp"
#include "coordinator/ChallengeResultRules.hpp"
#include "coordinator/ChallengeTokens.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "model/TextLimits.hpp"
#include "services/ChallengeService.hpp"

namespace lanternmoss {

namespace {

constexpr std::string_view kChallengesSurface = "challenges_tab";
constexpr std::string_view kChallengeSessionSurface = "challenge_session";
constexpr std::string_view kChallengeNotFoundCode = "challenge_not_found";
constexpr std::string_view kVerificationLevel = "lanternmoss_app";
// The spacing of status updates, on the coordinator's clock.
constexpr double kChallengeHeartbeatInterval = 30;

constexpr std::string_view kNoTokenMessage = "Paste a private challenge link or token first.";

// What the status says of a token that names no room: what is wrong with it, never the token.
std::string refusalOfToken(ChallengeTokenProblem problem) {
  switch (problem) {
    case ChallengeTokenProblem::empty:
      return std::string(kNoTokenMessage);
    case ChallengeTokenProblem::notOneSegment:
      return "This challenge token holds a \"/\" or is only dots, and no room's token does. Copy the private "
             "challenge link again.";
    case ChallengeTokenProblem::tooLong:
      return "This challenge token is longer than " + std::to_string(TextLimit::challengeLink) +
             " characters, and no room's token is. Copy the private challenge link again.";
    case ChallengeTokenProblem::controlCharacter:
      return "This challenge token holds line breaks, tabs or other control characters, and no room's token does. "
             "Copy the private challenge link again.";
  }
  return std::string(kNoTokenMessage);
}

TelemetryPropertyValues surface(std::string_view surfaceID) {
  return {{TelemetryPropertyKey::surfaceID, std::string(surfaceID)}};
}

std::string modeLabel(ChallengeRoomMode mode) {
  return mode == ChallengeRoomMode::group ? "Group Sprint" : "1v1 Challenge";
}

bool isChallengeNotFound(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ChallengeServiceError& serviceError) {
    return serviceError.reason() == ChallengeServiceError::Reason::serverError &&
           serviceError.serverCode() == kChallengeNotFoundCode;
  } catch (...) {
    return false;
  }
}

}  // namespace

// ---- display name and rooms --------------------------------------------------------------

void ChallengeRooms::saveChallengeDisplayName() {
  storeChallengeDisplayName();
  coordinator_.challenges.challengeStatusMessage.set("Display name saved.");
}

std::string ChallengeRooms::storeChallengeDisplayName() {
  const std::string name = normalizedChallengeDisplayName(coordinator_.challenges.challengeDisplayName.get());
  coordinator_.challenges.challengeDisplayName.set(name);
  try {
    coordinator_.dependencies_.userDefaults->setString(std::string(kChallengeDisplayNameDefaultsKey), name);
  } catch (const std::exception& error) {
    // The name still serves this time; only the next launch would miss it.
    coordinator_.reportError(error);
  }
  return name;
}

void ChallengeRooms::createChallengeRoom() {
  const std::string displayName = storeChallengeDisplayName();
  const std::string title = normalizedChallengeTitle(coordinator_.challenges.challengeDraftTitle.get());
  coordinator_.challenges.challengeDraftTitle.set(title);
  coordinator_.challenges.isChallengeBusy.set(true);
  coordinator_.challenges.challengeStatusMessage.set("Creating challenge room...");
  runChallengeTask([title, displayName](SessionCoordinator& self) {
    self.challengeService_->createRoom(
        self.challenges.challengeDraftMode.get(), title, self.challenges.challengeDraftDurationMinutes.get(),
        std::nullopt, displayName, [weak = self.weak_from_this()](ServiceResult<LocalChallengeRoom> result) {
          const auto coordinator = weak.lock();
          if (!coordinator) return;
          ChallengeState& state = coordinator->challenges;
          if (!result.ok()) {
            state.challengeStatusMessage.set(coordinator->challengeRooms_->reportChallengeError(result.error()));
            state.isChallengeBusy.set(false);
            return;
          }
          const LocalChallengeRoom& room = result.value();
          coordinator->challengeRooms_->applyNewChallengeRoom(room);
          state.challengeStatusMessage.set(modeLabel(room.room.mode) +
                                           " ready. Share the private link or start your session.");
          coordinator->telemetry_->capture(room.room.mode == ChallengeRoomMode::group
                                               ? TelemetryEventName::groupSessionCreated
                                               : TelemetryEventName::challengeCreated,
                                           surface(kChallengesSurface));
          // The room as created stands when this refresh fails.
          coordinator->challengeRooms_->refreshActiveChallengeRoom([weak](const ServiceResult<Done>&) {
            if (const auto owner = weak.lock()) owner->challenges.isChallengeBusy.set(false);
          });
        });
  });
}

void ChallengeRooms::joinChallengeRoom() {
  const std::string token = lanternmoss::parseChallengeToken(coordinator_.challenges.challengeJoinToken.get());
  if (token.empty()) {
    coordinator_.challenges.challengeStatusMessage.set(std::string(kNoTokenMessage));
    return;
  }
  if (const std::optional<LocalChallengeRoom>& active = coordinator_.challenges.activeChallengeRoom.get();
      active && active->room.token == token) {
    coordinator_.challenges.challengeStatusMessage.set("Already joined " + active->room.title +
                                                       ". Refreshed current room.");
    refreshChallengeRoomTaskEntry();
    return;
  }
  // The token becomes a segment of the request path: one that would lead elsewhere on the
  // service (a "/", "..") names no room, nor one that no link could carry.
  if (const std::optional<ChallengeTokenProblem> problem = challengeTokenProblem(token)) {
    coordinator_.challenges.challengeStatusMessage.set(refusalOfToken(*problem));
    return;
  }
  const std::string displayName = storeChallengeDisplayName();
  coordinator_.challenges.isChallengeBusy.set(true);
  coordinator_.challenges.challengeStatusMessage.set("Joining challenge room...");
  runChallengeTask([token, displayName](SessionCoordinator& self) {
    self.challengeService_->joinRoom(
        token, displayName, [weak = self.weak_from_this(), token](ServiceResult<LocalChallengeRoom> result) {
          const auto coordinator = weak.lock();
          if (!coordinator) return;
          ChallengeState& state = coordinator->challenges;
          if (!result.ok()) {
            state.challengeStatusMessage.set(
                coordinator->challengeRooms_->reportChallengeError(result.error(), {token}));
            state.isChallengeBusy.set(false);
            return;
          }
          const LocalChallengeRoom& room = result.value();
          coordinator->challengeRooms_->applyNewChallengeRoom(room);
          state.challengeStatusMessage.set("Joined " + room.room.title +
                                           ". Start a verified Lanternmoss session when ready.");
          coordinator->telemetry_->capture(TelemetryEventName::challengeJoined, surface(kChallengesSurface));
          coordinator->challengeRooms_->refreshActiveChallengeRoom([weak](const ServiceResult<Done>&) {
            if (const auto owner = weak.lock()) owner->challenges.isChallengeBusy.set(false);
          });
        });
  });
}

void ChallengeRooms::applyNewChallengeRoom(const LocalChallengeRoom& room) {
  coordinator_.challenges.activeChallengeRoom.set(room);
  coordinator_.challenges.activeChallengeParticipants.set({room.participant});
  coordinator_.challenges.activeChallengeSessionID.set(std::nullopt);
  coordinator_.challenges.activeChallengeRoomIsStale.set(false);
  coordinator_.challenges.latestSharedSessionProof.set(std::nullopt);
}

void ChallengeRooms::forgetActiveChallengeRoom() {
  coordinator_.challenges.activeChallengeRoom.set(std::nullopt);
  coordinator_.challenges.activeChallengeParticipants.set({});
  coordinator_.challenges.activeChallengeSessionID.set(std::nullopt);
  coordinator_.challenges.activeChallengeRoomIsStale.set(false);
}

void ChallengeRooms::refreshActiveChallengeRoom(ServiceCompletion<Done> completion) {
  const std::optional<LocalChallengeRoom>& active = coordinator_.challenges.activeChallengeRoom.get();
  if (!active) {
    completion(Done{});
    return;
  }
  const std::string token = active->room.token;
  coordinator_.challengeService_->fetchRoom(token, [weak = coordinator_.weak_from_this(), token,
                                                    completion = std::move(completion)](
                                                       ServiceResult<ChallengeRoomEnvelope> result) {
    const auto coordinator = weak.lock();
    if (!coordinator) return;
    ChallengeState& state = coordinator->challenges;
    const std::optional<LocalChallengeRoom> current = state.activeChallengeRoom.get();
    // Another room was created or joined, or this one forgotten, while the answer was on its
    // way: it no longer says anything about the active room.
    if (!current || current->room.token != token) {
      completion(Done{});
      return;
    }
    if (!result.ok()) {
      completion(ServiceResult<Done>::failure(result.error()));
      return;
    }
    const ChallengeRoomEnvelope& envelope = result.value();
    const ChallengeParticipant& own = current->participant;
    std::vector<ChallengeParticipant> participants;
    for (const ChallengeParticipant& entry : envelope.participants.value_or(std::vector<ChallengeParticipant>{}))
      participants.push_back(mergeLocalParticipant(entry, own));
    state.activeChallengeParticipants.set(participants);
    state.activeChallengeRoomIsStale.set(false);
    const auto listed = std::find_if(participants.begin(), participants.end(), [&](const ChallengeParticipant& entry) {
      return entry.participantID == own.participantID;
    });
    state.activeChallengeRoom.set(LocalChallengeRoom{envelope.challenge, listed != participants.end() ? *listed : own});
    completion(Done{});
  });
}

ChallengeParticipant ChallengeRooms::mergeLocalParticipant(const ChallengeParticipant& refreshed,
                                                           const ChallengeParticipant& own) {
  if (refreshed.participantID != own.participantID || refreshed.participantToken || !own.participantToken)
    return refreshed;
  ChallengeParticipant merged = refreshed;
  merged.participantToken = own.participantToken;
  return merged;
}

void ChallengeRooms::handleChallengeRefreshFailure(std::exception_ptr error) {
  coordinator_.challenges.challengeStatusMessage.set(reportChallengeError(error));
  if (isChallengeNotFound(error)) {
    forgetActiveChallengeRoom();
    return;
  }
  coordinator_.challenges.activeChallengeRoomIsStale.set(coordinator_.challenges.activeChallengeRoom.get().has_value());
}

void ChallengeRooms::refreshChallengeRoomTaskEntry() {
  runChallengeTask([](SessionCoordinator& self) {
    self.challengeRooms_->refreshActiveChallengeRoom([weak = self.weak_from_this()](const ServiceResult<Done>& result) {
      if (result.ok()) return;
      if (const auto coordinator = weak.lock())
        coordinator->challengeRooms_->handleChallengeRefreshFailure(result.error());
    });
  });
}

// ---- opened links --------------------------------------------------------------------------

bool ChallengeRooms::handleChallengeURL(std::string_view url) {
  const std::optional<ChallengeLink> link = challengeLink(url);
  if (!link) return false;
  if (!link->token) return true;
  coordinator_.interface.selectedDestination.set(AppDestination::challenges);
  // Judged as the join will judge it, now: a token that names no room is said to be wrong at
  // once, and the join field keeps what the user had there.
  if (const std::optional<ChallengeTokenProblem> problem =
          challengeTokenProblem(lanternmoss::parseChallengeToken(*link->token))) {
    coordinator_.challenges.challengeStatusMessage.set(
        problem == ChallengeTokenProblem::empty ? "This private challenge link holds no token. Copy the link again."
                                                : refusalOfToken(*problem));
    return true;
  }
  coordinator_.challenges.challengeJoinToken.set(*link->token);
  coordinator_.challenges.challengeStatusMessage.set("Private challenge link loaded. Join it from the Challenges tab.");
  return true;
}

// ---- the room's session ------------------------------------------------------------------

void ChallengeRooms::startChallengeSession() {
  const std::optional<LocalChallengeRoom> room = coordinator_.challenges.activeChallengeRoom.get();
  const auto refuse = [this](std::string_view message) {
    coordinator_.challenges.challengeStatusMessage.set(std::string(message));
  };
  if (!room) return refuse("Create or join a challenge room first.");
  if (coordinator_.challenges.activeChallengeRoomIsStale.get())
    return refuse("Refresh this challenge room before starting. Status sync is currently unavailable.");
  if (!room->participant.participantToken)
    return refuse("Rejoin this challenge room before starting. Participant verification is missing.");
  if (coordinator_.live.currentSession.get())
    return refuse("Finish the current session before starting a challenge session.");

  // A failed start is shown in the banner and reported there.
  coordinator_.confirmSessionStartPrompt(room->room.title, std::nullopt, std::nullopt,
                                         coordinator_.interface.sessionStartMode.get(),
                                         std::string(kChallengesSurface));
  const std::optional<FocusSessionRecord>& session = coordinator_.live.currentSession.get();
  if (!session) return;
  coordinator_.challenges.activeChallengeSessionID.set(session->id);
  coordinator_.challenges.challengeStatusMessage.set("Challenge session started. Status sync is automatic.");
  sendChallengeStatus(ChallengeParticipantState::inSession);
  coordinator_.telemetry_->capture(TelemetryEventName::sessionStartedFromChallenge, surface(kChallengesSurface));
}

void ChallengeRooms::sendChallengeHeartbeatIfDue() {
  const std::optional<FocusSessionRecord>& session = coordinator_.live.currentSession.get();
  if (!session) return;
  const std::optional<std::string>& link = coordinator_.challenges.activeChallengeSessionID.get();
  if (!link || *link != session->id) return;
  const Date last = lastChallengeHeartbeatAt_.value_or(-std::numeric_limits<Date>::infinity());
  if (coordinator_.live.now.get() - last < kChallengeHeartbeatInterval) return;
  sendChallengeStatus(session->status == SessionStatus::running ? ChallengeParticipantState::inSession
                                                                : ChallengeParticipantState::waiting);
}

void ChallengeRooms::sendChallengeStatus(ChallengeParticipantState state) {
  const std::optional<LocalChallengeRoom>& room = coordinator_.challenges.activeChallengeRoom.get();
  if (!room || !room->participant.participantToken) return;
  const std::optional<FocusSessionRecord>& session = coordinator_.live.currentSession.get();
  if (!session) return;
  const Date now = coordinator_.live.now.get();
  // Set whatever the outcome, so a service that is down is asked again only after the spacing.
  lastChallengeHeartbeatAt_ = now;
  ChallengeStatusRequest request;
  request.participantToken = *room->participant.participantToken;
  request.state = state;
  // Wall-clock time since the start, paused time included.
  request.elapsedSeconds = roundedWholeSeconds(now - session->startedAt);
  request.focusSecondsSoFar = roundedWholeSeconds(coordinator_.live.currentBreakdown.get().focused);
  runChallengeTask([roomToken = room->room.token, request](SessionCoordinator& self) {
    self.challengeService_->postJSON(
        ChallengeService::statusUpdatePath(roomToken), request,
        [weak = self.weak_from_this(), roomToken,
         participantToken = request.participantToken](const ServiceResult<Done>& result) {
          if (result.ok()) return;
          // Nothing is shown: the next update follows after the spacing anyway.
          if (const auto coordinator = weak.lock())
            coordinator->challengeRooms_->reportChallengeError(result.error(), {roomToken, participantToken});
        });
  });
}

void ChallengeRooms::uploadChallengeResultAfterStop(const FocusSessionRecord& stoppedSession,
                                                    const SessionCompletedSummary& summary) {
  const std::optional<LocalChallengeRoom>& room = coordinator_.challenges.activeChallengeRoom.get();
  if (!room) return;
  const std::optional<std::string>& link = coordinator_.challenges.activeChallengeSessionID.get();
  if (!link || *link != stoppedSession.id) return;
  if (!room->participant.participantToken) return;
  const ChallengeVerifiedResult result = verifiedChallengeResult(stoppedSession, summary, room->room.durationMinutes);
  runChallengeTask([roomToken = room->room.token, participantToken = *room->participant.participantToken, result,
                    sessionID = stoppedSession.id](SessionCoordinator& self) {
    self.challengeService_->uploadResult(
        roomToken, participantToken, result,
        [weak = self.weak_from_this(), roomToken, participantToken, completed = result.completed,
         sessionID](const ServiceResult<Done>& outcome) {
          const auto coordinator = weak.lock();
          if (!coordinator) return;
          ChallengeState& state = coordinator->challenges;
          if (!outcome.ok()) {
            // The link stays, so the session is not sent again.
            state.challengeStatusMessage.set(
                coordinator->challengeRooms_->reportChallengeError(outcome.error(), {roomToken, participantToken}));
            return;
          }
          // A session started for the room since then keeps its own link.
          if (state.activeChallengeSessionID.get() == sessionID) state.activeChallengeSessionID.set(std::nullopt);
          state.challengeStatusMessage.set(completed ? "Challenge result uploaded."
                                                     : "Challenge result uploaded as left early.");
          coordinator->telemetry_->capture(TelemetryEventName::resultUploaded, surface(kChallengeSessionSurface));
          coordinator->telemetry_->capture(TelemetryEventName::challengeCompleted, surface(kChallengeSessionSurface));
          coordinator->challengeRooms_->refreshActiveChallengeRoom([](const ServiceResult<Done>&) {});
        });
  });
}

ChallengeVerifiedResult ChallengeRooms::verifiedChallengeResult(const FocusSessionRecord& session,
                                                                const SessionCompletedSummary& summary,
                                                                std::int64_t plannedMinutes) const {
  ChallengeVerifiedResult result;
  result.verificationLevel = std::string(kVerificationLevel);
  result.completed = challengeResultCompleted(summary.durationSeconds, plannedMinutes);
  result.title = sessionTitle(session.goalText, session.startedAt, coordinator_.dependencies_.locale);
  result.startedAt = session.startedAt;
  result.endedAt = session.endedAt.value_or(coordinator_.live.now.get());
  result.durationSeconds = summary.durationSeconds;
  result.focusSeconds = summary.focusedSeconds;
  result.focusPercent = summary.focusRate;
  // Phone, digital and away time; neutral, attention and unknown time are no distraction.
  result.distractionSeconds = summary.phoneSeconds + summary.distractionSeconds + summary.awaySeconds;
  result.interruptions = summary.interruptions;
  result.appVersion = appVersionString(*coordinator_.dependencies_.bundle);
  return result;
}

ChallengeVerifiedResult ChallengeRooms::verifiedResultFromSnapshot(const SessionSnapshot& snapshot) const {
  const Date end = snapshot.session.endedAt.value_or(coordinator_.live.now.get());
  return verifiedChallengeResult(snapshot.session,
                                 sessionCompletedSummaryOfBreakdown(snapshot.session, snapshot.breakdown, end), 0);
}

// ---- proofs --------------------------------------------------------------------------------

void ChallengeRooms::shareVerifiedSessionProof() {
  const std::vector<SessionSnapshot>& recent = coordinator_.history.recentSessions.get();
  const auto stopped = std::find_if(recent.begin(), recent.end(), [](const SessionSnapshot& snapshot) {
    return snapshot.session.status == SessionStatus::stopped;
  });
  if (stopped == recent.end()) {
    coordinator_.challenges.challengeStatusMessage.set("Complete a session before sharing verified session proof.");
    return;
  }
  const ChallengeVerifiedResult result = verifiedResultFromSnapshot(*stopped);
  const std::string title =
      sessionTitle(stopped->session.goalText, stopped->session.startedAt, coordinator_.dependencies_.locale);
  const std::string displayName = storeChallengeDisplayName();
  coordinator_.challenges.isChallengeBusy.set(true);
  coordinator_.challenges.challengeStatusMessage.set("Creating private session proof link...");
  runChallengeTask([result, title, displayName](SessionCoordinator& self) {
    self.challengeService_->shareSession(
        result, displayName, title, [weak = self.weak_from_this()](ServiceResult<SharedSessionProof> outcome) {
          const auto coordinator = weak.lock();
          if (!coordinator) return;
          ChallengeState& state = coordinator->challenges;
          if (!outcome.ok()) {
            state.challengeStatusMessage.set(coordinator->challengeRooms_->reportChallengeError(outcome.error()));
            state.isChallengeBusy.set(false);
            return;
          }
          state.latestSharedSessionProof.set(outcome.value());
          state.challengeStatusMessage.set("Private session proof link ready.");
          coordinator->telemetry_->capture(TelemetryEventName::sharedSessionCreated, surface(kChallengesSurface));
          state.isChallengeBusy.set(false);
        });
  });
}

// ---- tasks and errors ----------------------------------------------------------------------

void ChallengeRooms::runChallengeTask(std::function<void(SessionCoordinator&)> work) {
  coordinator_.mainLoop_.post([weak = coordinator_.weak_from_this(), work = std::move(work)] {
    if (const auto coordinator = weak.lock()) work(*coordinator);
  });
}

std::string ChallengeRooms::reportChallengeError(std::exception_ptr error, const std::vector<std::string>& tokens) {
  std::vector<std::string> secrets = tokens;
  if (const std::optional<LocalChallengeRoom>& room = coordinator_.challenges.activeChallengeRoom.get()) {
    secrets.push_back(room->room.token);
    if (room->participant.participantToken) secrets.push_back(*room->participant.participantToken);
  }
  for (const ChallengeParticipant& participant : coordinator_.challenges.activeChallengeParticipants.get())
    if (participant.participantToken) secrets.push_back(*participant.participantToken);
  // Longer tokens first, so one that contains another is taken out whole.
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string type = "unknown";
  std::string description = "Unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    type = errorTypeName(thrown);
    description = redactingChallengeTokens(thrown.what(), secrets);
  } catch (...) {
  }
  if (coordinator_.sentry_) coordinator_.sentry_->capture(type, description, {});
  return description;
}

}  // namespace lanternmoss
