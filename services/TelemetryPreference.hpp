#pragma once

// The user's telemetry preference in the settings table. The functions work on any
// store with the settings store's two text operations (in the application, BucketStore),
// so this layer needs only the settings' key list (in model), not the store itself.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "model/AppSettingKeys.hpp"
#include "services/TelemetryPolicy.hpp"

namespace lanternmoss {

template <class Store>
concept TelemetrySettingsStore = requires(Store& store, std::string_view key) {
  { store.stringSetting(key) } -> std::convertible_to<std::optional<std::string>>;
  store.setSetting(key, key);
};

// The stored preference as the coordinator mirrors it.
struct TelemetryPreference {
  bool enabled = false;  // the effective state, not the stored text
  bool consentResolved = false;
  std::optional<TelemetryPreferenceSource> source;

  bool operator==(const TelemetryPreference&) const = default;
};

namespace telemetry_preference_detail {

// A Boolean setting is true exactly when its text is "true"; a missing row reads false.
template <TelemetrySettingsStore Store>
bool storedFlag(Store& store, std::string_view key) {
  return store.stringSetting(key) == std::optional<std::string>("true");
}

inline std::string_view flagText(bool value) { return value ? "true" : "false"; }

}  // namespace telemetry_preference_detail

// Moves a decision the policy made to this build's default: rewrites "telemetry_enabled"
// when it differs (the result says whether it did) and marks the consent resolved.
// Throws what the store throws.
template <TelemetrySettingsStore Store>
bool reapplyTelemetryPolicyDefault(Store& store, const TelemetryPolicy& policy) {
  using namespace telemetry_preference_detail;
  const bool wanted = policy.defaultTelemetryEnabled();
  bool changed = false;
  if (storedFlag(store, AppSettingKey::telemetryEnabled.key) != wanted) {
    store.setSetting(AppSettingKey::telemetryEnabled.key, flagText(wanted));
    changed = true;
  }
  if (!storedFlag(store, AppSettingKey::telemetryConsentResolved.key))
    store.setSetting(AppSettingKey::telemetryConsentResolved.key, "true");
  return changed;
}

// At launch: a user's decision is left alone; a decision of the policy follows this
// build's policy; with no decision yet, the policy's default is written as one. True
// when "telemetry_enabled" was written. Throws what the store throws.
template <TelemetrySettingsStore Store>
bool resolveTelemetryPreference(Store& store, const TelemetryPolicy& policy) {
  using namespace telemetry_preference_detail;
  const std::optional<std::string> source = store.stringSetting(AppSettingKey::telemetryPreferenceSource);
  if (source == std::optional<std::string>(rawValue(TelemetryPreferenceSource::userChoice))) return false;
  if (source == std::optional<std::string>(rawValue(TelemetryPreferenceSource::policyDefault)))
    return reapplyTelemetryPolicyDefault(store, policy);
  store.setSetting(AppSettingKey::telemetryEnabled.key, flagText(policy.defaultTelemetryEnabled()));
  store.setSetting(AppSettingKey::telemetryConsentResolved.key, "true");
  store.setSetting(AppSettingKey::telemetryPreferenceSource, rawValue(TelemetryPreferenceSource::policyDefault));
  return true;
}

// The stored preference with the effective state under `policy`. Throws what the store throws.
template <TelemetrySettingsStore Store>
TelemetryPreference loadTelemetryPreference(Store& store, const TelemetryPolicy& policy) {
  using namespace telemetry_preference_detail;
  TelemetryPreference preference;
  preference.consentResolved = storedFlag(store, AppSettingKey::telemetryConsentResolved.key);
  preference.enabled = policy.effectiveTelemetryEnabled(storedFlag(store, AppSettingKey::telemetryEnabled.key),
                                                        preference.consentResolved);
  if (const std::optional<std::string> source = store.stringSetting(AppSettingKey::telemetryPreferenceSource))
    preference.source = fromRawValue<TelemetryPreferenceSource>(*source);
  return preference;
}

}  // namespace lanternmoss
