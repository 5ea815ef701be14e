#include "services/TelemetryKeys.hpp"

#include "model/FormattingUnicode.hpp"

namespace lanternmoss {

std::optional<std::string> telemetryKeyValue(std::string_view key, const Environment& environment,
                                             const BundleInfo& bundle) {
  if (const auto found = environment.find(key); found != environment.end()) {
    std::string text = trimmingWhitespaceAndNewlines(found->second);
    if (!text.empty()) return text;
  }
  for (const BundleValue& value : bundle.values(key)) {
    if (!value.value.is_string()) continue;
    std::string text = trimmingWhitespaceAndNewlines(value.value.get_ref<const std::string&>());
    if (!text.empty()) return text;
  }
  return std::nullopt;
}

std::optional<bool> parseBoolSetting(std::string_view key, const Environment& environment, const BundleInfo& bundle) {
  const std::optional<std::string> text = telemetryKeyValue(key, environment, bundle);
  if (!text) return std::nullopt;
  const std::string word = lowercased(*text);
  if (word == "1" || word == "true" || word == "yes") return true;
  if (word == "0" || word == "false" || word == "no") return false;
  return std::nullopt;
}

bool isTelemetryKillSwitchOn(const Environment& environment) {
  const auto found = environment.find(kTelemetryKillSwitchVariable);
  return found != environment.end() && found->second == "1";
}

bool isRunningUnderTestHost(const Environment& environment) {
  const auto found = environment.find(kTestHostMarkerVariable);
  return found != environment.end() && !found->second.empty();
}

std::string telemetryProviderSummary(bool sentry, bool postHog) {
  if (sentry && postHog) return "Sentry + PostHog";
  if (sentry) return "Sentry";
  if (postHog) return "PostHog";
  return "Not Configured";
}

}  // namespace lanternmoss
