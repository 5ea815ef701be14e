#pragma once

// The home screen's description of the current moment of a session: what its state pill says,
// the symbol and colour, the hero's headline and the line under it, how strongly the hero card
// is tinted, whether the live views pulse, and the key on which the hero animates. Also the
// hero's observation key and the rule that tells it focus has just been regained.

#include <optional>
#include <string>

#include "model/Vocabularies.hpp"
#include "ui/presenters/PresentedColor.hpp"
#include "ui/presenters/StatePillPresentation.hpp"

namespace lanternmoss {

class SessionView;

// What the hero watches; a change of any field is a change.
struct LiveHeroObservationKey {
  std::optional<std::string> sessionID{};
  std::optional<std::string> sessionStatusRawValue{};
  std::string stateRawValue = "unknown";
  std::string effectiveReason = "idle";

  static LiveHeroObservationKey of(const SessionView& coordinator);

  bool operator==(const LiveHeroObservationKey&) const = default;
};

struct HomeStatePresentation {
  SessionState state = SessionState::unknown;
  std::string title{};
  std::optional<std::string> systemImage{};
  PresentedColor tint{};
  std::string headline{};
  std::string detail{};
  std::optional<PresentedColor> accentTint{};
  double surfaceTintOpacity = 0;
  bool pulses = false;
  bool isEmphasized = false;
  double headlineSize = 24;
  std::string key{};

  // The presentation of the coordinator's current moment; `showsRecoveryCallout` is the hero's
  // flag for the three seconds after focus came back.
  static HomeStatePresentation of(const SessionView& coordinator, bool showsRecoveryCallout);

  // The fixed rows.
  static const HomeStatePresentation& readyPresentation();
  static const HomeStatePresentation& focusedPresentation();
  static const HomeStatePresentation& pausedPresentation();
  static const HomeStatePresentation& checkingCameraPresentation();
  static const HomeStatePresentation& checkingActivityPresentation();
  // The away row for a reason key: its detail and key follow the reason.
  static HomeStatePresentation awayPresentation(PresentedColor tint, const std::string& reasonKey);

  // The state pill that shows it (the hero's state card and the controls' state variant).
  StatePillPresentation pill() const { return {state, title, false, systemImage, tint}; }
  // The hero's flash colour and the breakdown bar's glow.
  PresentedColor flashTint() const { return accentTint.value_or(tint); }

  bool operator==(const HomeStatePresentation&) const = default;
};

// The warm yellow of the away, attention and return-to-camera rows.
inline constexpr SrgbColor kHomeAwayTint{0.86, 0.73, 0.22};

// Same running session, now focused, before in an attention, distraction, phone or away state
// (or under the hard-mode attention reason).
bool isFocusRecovery(const std::optional<LiveHeroObservationKey>& previous, const LiveHeroObservationKey& current);

}  // namespace lanternmoss
