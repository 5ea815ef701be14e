#pragma once

// What the challenges screen shows of the coordinator's challenge state: the status line,
// which of its buttons may be pressed, the draft's duration, the proof link, and the active
// room's card with its participants' coarse status or verified result. Names and titles come
// from other people through the service: the views show them as plain text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Url.hpp"
#include "services/ChallengeWireTypes.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

class SessionView;

struct ChallengeParticipantRow {
  std::string participantID{};
  std::string displayName{};
  std::string statusText{};
  std::string systemImage{};
  NamedColor tint = NamedColor::secondary;

  static ChallengeParticipantRow make(const ChallengeParticipant& participant);
  // "00:42:10 focused · 87%" with a result; else the state's word ("Host joined" for the host).
  static std::string participantResultText(const ChallengeParticipant& participant);

  bool operator==(const ChallengeParticipantRow&) const = default;
};

struct ChallengeRoomCardPresentation {
  static constexpr const char* kTitle = "Active Room";
  static constexpr const char* kSyncWarning =
      "Challenge sync is unavailable. Refresh before starting a verified challenge session.";
  static constexpr const char* kNoParticipants = "No participant updates loaded yet.";
  static constexpr const char* kPrivacyNote =
      "Shared: joined/in-session/completed/left early, elapsed time, focused time, final focus percentage, and "
      "interruptions. Not shared: camera frames, screenshots, websites, app names, or raw timelines.";

  std::string title{};
  // The room's link: the card's subtitle, and what its share and open controls offer.
  std::string url{};
  // "1v1 Challenge · 45 minutes".
  std::string modeLine{};
  std::string shareSubject{};
  // Not while a session is current or the room is stale.
  bool startEnabled = false;
  bool showsSyncWarning = false;
  std::vector<ChallengeParticipantRow> participants{};

  bool operator==(const ChallengeRoomCardPresentation&) const = default;
};

struct ChallengesScreenPresentation {
  static constexpr int kMaximumWidth = 980;
  static constexpr std::int64_t kMinimumDurationMinutes = 5;
  static constexpr std::int64_t kMaximumDurationMinutes = 180;
  static constexpr std::int64_t kDurationStepMinutes = 5;
  static constexpr const char* kProofShareSubject = "Lanternmoss verified session";
  static constexpr const char* kRoomShareSubjectPrefix = "Lanternmoss challenge: ";

  std::optional<std::string> statusText{};
  bool createEnabled = true;
  bool joinEnabled = true;
  // Also needs a stopped session among the recent ones: the proof is made of the first.
  bool proofEnabled = false;
  // "Duration: 45 min".
  std::string durationLabel{};
  std::optional<std::string> proofURL{};
  std::optional<ChallengeRoomCardPresentation> room{};

  static ChallengesScreenPresentation of(const SessionView& coordinator);

  // The join field's example, a private link on the host of the deployment's challenge service:
  // "https://<host>/c/...".
  static std::string joinPlaceholder(const Url& challengeAPIBase);
  // "1v1 Challenge", "Group Sprint".
  static std::string modeLabel(ChallengeRoomMode mode);
  // The stepper's value after `steps` presses (negative: down), held within 5 to 180.
  static std::int64_t steppedDuration(std::int64_t minutes, int steps);

  bool operator==(const ChallengesScreenPresentation&) const = default;
};

}  // namespace lanternmoss
