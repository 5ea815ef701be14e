#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/RawValue.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

enum class DistributionChannel { website, appStore, debug, internalBuild };
enum class TelemetryMode { defaultOnAnonymous, optInAnonymous, disabled };
enum class TelemetryPreferenceSource { policyDefault, userChoice };

template <>
struct RawValues<DistributionChannel> {
  static constexpr std::string_view typeName = "DistributionChannel";
  static constexpr std::array table{
      rawCase(DistributionChannel::website, "website"), rawCase(DistributionChannel::appStore, "app_store"),
      rawCase(DistributionChannel::debug, "debug"), rawCase(DistributionChannel::internalBuild, "internal")};
};

template <>
struct RawValues<TelemetryMode> {
  static constexpr std::string_view typeName = "TelemetryMode";
  static constexpr std::array table{rawCase(TelemetryMode::defaultOnAnonymous, "default_on_anonymous"),
                                    rawCase(TelemetryMode::optInAnonymous, "opt_in_anonymous"),
                                    rawCase(TelemetryMode::disabled, "disabled")};
};

template <>
struct RawValues<TelemetryPreferenceSource> {
  static constexpr std::string_view typeName = "TelemetryPreferenceSource";
  static constexpr std::array table{rawCase(TelemetryPreferenceSource::policyDefault, "policy_default"),
                                    rawCase(TelemetryPreferenceSource::userChoice, "user_choice")};
  static constexpr bool withoutCaseList = true;
};

// Exact, case-sensitive: "App_Store" is no channel.
inline std::optional<DistributionChannel> parseDistributionChannel(std::string_view text) {
  return fromRawValue<DistributionChannel>(text);
}

// What this build allows, and whether telemetry starts switched on; read once per launch.
struct TelemetryPolicy {
  DistributionChannel distributionChannel = DistributionChannel::debug;
  TelemetryMode telemetryMode = TelemetryMode::disabled;
  // Whether the build may use each provider at all.
  bool postHogEnabled = false;
  bool postHogDefaultEnabled = false;
  bool sentryEnabled = false;
  bool sentryDefaultEnabled = false;
  bool experimentsEnabled = false;
  std::string releaseTrack = "debug";
  // When present, decides the default instead of the two provider defaults.
  std::optional<bool> defaultTelemetryEnabledOverride;

  // The keys DISTRIBUTION_CHANNEL (unknown or absent: debug), TELEMETRY_MODE (disabled),
  // the five switches (false), RELEASE_TRACK (the channel's raw value) and
  // DEFAULT_TELEMETRY_ENABLED (absent). The fixed test policy when the kill switch is on,
  // or when `respectTestHost` is true and the run is under the test host.
  static TelemetryPolicy current(const BundleInfo& bundle, const Environment& environment, bool respectTestHost);

  // Channel debug, mode disabled, every switch off, release track "test", the override false.
  static TelemetryPolicy testPolicy();

  // Whether telemetry is on before anyone decided: never in mode disabled; otherwise the
  // override when present, else either provider's default.
  bool defaultTelemetryEnabled() const;
  bool enablesAnyProvider() const { return postHogEnabled || sentryEnabled; }
  // The state both clients follow: requested, resolved and allowed by a provider switch.
  // The mode does not enter it.
  bool effectiveTelemetryEnabled(bool storedEnabled, bool consentResolved) const {
    return storedEnabled && consentResolved && enablesAnyProvider();
  }
  // The providers this build allows: "Sentry", "PostHog", "Sentry + PostHog" or "Not Configured".
  std::string providerSummary() const;

  bool operator==(const TelemetryPolicy&) const = default;
};

}  // namespace lanternmoss
