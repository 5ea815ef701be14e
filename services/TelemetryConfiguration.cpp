#include "services/TelemetryConfiguration.hpp"

#include "services/TelemetryKeys.hpp"

namespace lanternmoss {
namespace {

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

TelemetryConfiguration TelemetryConfiguration::current(const BundleInfo& bundle, const Environment& environment) {
  if (isTelemetryKillSwitchOn(environment) || isRunningUnderTestHost(environment)) return {};
  TelemetryConfiguration configuration;
  configuration.sentryDSN = telemetryKeyValue("SENTRY_DSN", environment, bundle);
  configuration.postHogAPIKey = telemetryKeyValue("POSTHOG_API_KEY", environment, bundle);
  if (auto host = telemetryKeyValue("POSTHOG_HOST", environment, bundle)) configuration.postHogHost = std::move(*host);
  return configuration;
}

bool TelemetryConfiguration::isConfigured() const { return nonEmpty(sentryDSN) || nonEmpty(postHogAPIKey); }

std::string TelemetryConfiguration::providerSummary() const {
  return telemetryProviderSummary(nonEmpty(sentryDSN), nonEmpty(postHogAPIKey));
}

}  // namespace lanternmoss
