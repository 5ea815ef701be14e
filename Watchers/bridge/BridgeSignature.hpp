#pragma once

// The signature of a bridge event: HMAC-SHA256 under the shared secret over the event's
// canonical JSON text. Signer and verifier never exchange that text; each re-encodes the
// event with encodeCanonicalBridgeEvent, so this one encoder serves both sides.

#include <optional>
#include <string>
#include <string_view>

#include "Watchers/bridge/SafariBridge.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Configuration.hpp"

namespace lanternmoss {

inline constexpr std::string_view kBridgeSharedSecretKey = "BROWSER_BRIDGE_SHARED_SECRET";

// The canonical text: compact JSON, members sorted by name, href and pageTitle left out
// when absent, "/" escaped, emittedAt in milliseconds since 1970 (no fraction when
// whole). None when the event cannot be encoded (an emittedAt that is not finite).
std::optional<std::string> encodeCanonicalBridgeEvent(const SafariBridge::DomainEvent& event);

// The shared secret's base64 text: from the environment, else the information files;
// trimmed, and absent when empty, beginning with "$(" or not strict base64. From a file
// only when the file is private to this user. Read anew on every call.
std::optional<std::string> bridgeSharedSecret(const BundleInfo& bundle, const Environment& environment);

// The signature text (44 characters of base64) of the event under the secret; none when
// the secret is not base64 or the event has no canonical text.
std::optional<std::string> bridgeSignature(const SafariBridge::DomainEvent& event, std::string_view secret);

// Whether the signature text, decoded, is the event's signature under the secret. The
// text is taken as it is: no trimming.
bool bridgeSignatureHolds(const SafariBridge::DomainEvent& event, std::string_view signature, std::string_view secret);

}  // namespace lanternmoss
