#include "services/TelemetryPolicy.hpp"

#include "services/TelemetryKeys.hpp"

namespace lanternmoss {

TelemetryPolicy TelemetryPolicy::current(const BundleInfo& bundle, const Environment& environment,
                                         bool respectTestHost) {
  if (isTelemetryKillSwitchOn(environment)) return testPolicy();
  if (respectTestHost && isRunningUnderTestHost(environment)) return testPolicy();
  const auto text = [&](std::string_view key) { return telemetryKeyValue(key, environment, bundle); };
  const auto flag = [&](std::string_view key) { return parseBoolSetting(key, environment, bundle).value_or(false); };

  TelemetryPolicy policy;
  policy.distributionChannel =
      parseDistributionChannel(text("DISTRIBUTION_CHANNEL").value_or("debug")).value_or(DistributionChannel::debug);
  policy.telemetryMode =
      fromRawValue<TelemetryMode>(text("TELEMETRY_MODE").value_or("disabled")).value_or(TelemetryMode::disabled);
  policy.postHogEnabled = flag("POSTHOG_ENABLED");
  policy.postHogDefaultEnabled = flag("POSTHOG_DEFAULT_ENABLED");
  policy.sentryEnabled = flag("SENTRY_ENABLED");
  policy.sentryDefaultEnabled = flag("SENTRY_DEFAULT_ENABLED");
  policy.experimentsEnabled = flag("EXPERIMENTS_ENABLED");
  policy.releaseTrack = text("RELEASE_TRACK").value_or(std::string(rawValue(policy.distributionChannel)));
  policy.defaultTelemetryEnabledOverride = parseBoolSetting("DEFAULT_TELEMETRY_ENABLED", environment, bundle);
  return policy;
}

TelemetryPolicy TelemetryPolicy::testPolicy() {
  TelemetryPolicy policy;
  policy.releaseTrack = "test";
  policy.defaultTelemetryEnabledOverride = false;
  return policy;
}

bool TelemetryPolicy::defaultTelemetryEnabled() const {
  if (telemetryMode == TelemetryMode::disabled) return false;
  return defaultTelemetryEnabledOverride.value_or(postHogDefaultEnabled || sentryDefaultEnabled);
}

std::string TelemetryPolicy::providerSummary() const { return telemetryProviderSummary(sentryEnabled, postHogEnabled); }

}  // namespace lanternmoss
