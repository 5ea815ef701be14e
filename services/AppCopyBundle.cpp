#include "services/AppCopyBundle.hpp"

#include "model/FormattingUnicode.hpp"
#include "model/Json.hpp"
#include "platform/Base64.hpp"
#include "platform/Ed25519.hpp"
#include "services/InternetDate.hpp"

namespace lanternmoss {
namespace {

using LoadReason = AppCopyBundleLoadError::Reason;

std::string describe(LoadReason reason, std::optional<std::int64_t> version, const std::optional<std::string>& schema) {
  switch (reason) {
    case LoadReason::unsupportedVersion:
      return "The copy bundle envelope version " + std::to_string(version.value_or(0)) + " is not supported.";
    case LoadReason::unsupportedSchema:
      return "The copy bundle schema " + schema.value_or("") + " is not supported.";
    case LoadReason::missingPublicKey:
      return "The copy bundle public key is missing.";
    case LoadReason::malformedEnvelope:
      return "The copy bundle envelope is malformed.";
    case LoadReason::malformedPayload:
      return "The copy bundle payload is malformed.";
    case LoadReason::malformedSignature:
      return "The copy bundle signature is malformed.";
    case LoadReason::invalidSignature:
      return "The copy bundle signature verification failed.";
    case LoadReason::invalidIssueWindow:
      return "The copy bundle issue window is invalid.";
    case LoadReason::expired:
      return "The copy bundle has expired.";
  }
  return {};
}

}  // namespace

void encodeJson(JsonObjectWriter& out, const AppCopyBundlePayloadVariant& value) {
  out.set("id", value.id);
  out.set("strings", value.strings);
}

AppCopyBundlePayloadVariant decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundlePayloadVariant>) {
  return {.id = in.required<std::string>("id"), .strings = in.required<std::map<std::string, std::string>>("strings")};
}

void encodeJson(JsonObjectWriter& out, const AppCopyBundlePayloadExperiment& value) {
  out.set("key", value.key);
  out.set("variants", value.variants);
}

AppCopyBundlePayloadExperiment decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundlePayloadExperiment>) {
  return {.key = in.required<std::string>("key"),
          .variants = in.required<std::vector<AppCopyBundlePayloadVariant>>("variants")};
}

void encodeJson(JsonObjectWriter& out, const AppCopyBundlePayload& value) {
  out.set("schema_version", value.schemaVersion);
  out.set("bundle_version", value.bundleVersion);
  writeInternetDate(out, "issued_at", value.issuedAt);
  writeInternetDate(out, "expires_at", value.expiresAt);
  out.set("experiments", value.experiments);
}

AppCopyBundlePayload decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundlePayload>) {
  return {.schemaVersion = in.required<std::string>("schema_version"),
          .bundleVersion = in.required<std::string>("bundle_version"),
          .issuedAt = readInternetDate(in, "issued_at"),
          .expiresAt = readInternetDate(in, "expires_at"),
          .experiments = in.required<std::vector<AppCopyBundlePayloadExperiment>>("experiments")};
}

void encodeJson(JsonObjectWriter& out, const AppCopyBundleEnvelope& value) {
  out.set("version", value.version);
  out.set("payload", value.payload);
  out.set("signature", value.signature);
}

AppCopyBundleEnvelope decodeJson(const JsonObjectReader& in, JsonTag<AppCopyBundleEnvelope>) {
  return {.version = in.required<std::int64_t>("version"),
          .payload = in.required<std::string>("payload"),
          .signature = in.required<std::string>("signature")};
}

AppCopyBundleLoadError::AppCopyBundleLoadError(LoadReason reason, std::optional<std::int64_t> version,
                                               std::optional<std::string> schema)
    : std::runtime_error(describe(reason, version, schema)),
      reason_(reason),
      version_(version),
      schema_(std::move(schema)) {}

AppCopyBundleLoadError::AppCopyBundleLoadError(LoadReason reason) : AppCopyBundleLoadError(reason, {}, {}) {}

AppCopyBundleLoadError AppCopyBundleLoadError::unsupportedVersion(std::int64_t version) {
  return AppCopyBundleLoadError(LoadReason::unsupportedVersion, version, {});
}

AppCopyBundleLoadError AppCopyBundleLoadError::unsupportedSchema(std::string schema) {
  return AppCopyBundleLoadError(LoadReason::unsupportedSchema, {}, std::move(schema));
}

AppCopyBundlePayload verifyCopyBundle(std::string_view bytes, const BundleInfo& bundle, const Environment& environment,
                                      Date now) {
  AppCopyBundleEnvelope envelope;
  try {
    envelope = decodeJsonText<AppCopyBundleEnvelope>(bytes);
  } catch (const JsonError&) {
    throw AppCopyBundleLoadError(LoadReason::malformedEnvelope);
  }
  if (envelope.version != 1) throw AppCopyBundleLoadError::unsupportedVersion(envelope.version);
  const auto payloadBytes = base64UrlDecode(envelope.payload);
  if (!payloadBytes) throw AppCopyBundleLoadError(LoadReason::malformedPayload);
  const auto signature = base64UrlDecode(envelope.signature);
  if (!signature) throw AppCopyBundleLoadError(LoadReason::malformedSignature);

  auto keyText = configurationValue("COPY_BUNDLE_PUBLIC_KEY", bundle, environment);
  if (!keyText) keyText = configurationValue("INSTALL_ATTRIBUTION_PUBLIC_KEY", bundle, environment);
  const auto keyBytes = keyText ? base64Decode(*keyText) : std::nullopt;
  if (!keyBytes) throw AppCopyBundleLoadError(LoadReason::missingPublicKey);
  const Ed25519PublicKey key(*keyBytes);
  // The bytes are parsed only once they are known to come from the key's holder.
  if (!key.isValidSignature(*signature, *payloadBytes)) throw AppCopyBundleLoadError(LoadReason::invalidSignature);

  AppCopyBundlePayload payload;
  try {
    payload = decodeJsonText<AppCopyBundlePayload>(*payloadBytes);
  } catch (const JsonError&) {
    throw AppCopyBundleLoadError(LoadReason::malformedPayload);
  }
  if (payload.schemaVersion != kAppCopyBundleSchema)
    throw AppCopyBundleLoadError::unsupportedSchema(payload.schemaVersion);
  if (payload.issuedAt > payload.expiresAt) throw AppCopyBundleLoadError(LoadReason::invalidIssueWindow);
  if (payload.expiresAt < now) throw AppCopyBundleLoadError(LoadReason::expired);
  return payload;
}

CopyOverrides buildCopyOverrides(const AppCopyBundlePayload& payload) {
  CopyOverrides overrides;
  for (const AppCopyBundlePayloadExperiment& experiment : payload.experiments) {
    const auto key = fromRawValue<ExperimentKey>(experiment.key);
    if (!key) continue;
    const ExperimentDefinition& definition = experimentDefinition(*key);
    for (const AppCopyBundlePayloadVariant& variant : experiment.variants) {
      const auto variantCase = fromRawValue<ExperimentVariant>(variant.id);
      if (!variantCase || !definition.allowsVariant(*variantCase)) continue;
      for (const auto& [fieldName, text] : variant.strings) {
        const auto field = fromRawValue<AppCopyField>(fieldName);
        if (!field || !definition.ownsField(*field)) continue;
        if (trimmingWhitespaceAndNewlines(text).empty()) continue;
        overrides[*key][*variantCase][*field] = text;
      }
    }
  }
  return overrides;
}

}  // namespace lanternmoss
