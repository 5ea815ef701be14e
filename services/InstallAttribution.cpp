#include "services/InstallAttribution.hpp"

#include <algorithm>
#include <array>

#include "model/FormattingUnicode.hpp"
#include "platform/Base64.hpp"
#include "platform/Ed25519.hpp"
#include "platform/Url.hpp"
#include "platform/UrlEncoding.hpp"
#include "services/InternetDate.hpp"

namespace lanternmoss {
namespace {

using AttributionReason = InstallAttributionError::Reason;

constexpr std::string_view kScheme = "lanternmoss";
constexpr std::string_view kHost = "install-attribution";
constexpr std::size_t kMaximumTokenLength = 256;
constexpr std::size_t kMaximumCampaignFieldLength = 128;

std::string describe(AttributionReason reason, std::optional<std::int64_t> version,
                     const std::optional<std::string>& text) {
  switch (reason) {
    case AttributionReason::unsupportedVersion:
      return "Install attribution payload version " + std::to_string(version.value_or(0)) + " is not supported.";
    case AttributionReason::unsupportedDistributionChannel:
      return "Install attribution channel " + text.value_or("") + " is not supported.";
    case AttributionReason::invalidAcquisitionField:
      return "Install attribution field " + text.value_or("") + " is invalid.";
    case AttributionReason::missingPayload:
      return "Install attribution link is missing its payload.";
    case AttributionReason::missingSignature:
      return "Install attribution link is missing its signature.";
    case AttributionReason::malformedPayload:
      return "Install attribution payload is malformed.";
    case AttributionReason::malformedSignature:
      return "Install attribution signature is malformed.";
    case AttributionReason::invalidSignature:
      return "Install attribution signature verification failed.";
    case AttributionReason::malformedRecord:
      return "Install attribution payload could not be decoded.";
    case AttributionReason::invalidAcquisitionHint:
      return "Install attribution acquisition hint is invalid.";
    case AttributionReason::invalidDecisionID:
      return "Install attribution decision ID is invalid.";
    case AttributionReason::invalidIssueWindow:
      return "Install attribution payload has an invalid issue window.";
    case AttributionReason::expired:
      return "Install attribution link has expired.";
  }
  return {};
}

// The signed payload as sent; only `version` is not kept in the record.
struct InstallAttributionEnvelope {
  std::int64_t version = 0;
  InstallAttributionRecord record;
};

bool isTokenCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '=' ||
         c == ':' || c == '-' || c == '.';
}

// Tokens joined by "__" are themselves made of token characters, since "_" is one, so the
// rule comes down to a length and a character set. The whole text must match: a trailing
// line break is not let through as some regular-expression engines' "$" would.
bool isTokenText(std::string_view text, std::size_t maximumLength) {
  return !text.empty() && text.size() <= maximumLength && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

std::optional<std::string> firstQueryValue(const std::vector<UrlQueryItem>& items, std::string_view name) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const UrlQueryItem& item) { return item.name == name; });
  if (found == items.end()) return std::nullopt;
  return found->value;
}

InstallAttributionRecord decodeRecordFields(const JsonObjectReader& in) {
  return {.distributionChannel = in.required<DistributionChannel>("distribution_channel"),
          .acquisitionHint = in.required<std::string>("acquisition_hint"),
          .decisionID = in.required<std::string>("decision_id"),
          .utmSource = in.optional<std::string>("utm_source"),
          .utmMedium = in.optional<std::string>("utm_medium"),
          .utmCampaign = in.optional<std::string>("utm_campaign"),
          .utmContent = in.optional<std::string>("utm_content"),
          .issuedAt = readInternetDate(in, "issued_at"),
          .expiresAt = readInternetDate(in, "expires_at")};
}

}  // namespace

void encodeJson(JsonObjectWriter& out, const InstallAttributionRecord& value) {
  out.set("distribution_channel", value.distributionChannel);
  out.set("acquisition_hint", value.acquisitionHint);
  out.set("decision_id", value.decisionID);
  out.set("utm_source", value.utmSource);
  out.set("utm_medium", value.utmMedium);
  out.set("utm_campaign", value.utmCampaign);
  out.set("utm_content", value.utmContent);
  writeInternetDate(out, "issued_at", value.issuedAt);
  writeInternetDate(out, "expires_at", value.expiresAt);
}

InstallAttributionRecord decodeJson(const JsonObjectReader& in, JsonTag<InstallAttributionRecord>) {
  return decodeRecordFields(in);
}

InstallAttributionError::InstallAttributionError(AttributionReason reason, std::optional<std::int64_t> version,
                                                 std::optional<std::string> text)
    : std::runtime_error(describe(reason, version, text)), reason_(reason), version_(version), text_(std::move(text)) {}

InstallAttributionError::InstallAttributionError(AttributionReason reason) : InstallAttributionError(reason, {}, {}) {}

InstallAttributionError InstallAttributionError::unsupportedVersion(std::int64_t version) {
  return InstallAttributionError(AttributionReason::unsupportedVersion, version, {});
}

InstallAttributionError InstallAttributionError::unsupportedDistributionChannel(std::string channel) {
  return InstallAttributionError(AttributionReason::unsupportedDistributionChannel, {}, std::move(channel));
}

InstallAttributionError InstallAttributionError::invalidAcquisitionField(std::string key) {
  return InstallAttributionError(AttributionReason::invalidAcquisitionField, {}, std::move(key));
}

bool isInstallAttributionURL(std::string_view url) {
  const auto components = parseUrl(url);
  if (!components || components->scheme != kScheme) return false;
  if (components->hasAuthority && lowercased(percentDecode(components->host)) == kHost) return true;
  return lowercased(trimmingSlashes(percentDecode(components->path))) == kHost;
}

bool matchesAcquisitionTokenPattern(std::string_view text) { return isTokenText(text, kMaximumTokenLength); }

std::optional<InstallAttributionRecord> verifyInstallAttributionLink(std::string_view url, Date now,
                                                                     const BundleInfo& bundle,
                                                                     const Environment& environment) {
  if (!isInstallAttributionURL(url)) return std::nullopt;
  const std::vector<UrlQueryItem> items = urlQueryItems(*parseUrl(url));
  const auto payloadText = firstQueryValue(items, "payload");
  if (!payloadText) throw InstallAttributionError(AttributionReason::missingPayload);
  const auto signatureText = firstQueryValue(items, "signature");
  if (!signatureText) throw InstallAttributionError(AttributionReason::missingSignature);
  const auto payload = base64UrlDecode(*payloadText);
  if (!payload) throw InstallAttributionError(AttributionReason::malformedPayload);
  const auto signature = base64UrlDecode(*signatureText);
  if (!signature) throw InstallAttributionError(AttributionReason::malformedSignature);

  const auto keyText = configurationValue("INSTALL_ATTRIBUTION_PUBLIC_KEY", bundle, environment);
  const auto keyBytes = keyText ? base64Decode(*keyText) : std::nullopt;
  if (!keyBytes) throw InstallAttributionError(AttributionReason::malformedSignature);
  const Ed25519PublicKey key(*keyBytes);
  // Nothing of the payload is parsed before it is known to come from the key's holder.
  if (!key.isValidSignature(*signature, *payload)) throw InstallAttributionError(AttributionReason::invalidSignature);

  InstallAttributionEnvelope envelope;
  try {
    const Json json = parseJson(*payload);
    const JsonObjectReader in(json);
    envelope = {.version = in.required<std::int64_t>("version"), .record = decodeRecordFields(in)};
  } catch (const JsonError&) {
    throw InstallAttributionError(AttributionReason::malformedRecord);
  }
  const InstallAttributionRecord& record = envelope.record;
  if (envelope.version != 1) throw InstallAttributionError::unsupportedVersion(envelope.version);
  if (record.distributionChannel != DistributionChannel::website)
    throw InstallAttributionError::unsupportedDistributionChannel(std::string(rawValue(record.distributionChannel)));
  if (record.issuedAt > record.expiresAt) throw InstallAttributionError(AttributionReason::invalidIssueWindow);
  if (record.expiresAt < now) throw InstallAttributionError(AttributionReason::expired);
  if (!matchesAcquisitionTokenPattern(record.acquisitionHint))
    throw InstallAttributionError(AttributionReason::invalidAcquisitionHint);
  if (!matchesAcquisitionTokenPattern(record.decisionID))
    throw InstallAttributionError(AttributionReason::invalidDecisionID);
  const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 4> campaignFields{{
      {"utm_source", &record.utmSource},
      {"utm_medium", &record.utmMedium},
      {"utm_campaign", &record.utmCampaign},
      {"utm_content", &record.utmContent},
  }};
  for (const auto& [name, value] : campaignFields)
    if (*value && !isTokenText(**value, kMaximumCampaignFieldLength))
      throw InstallAttributionError::invalidAcquisitionField(std::string(name));
  return record;
}

}  // namespace lanternmoss
