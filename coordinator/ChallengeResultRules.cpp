#include "coordinator/ChallengeResultRules.hpp"

#include <limits>

#include "services/TelemetryCommonProperties.hpp"

namespace lanternmoss {

bool challengeResultCompleted(std::int64_t durationSeconds, std::int64_t plannedMinutes) {
  if (plannedMinutes <= 0) return true;
  // 95% of 60 s is exactly 57 s, so the cut to whole seconds never drops anything, and no
  // floating-point product can land just below 2565 for 45 minutes.
  constexpr std::int64_t kSecondsPerPlannedMinute = 57;
  if (plannedMinutes > std::numeric_limits<std::int64_t>::max() / kSecondsPerPlannedMinute) return false;
  return durationSeconds >= plannedMinutes * kSecondsPerPlannedMinute;
}

std::string appVersionString(const BundleInfo& bundle) {
  const AppVersionAndBuild version = appVersionAndBuild(bundle);
  return version.version.value_or("unknown") + " (" + version.build.value_or("unknown") + ")";
}

}  // namespace lanternmoss
