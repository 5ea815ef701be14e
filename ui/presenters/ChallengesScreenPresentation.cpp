#include "ui/presenters/ChallengesScreenPresentation.hpp"

#include <algorithm>

#include "coordinator/SessionView.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingSessionTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

std::string stateWord(const ChallengeParticipant& participant) {
  switch (participant.state.value_or(ChallengeParticipantState::joined)) {
    case ChallengeParticipantState::ready:
      return "Ready";
    case ChallengeParticipantState::inSession:
      return "In session";
    case ChallengeParticipantState::completed:
      return "Completed";
    case ChallengeParticipantState::leftEarly:
      return "Left early";
    case ChallengeParticipantState::waiting:
      return "Waiting";
    case ChallengeParticipantState::joined:
      break;
  }
  return participant.role == "host" ? "Host joined" : "Joined";
}

std::string stateSymbol(const ChallengeParticipant& participant) {
  if (participant.result) return "checkmark.circle.fill"_symbol;
  switch (participant.state.value_or(ChallengeParticipantState::joined)) {
    case ChallengeParticipantState::ready:
      return "checkmark.circle"_symbol;
    case ChallengeParticipantState::leftEarly:
      return "xmark.circle"_symbol;
    case ChallengeParticipantState::inSession:
      return "timer"_symbol;
    case ChallengeParticipantState::joined:
    case ChallengeParticipantState::completed:
    case ChallengeParticipantState::waiting:
      break;
  }
  return "person.crop.circle"_symbol;
}

ChallengeRoomCardPresentation roomCard(const LocalChallengeRoom& local, const SessionView& coordinator) {
  const ChallengeRoom& room = local.room;
  const bool stale = coordinator.challenges.activeChallengeRoomIsStale.get();
  ChallengeRoomCardPresentation card;
  card.title = room.title;
  card.url = room.url;
  card.modeLine = ChallengesScreenPresentation::modeLabel(room.mode) + " \u00b7 " +
                  std::to_string(room.durationMinutes) + " minutes";
  card.shareSubject = ChallengesScreenPresentation::kRoomShareSubjectPrefix + room.title;
  card.startEnabled = !coordinator.live.currentSession.get() && !stale;
  card.showsSyncWarning = stale;
  for (const ChallengeParticipant& participant : coordinator.challenges.activeChallengeParticipants.get())
    card.participants.push_back(ChallengeParticipantRow::make(participant));
  return card;
}

}  // namespace

std::string ChallengeParticipantRow::participantResultText(const ChallengeParticipant& participant) {
  if (!participant.result) return stateWord(participant);
  const ChallengeVerifiedResult& result = *participant.result;
  // A count below one second is no focused time; percentText holds a value the service sends
  // beyond its range at the range's end.
  const double focused = result.focusSeconds < 1 ? 0 : static_cast<double>(result.focusSeconds);
  return clockDurationText(focused) + " focused \u00b7 " + percentText(result.focusPercent);
}

ChallengeParticipantRow ChallengeParticipantRow::make(const ChallengeParticipant& participant) {
  ChallengeParticipantRow row;
  row.participantID = participant.participantID;
  row.displayName = participant.displayName;
  row.statusText = participantResultText(participant);
  row.systemImage = stateSymbol(participant);
  row.tint = participant.result ? NamedColor::green : NamedColor::secondary;
  return row;
}

std::string ChallengesScreenPresentation::modeLabel(ChallengeRoomMode mode) {
  return mode == ChallengeRoomMode::group ? "Group Sprint" : "1v1 Challenge";
}

std::string ChallengesScreenPresentation::joinPlaceholder(const Url& challengeAPIBase) {
  return "https://" + challengeAPIBase.host + "/c/...";
}

std::int64_t ChallengesScreenPresentation::steppedDuration(std::int64_t minutes, int steps) {
  return std::clamp(minutes + steps * kDurationStepMinutes, kMinimumDurationMinutes, kMaximumDurationMinutes);
}

ChallengesScreenPresentation ChallengesScreenPresentation::of(const SessionView& coordinator) {
  const ChallengeState& challenges = coordinator.challenges;
  const bool busy = challenges.isChallengeBusy.get();
  ChallengesScreenPresentation screen;
  screen.statusText = challenges.challengeStatusMessage.get();
  screen.createEnabled = !busy;
  screen.joinEnabled = !busy;
  const std::vector<SessionSnapshot>& recent = coordinator.history.recentSessions.get();
  screen.proofEnabled = !busy && std::any_of(recent.begin(), recent.end(), [](const SessionSnapshot& snapshot) {
    return snapshot.session.status == SessionStatus::stopped;
  });
  screen.durationLabel = "Duration: " + std::to_string(challenges.challengeDraftDurationMinutes.get()) + " min";
  if (const auto& proof = challenges.latestSharedSessionProof.get()) screen.proofURL = proof->url;
  if (const auto& room = challenges.activeChallengeRoom.get()) screen.room = roomCard(*room, coordinator);
  return screen;
}

}  // namespace lanternmoss
