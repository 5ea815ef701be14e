#include "coordinator/ValidationTelemetryLaunchPlan.hpp"

namespace lanternmoss {

ValidationTelemetryLaunchPlan ValidationTelemetryLaunchPlan::make(std::optional<Date> firstLaunch,
                                                                  std::optional<Date> installTrackedAt,
                                                                  std::optional<Date> day1TrackedAt,
                                                                  std::optional<Date> day7TrackedAt, Date now,
                                                                  const StartOfDay& startOfDay) {
  ValidationTelemetryLaunchPlan plan;
  plan.firstLaunchAt = firstLaunch.value_or(now);
  plan.daysSinceFirstLaunch = daysSinceInstall(plan.firstLaunchAt, now, startOfDay);
  plan.shouldTrackInstall = !installTrackedAt;
  if (plan.daysSinceFirstLaunch >= 1) {
    plan.shouldTrackDay1Return = !day1TrackedAt;
    plan.shouldTrackDay7Return = plan.daysSinceFirstLaunch >= 7 && !day7TrackedAt;
  }
  return plan;
}

}  // namespace lanternmoss
