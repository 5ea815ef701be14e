#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

// The environment kill switch: telemetry is off for the run when it holds exactly "1".
inline constexpr std::string_view kTelemetryKillSwitchVariable = "LANTERNMOSS_DISABLE_TELEMETRY";

// The test-host marker. Every test program of this project sets it (non-empty) in its own
// environment before the first test, and child processes inherit it, so no test run can
// send telemetry, whatever its configuration says.
inline constexpr std::string_view kTestHostMarkerVariable = "LANTERNMOSS_TEST_HOST";

// A telemetry key: the environment first, then each information file in order; only
// string values count, trimmed of white space and new lines, and an empty result falls
// through. Unlike a deployment key, a value beginning with "$(" is taken as it stands.
std::optional<std::string> telemetryKeyValue(std::string_view key, const Environment& environment,
                                             const BundleInfo& bundle);

// A Boolean telemetry key: "1", "true" and "yes" are true, "0", "false" and "no" false,
// in any letter case; any other text, or no value, is none.
std::optional<bool> parseBoolSetting(std::string_view key, const Environment& environment, const BundleInfo& bundle);

bool isTelemetryKillSwitchOn(const Environment& environment);
bool isRunningUnderTestHost(const Environment& environment);

// "Sentry", "PostHog", both joined by " + ", or "Not Configured".
std::string telemetryProviderSummary(bool sentry, bool postHog);

}  // namespace lanternmoss
