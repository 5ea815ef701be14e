#pragma once

// The first-tap rule of the session-mode cards, the same for every host of them (the start
// prompt, the home screen's start card): the first tap ever on a mode opens its explainer by
// itself, later taps only select it. The markers are Bools in the user defaults under the
// mode's first-tap key, so a mode explained in one host is explained in every other.

#include "model/Vocabularies.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

class UserDefaults;

class SessionModeFirstTap {
 public:
  explicit SessionModeFirstTap(UserDefaults& defaults);

  // Absent reads as false.
  bool hasExplained(FocusSessionMode mode) const;
  // A tap on the mode's card, which the host has just selected: true when this was its first
  // tap, and the marker is now set; the host then opens the explainer.
  bool explainsOnTap(FocusSessionMode mode);
  // The explainer opened some other way (the info button): the marker is set if it is not.
  void markExplained(FocusSessionMode mode);

 private:
  UserDefaults& defaults_;
  Logger logger_;
};

}  // namespace lanternmoss
