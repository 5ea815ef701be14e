#pragma once

// The rules of a verified challenge result that do not depend on the coordinator's state.

#include <cstdint>
#include <string>

#include "platform/BundleInfo.hpp"

namespace lanternmoss {

// A session counts as completed when it lasted at least 95% of the room's planned length,
// cut to whole seconds (2565 s for 45 minutes); a room without a planned length completes
// every session. Only the duration decides.
bool challengeResultCompleted(std::int64_t durationSeconds, std::int64_t plannedMinutes);

// "0.1 (1)": the version and the build number of the information files, each "unknown" when
// it is missing or not text.
std::string appVersionString(const BundleInfo& bundle);

}  // namespace lanternmoss
