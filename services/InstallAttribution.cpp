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

using Reason = InstallAttributionError::Reason;

constexpr std::string_view kScheme = "lanternmoss";
constexpr std::string_view kHost = "install-attribution";
constexpr std::size_t kMaximumTokenLength = 256;
constexpr std::size_t kMaximumCampaignFieldLength = 128;

std::string describe(Reason reason, std::optional<std::int64_t> version, const std::optional<std::string>& text) {
  switch (reason) {
    case Reason::unsupportedVersion:
      return "Install attribution payload version " + std::to_string(version.value_or(0)) + " is not supported.";
    case Reason::unsupportedDistributionChannel:
      return "Install attribution channel " + text.value_or("") + " is not supported.";
    case Reason::invalidAcquisitionField:
      return "Install attribution field " + text.value_or("") + " is invalid.";
    case Reason::missingPayload:
      return "Install attribution link is missing its payload.";
    case Reason::missingSignature:
      return "Install attribution link is missing its signature.";
    case Reason::malformedPayload:
      return "Install attribution payload is malformed.";
    case Reason::malformedSignature:
      return "Install attribution signature is malformed.";
    case Reason::invalidSignature:
      return "Install attribution signature verification failed.";
    case Reason::malformedRecord:
      return "Install attribution payload could not be decoded.";
    case Reason::invalidAcquisitionHint:
      return "Install attribution acquisition hint is invalid.";
    case Reason::invalidDecisionID:
      return "Install attribution decision ID is invalid.";
    case Reason::invalidIssueWindow:
      return "Install attribution payload has an invalid issue window.";
    case Reason::expired:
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

InstallAttributionError::InstallAttributionError(Reason reason, std::optional<std::int64_t> version,
                                                 std::optional<std::string> text)
    : std::runtime_error(describe(reason, version, text)), reason_(reason), version_(version), text_(std::move(text)) {}

InstallAttributionError::InstallAttributionError(Reason reason) : InstallAttributionError(reason, {}, {}) {}

InstallAttributionError InstallAttributionError::unsupportedVersion(std::int64_t version) {
  return InstallAttributionError(Reason::unsupportedVersion, version, {});
}

InstallAttributionError InstallAttributionError::unsupportedDistributionChannel(std::string channel) {
  return InstallAttributionError(Reason::unsupportedDistributionChannel, {}, std::move(channel));
}

InstallAttributionError InstallAttributionError::invalidAcquisitionField(std::string key) {
  return InstallAttributionError(Reason::invalidAcquisitionField, {}, std::move(key));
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
  if (!payloadText) throw InstallAttributionError(Reason::missingPayload);
  const auto signatureText = firstQueryValue(items, "signature");
  if (!signatureText) throw InstallAttributionError(Reason::missingSignature);
  const auto payload = base64UrlDecode(*payloadText);
  if (!payload) throw InstallAttributionError(Reason::malformedPayload);
  const auto signature = base64UrlDecode(*signatureText);
  if (!signature) throw InstallAttributionError(Reason::malformedSignature);

  const auto keyText = configurationValue("INSTALL_ATTRIBUTION_PUBLIC_KEY", bundle, environment);
  const auto keyBytes = keyText ? base64Decode(*keyText) : std::nullopt;
  if (!keyBytes) throw InstallAttributionError(Reason::malformedSignature);
  const Ed25519PublicKey key(*keyBytes);
  // Nothing of the payload is parsed before it is known to come from the key's holder.
  if (!key.isValidSignature(*signature, *payload)) throw InstallAttributionError(Reason::invalidSignature);

  InstallAttributionEnvelope envelope;
  try {
    const Json json = parseJson(*payload);
    const JsonObjectReader in(json);
    envelope = {.version = in.required<std::int64_t>("version"), .record = decodeRecordFields(in)};
  } catch (const JsonError&) {
    throw InstallAttributionError(Reason::malformedRecord);
  }
  const InstallAttributionRecord& record = envelope.record;
  if (envelope.version != 1) throw InstallAttributionError::unsupportedVersion(envelope.version);
  if (record.distributionChannel != DistributionChannel::website)
    throw InstallAttributionError::unsupportedDistributionChannel(std::string(rawValue(record.distributionChannel)));
  if (record.issuedAt > record.expiresAt) throw InstallAttributionError(Reason::invalidIssueWindow);
  if (record.expiresAt < now) throw InstallAttributionError(Reason::expired);
  if (!matchesAcquisitionTokenPattern(record.acquisitionHint))
    throw InstallAttributionError(Reason::invalidAcquisitionHint);
  if (!matchesAcquisitionTokenPattern(record.decisionID)) throw InstallAttributionError(Reason::invalidDecisionID);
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
