#pragma once

// The short titles of reason codes, shared by the session panel's reason line and the
// analytics' source lists.

#include <optional>
#include <string_view>

namespace lanternmoss {

// "Waiting for camera", "Distracting app", ...; none for a code without a title of its own
// (the reasons of focused time, manual pauses, any unknown text).
std::optional<std::string_view> titleForReason(std::string_view code);

}  // namespace lanternmoss
