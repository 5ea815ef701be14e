#pragma once

#include <cstdint>
#include <optional>

#include "model/Date.hpp"
#include "services/TelemetryCommonProperties.hpp"

namespace lanternmoss {

// Which launch-retention events are due: the install once, and the first returns on a later
// calendar day and seven or more days after the first launch, each once.
struct ValidationTelemetryLaunchPlan {
  Date firstLaunchAt = 0;
  std::int64_t daysSinceFirstLaunch = 0;
  bool shouldTrackInstall = false;
  bool shouldTrackDay1Return = false;
  bool shouldTrackDay7Return = false;

  // `firstLaunch` absent means this launch is the first. Days are whole calendar days in
  // the user's calendar; one that cannot be placed, or a clock set back, counts as 0.
  static ValidationTelemetryLaunchPlan make(std::optional<Date> firstLaunch, std::optional<Date> installTrackedAt,
                                            std::optional<Date> day1TrackedAt, std::optional<Date> day7TrackedAt,
                                            Date now, const StartOfDay& startOfDay);

  bool operator==(const ValidationTelemetryLaunchPlan&) const = default;
};

}  // namespace lanternmoss
