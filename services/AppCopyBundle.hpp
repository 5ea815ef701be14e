#pragma once

// The signed interface-copy bundle: a JSON envelope holding a base64url JSON payload and
// an Ed25519 signature over the payload's bytes, and the check that turns bundle bytes
// into a payload that may be used.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.hpp"
#include "model/Json.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"
#include "services/ExperimentDefinition.hpp"

namespace lanternmoss {

inline constexpr std::string_view kAppCopyBundleSchema = "app_copy_bundle_v1";

struct AppCopyBundleEnvelope {
  std::int64_t version = 0;
  std::string payload;    // base64url of the payload's JSON bytes
  std::string signature;  // base64url of the signature over those bytes

  bool operator==(const AppCopyBundleEnvelope&) const = default;
};

struct AppCopyBundlePayloadVariant {
  std::string id;
  std::map<std::string, std::string> strings;  // field raw value to text

  bool operator==(const AppCopyBundlePayloadVariant&) const = default;
};

struct AppCopyBundlePayloadExperiment {
  std::string key;
  std::vector<AppCopyBundlePayloadVariant> variants;

  bool operator==(const AppCopyBundlePayloadExperiment&) const = default;
};

struct AppCopyBundlePayload {
  std::string schemaVersion;
  std::string bundleVersion;
  Date issuedAt = 0;
  Date expiresAt = 0;
  std::vector<AppCopyBundlePayloadExperiment> experiments;

  bool operator==(const AppCopyBundlePayload&) const = default;
};

// JSON coding of the payload (snake_case keys, dates as internet date-times).
void encodeJson(JsonObjectWriter& out, const AppCopyBundlePayloadVariant& value);
AppCopyBundlePayloadVariant decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundlePayloadVariant>);
void encodeJson(JsonObjectWriter& out, const AppCopyBundlePayloadExperiment& value);
AppCopyBundlePayloadExperiment decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundlePayloadExperiment>);
void encodeJson(JsonObjectWriter& out, const AppCopyBundlePayload& value);
AppCopyBundlePayload decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundlePayload>);
void encodeJson(JsonObjectWriter& out, const AppCopyBundleEnvelope& value);
AppCopyBundleEnvelope decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundleEnvelope>);

// Why a bundle may not be used; what() is the description.
class AppCopyBundleLoadError : public std::runtime_error {
 public:
  enum class Reason {
    unsupportedVersion,
    unsupportedSchema,
    missingPublicKey,
    malformedEnvelope,
    malformedPayload,
    malformedSignature,
    invalidSignature,
    invalidIssueWindow,
    expired,
  };

  // Any reason without a payload of its own.
  explicit AppCopyBundleLoadError(Reason reason);
  static AppCopyBundleLoadError unsupportedVersion(std::int64_t version);
  static AppCopyBundleLoadError unsupportedSchema(std::string schema);

  Reason reason() const { return reason_; }
  // The found envelope version (unsupportedVersion) or schema (unsupportedSchema).
  std::optional<std::int64_t> version() const { return version_; }
  const std::optional<std::string>& schema() const { return schema_; }

  bool operator==(const AppCopyBundleLoadError& other) const {
    return reason_ == other.reason_ && version_ == other.version_ && schema_ == other.schema_;
  }

 private:
  AppCopyBundleLoadError(Reason reason, std::optional<std::int64_t> version, std::optional<std::string> schema);

  Reason reason_;
  std::optional<std::int64_t> version_;
  std::optional<std::string> schema_;
};

// Experiment to variant to field to text.
using CopyOverrides = std::map<ExperimentKey, std::map<ExperimentVariant, std::map<AppCopyField, std::string>>>;

// Checks bundle bytes and returns their payload. The key is COPY_BUNDLE_PUBLIC_KEY, else
// INSTALL_ATTRIBUTION_PUBLIC_KEY, looked up in the environment and then the bundle. The
// signature is checked over the decoded payload bytes before they are parsed. Throws
// AppCopyBundleLoadError for the first failing check, and Ed25519KeyError when the
// configured key is not 32 bytes.
AppCopyBundlePayload verifyCopyBundle(std::string_view bytes, const BundleInfo& bundle, const Environment& environment,
                                      Date now);

// The texts of a verified payload that belong to a known experiment, one of its variants
// and one of its fields; texts of nothing but white space are left out.
CopyOverrides buildCopyOverrides(const AppCopyBundlePayload& payload);

}  // namespace lanternmoss
