#pragma once

// The "Telemetry" card: the consent switch and the identity reset, both usable only when the
// build has a provider it allows and a key for it; the providers and the coordinator's
// explanation.

#include <string>
#include <string_view>

namespace lanternmoss {

class SessionView;

struct TelemetrySettingsPresentation {
  static constexpr std::string_view toggleLabel = "Enable diagnostics and usage telemetry";
  static constexpr std::string_view providersLabel = "Providers";
  static constexpr std::string_view resetTitle = "Reset Anonymous Telemetry Identity";

  bool toggleOn = false;
  // The switch and the reset button are enabled exactly when this holds.
  bool available = false;
  // "Not Configured", "Enabled" or "Disabled".
  std::string statusTitle{};
  std::string providers{};
  std::string detail{};

  bool operator==(const TelemetrySettingsPresentation&) const = default;

  static TelemetrySettingsPresentation make(const SessionView& coordinator);
};

}  // namespace lanternmoss
