#pragma once

// Signed inputs of the remote services, made the way their publishers make them, so
// tests feed the verifiers real signatures.

#include <string>
#include <string_view>

#include "tests/support/Ed25519SigningKey.hpp"

namespace lanternmoss::test {

// A copy-bundle envelope (JSON text) carrying the payload bytes in base64url and the key's
// signature over those bytes.
std::string signedCopyBundle(const Ed25519SigningKey& key, std::string_view payload);

// The envelope's JSON text with each part given as it should appear.
std::string copyBundleEnvelope(std::string_view versionJson, std::string_view payloadText,
                               std::string_view signatureText);

// "lanternmoss://install-attribution?payload=…&signature=…" for the payload bytes.
std::string signedInstallAttributionLink(const Ed25519SigningKey& key, std::string_view payload);

}  // namespace lanternmoss::test
