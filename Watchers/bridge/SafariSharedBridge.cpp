#include "Watchers/bridge/SafariSharedBridge.hpp"

#include "Watchers/bridge/BridgeSignature.hpp"

namespace lanternmoss::SafariSharedBridge {

void encodeJson(JsonObjectWriter& out, const AuthenticatedBridgeEnvelope& envelope) {
  out.set("event", envelope.event);
  out.set("signature", envelope.signature);
}

AuthenticatedBridgeEnvelope decodeJson(const JsonObjectReader& in, JsonTag<AuthenticatedBridgeEnvelope>) {
  return {in.required<SafariBridge::DomainEvent>("event"), in.required<std::string>("signature")};
}

bool writeEventToPasteboard(Pasteboard& pasteboard, const SafariBridge::DomainEvent& event,
                            const std::optional<std::string>& secret) {
  if (!secret) return false;
  auto signature = bridgeSignature(event, *secret);
  if (!signature) return false;
  std::string bytes;
  try {
    bytes = encodeJsonText(AuthenticatedBridgeEnvelope{event, std::move(*signature)});
  } catch (const JsonError&) {
    return false;
  }
  // The pasteboard logs a failed write itself.
  return pasteboard.replaceContents(pasteboardType, bytes);
}

std::optional<SafariBridge::DomainEvent> verifiedEventFromPasteboardData(std::string_view data,
                                                                         const std::optional<std::string>& secret) {
  if (!secret) return std::nullopt;
  AuthenticatedBridgeEnvelope envelope;
  try {
    envelope = decodeJsonText<AuthenticatedBridgeEnvelope>(data);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  if (!bridgeSignatureHolds(envelope.event, envelope.signature, *secret)) return std::nullopt;
  return envelope.event;
}

}  // namespace lanternmoss::SafariSharedBridge
