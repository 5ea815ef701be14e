// The other process of the bridge tests: it writes a signed event to the standard
// pasteboard, or reads and verifies the one there, with the secret from its own
// environment or configuration, exactly as the native host and the application do.
//
//   lm_bridge_tool write '<native message JSON>'   exit 0 once written, 2 when not parsed
//   lm_bridge_tool read                            prints the canonical text; exit 1 when nothing verifies

#include <iostream>
#include <string>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/FilePasteboard.hpp"

using namespace lanternmoss;

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const SystemClock clock;
  FilePasteboard pasteboard{std::string(SafariSharedBridge::pasteboardName)};
  const auto secret = bridgeSharedSecret(BundleInfo::standard(), currentEnvironment());
  if (command == "write" && argc == 3) {
    std::optional<SafariBridge::DomainEvent> event;
    try {
      event = SafariBridge::parseNativeMessage(parseJson(argv[2]), clock);
    } catch (const JsonError&) {
    }
    if (!event) return 2;
    SafariSharedBridge::writeEventToPasteboard(pasteboard, *event, secret);
    return 0;
  }
  if (command == "read" && argc == 2) {
    const auto data = pasteboard.data(SafariSharedBridge::pasteboardType);
    if (!data) return 1;
    const auto event = SafariSharedBridge::verifiedEventFromPasteboardData(*data, secret);
    if (!event) return 1;
    std::cout << encodeCanonicalBridgeEvent(*event).value_or("") << "\n";
    return 0;
  }
  std::cerr << "usage: lm_bridge_tool write MESSAGE | lm_bridge_tool read\n";
  return 64;
}
