#pragma once

// Signed install-attribution links: "lanternmoss://install-attribution?payload=…&signature=…",
// a base64url JSON payload with an Ed25519 signature over its exact bytes, made outside
// the application by the holder of the private key. The public key is the deployment
// key INSTALL_ATTRIBUTION_PUBLIC_KEY (environment, then the information dictionary, whose
// shipped value is the built-in one).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/Date.hpp"
#include "model/Json.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"
#include "services/TelemetryPolicy.hpp"

namespace lanternmoss {

struct InstallAttributionRecord {
  DistributionChannel distributionChannel = DistributionChannel::website;
  std::string acquisitionHint;
  std::string decisionID;
  std::optional<std::string> utmSource;
  std::optional<std::string> utmMedium;
  std::optional<std::string> utmCampaign;
  std::optional<std::string> utmContent;
  Date issuedAt = 0;
  Date expiresAt = 0;

  bool operator==(const InstallAttributionRecord&) const = default;
};

// snake_case keys, dates as internet date-times, absent campaign fields left out.
void encodeJson(JsonObjectWriter& out, const InstallAttributionRecord& value);
InstallAttributionRecord decodeJson(const JsonObjectReader& in, JsonTag<InstallAttributionRecord>);

// Why a link was refused; what() is the description.
class InstallAttributionError : public std::runtime_error {
 public:
  enum class Reason {
    unsupportedVersion,              // version()
    unsupportedDistributionChannel,  // text(): the channel's raw value
    invalidAcquisitionField,         // text(): the JSON key of the field
    missingPayload,
    missingSignature,
    malformedPayload,
    malformedSignature,
    invalidSignature,
    malformedRecord,
    invalidAcquisitionHint,
    invalidDecisionID,
    invalidIssueWindow,
    expired,
  };

  // Any reason without a payload of its own.
  explicit InstallAttributionError(Reason reason);
  static InstallAttributionError unsupportedVersion(std::int64_t version);
  static InstallAttributionError unsupportedDistributionChannel(std::string channel);
  static InstallAttributionError invalidAcquisitionField(std::string key);

  Reason reason() const { return reason_; }
  std::optional<std::int64_t> version() const { return version_; }
  const std::optional<std::string>& text() const { return text_; }

  bool operator==(const InstallAttributionError& other) const {
    return reason_ == other.reason_ && version_ == other.version_ && text_ == other.text_;
  }

 private:
  InstallAttributionError(Reason reason, std::optional<std::int64_t> version, std::optional<std::string> text);

  Reason reason_;
  std::optional<std::int64_t> version_;
  std::optional<std::string> text_;
};

// Whether the URL text is an install-attribution link: scheme "lanternmoss" and host
// "install-attribution", or a path that is "install-attribution" once its slashes at
// both ends are removed; both compared lowercased. Looks at nothing else.
bool isInstallAttributionURL(std::string_view url);

// Verifies a link at time `now`. None, without error, for a URL of another kind; the
// record when every check passes; otherwise throws InstallAttributionError for the first
// failing check (signature before JSON), or Ed25519KeyError when the configured key is
// not a 32-byte key.
std::optional<InstallAttributionRecord> verifyInstallAttributionLink(std::string_view url, Date now,
                                                                     const BundleInfo& bundle,
                                                                     const Environment& environment);

// The acquisition-hint and decision-id rule: 1 to 256 of the characters A-Z a-z 0-9 _ = : - .
bool matchesAcquisitionTokenPattern(std::string_view text);

}  // namespace lanternmoss
