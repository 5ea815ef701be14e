#pragma once

// Turns one moment's inputs into the session's state at that moment, a reason code and the
// evidence behind it. Pure: what persists between evaluations (the violation count, the
// phone-policy phase, the rule classification) reaches it through the input.

#include <optional>

#include "model/StateEngineTypes.hpp"

namespace lanternmoss {

class StateEngine {
 public:
  // No decision exactly when the input holds no session. Never fails; the decision never
  // asks for an automatic pause.
  static std::optional<StateEngineDecision> evaluate(const StateEngineInput& input);
};

}  // namespace lanternmoss
