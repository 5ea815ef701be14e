#pragma once

#include <array>
#include <string_view>

#include "model/RawValue.hpp"

namespace lanternmoss {

// Whether the live signals are being collected: not before a session (standby), not while
// the session waits for the user (paused), otherwise yes (active).
enum class SignalPhase { standby, paused, active };

template <>
struct RawValues<SignalPhase> {
  static constexpr std::string_view typeName = "SignalPhase";
  static constexpr std::array table{rawCase(SignalPhase::standby, "standby"), rawCase(SignalPhase::paused, "paused"),
                                    rawCase(SignalPhase::active, "active")};
  static constexpr bool withoutJsonCoding = true;
};

}  // namespace lanternmoss
