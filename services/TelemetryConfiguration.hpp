#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

// Where analytics go when no POSTHOG_HOST is configured: a name in the reserved ".invalid"
// domain, so that a deployment that names no host sends nothing anywhere.
inline constexpr std::string_view kDefaultPostHogHost = "https://analytics.lanternmoss.invalid";

// Where telemetry would go; read once per launch.
struct TelemetryConfiguration {
  std::optional<std::string> sentryDSN;
  std::optional<std::string> postHogAPIKey;
  // Used as configured, without validation; the analytics client checks it.
  std::string postHogHost{kDefaultPostHogHost};

  // SENTRY_DSN, POSTHOG_API_KEY and POSTHOG_HOST by the telemetry key rule; the empty
  // configuration when the kill switch is on or the run is under the test host.
  static TelemetryConfiguration current(const BundleInfo& bundle, const Environment& environment);

  // A DSN or an analytics key is present and non-empty.
  bool isConfigured() const;
  // The configured providers: "Sentry", "PostHog", "Sentry + PostHog" or "Not Configured".
  std::string providerSummary() const;

  bool operator==(const TelemetryConfiguration&) const = default;
};

}  // namespace lanternmoss
