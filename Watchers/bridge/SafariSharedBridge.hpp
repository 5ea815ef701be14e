#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Watchers/bridge/SafariBridge.hpp"
#include "platform/Pasteboard.hpp"

namespace lanternmoss::SafariSharedBridge {

inline constexpr std::string_view pasteboardName = "com.velmora.Lanternmoss.browserBridge";
inline constexpr std::string_view pasteboardType = "com.velmora.Lanternmoss.browserBridge.event";

// The signed event as it lies on the pasteboard: compact JSON {"event", "signature"},
// emittedAt in seconds since 2001-01-01 00:00:00 UTC.
struct AuthenticatedBridgeEnvelope {
  SafariBridge::DomainEvent event;
  std::string signature;
  bool operator==(const AuthenticatedBridgeEnvelope&) const = default;
};

void encodeJson(JsonObjectWriter& out, const AuthenticatedBridgeEnvelope& envelope);
AuthenticatedBridgeEnvelope decodeJson(const JsonObjectReader& in, JsonTag<AuthenticatedBridgeEnvelope>);

// Signs the event and makes its envelope the pasteboard's only content; true once it is. Without
// a usable secret, for an event that cannot be encoded, or when the pasteboard cannot keep it,
// the pasteboard is left as it was.
bool writeEventToPasteboard(Pasteboard& pasteboard, const SafariBridge::DomainEvent& event,
                            const std::optional<std::string>& secret);

// The event of an envelope whose signature holds under the secret, exactly as decoded;
// none for anything else. The secret is tested before the data is decoded.
std::optional<SafariBridge::DomainEvent> verifiedEventFromPasteboardData(std::string_view data,
                                                                         const std::optional<std::string>& secret);

}  // namespace lanternmoss::SafariSharedBridge
