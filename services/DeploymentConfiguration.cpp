#include "services/DeploymentConfiguration.hpp"

#include "model/FormattingUnicode.hpp"
#include "services/TelemetryPolicy.hpp"

namespace lanternmoss {

std::optional<Url> validatedHTTPURL(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string trimmed = trimmingWhitespaceAndNewlines(*text);
  if (trimmed.empty()) return std::nullopt;
  std::optional<Url> url = parseUrl(trimmed);
  if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
  return url;
}

Url challengeAPIBaseURL(const BundleInfo& bundle, const Environment& environment) {
  constexpr std::string_view key = "CHALLENGE_API_BASE_URL";
  if (auto url = validatedHTTPURL(configurationValue(key, bundle, environment))) return *url;
  if (auto shipped = validatedHTTPURL(configurationValue(key, bundle, Environment{}))) return *shipped;
  return *parseUrl(kFallbackChallengeAPIBaseURL);
}

bool shouldEnableUpdater(const BundleInfo& bundle, const Environment& environment) {
  const std::optional<std::string> channel = configurationValue("DISTRIBUTION_CHANNEL", bundle, environment);
  if (!channel || parseDistributionChannel(*channel) != DistributionChannel::website) return false;
  if (!validatedHTTPURL(configurationValue(kUpdateFeedURLKey, bundle, environment))) return false;
  return configurationValue(kUpdateSigningKeyKey, bundle, environment).has_value();
}

std::set<std::string> allowedChromeExtensionOrigins(const BundleInfo& bundle, const Environment& environment) {
  std::set<std::string> origins;
  const std::optional<std::string> list = configurationValue("CHROME_EXTENSION_IDS", bundle, environment);
  if (!list) return origins;
  for (const std::string& identifier : chromeExtensionIdentifiers(*list).identifiers)
    origins.insert(std::string(kChromeExtensionOriginScheme) + identifier);
  return origins;
}

}  // namespace lanternmoss
