#include "Watchers/bridge/BridgeSignature.hpp"

#include <cmath>

#include "platform/Base64.hpp"
#include "platform/HmacSha256.hpp"

namespace lanternmoss {

std::optional<std::string> encodeCanonicalBridgeEvent(const SafariBridge::DomainEvent& event) {
  const double milliseconds = event.emittedAt * 1000.0;
  if (!std::isfinite(milliseconds)) return std::nullopt;
  Json object = Json::object();
  object["browser"] = event.browser;
  object["domain"] = event.domain;
  object["emittedAt"] = milliseconds;
  if (event.href) object["href"] = *event.href;
  if (event.pageTitle) object["pageTitle"] = *event.pageTitle;
  object["sequence"] = event.sequence;
  object["urlScheme"] = event.urlScheme;
  try {
    return writeJson(object, {.pretty = false, .sortKeys = true, .escapeSlashes = true});
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

std::optional<std::string> bridgeSharedSecret(const BundleInfo& bundle, const Environment& environment) {
  return secretConfigurationValue(kBridgeSharedSecretKey, bundle, environment,
                                  [](std::string_view text) { return base64Decode(text).has_value(); });
}

std::optional<std::string> bridgeSignature(const SafariBridge::DomainEvent& event, std::string_view secret) {
  const auto key = base64Decode(secret);
  if (!key) return std::nullopt;
  const auto canonical = encodeCanonicalBridgeEvent(event);
  if (!canonical) return std::nullopt;
  return base64Encode(hmacSha256(*key, *canonical));
}

bool bridgeSignatureHolds(const SafariBridge::DomainEvent& event, std::string_view signature, std::string_view secret) {
  const auto code = base64Decode(signature);
  if (!code) return false;
  const auto key = base64Decode(secret);
  if (!key) return false;
  const auto canonical = encodeCanonicalBridgeEvent(event);
  if (!canonical) return false;
  return hmacSha256Matches(*key, *canonical, *code);
}

}  // namespace lanternmoss
