// The one-second tick: housekeeping only. The watchers are never polled here; they call in
// when their input changes.

#include <string>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"

namespace lanternmoss {

void SessionCoordinator::tick() {
  live.now.set(clock_.now());
  if (const auto& session = live.currentSession.get();
      session && isSessionLiveForInput(session->status, session->lastPauseReason))
    pollSharedSafariBridge();
  refreshAccessibilityPermission();
}

void SessionCoordinator::pollSharedSafariBridge() {
  if (!dependencies_.safariPasteboard) return;
  // Without data there is nothing to verify, so the secret is not looked up.
  const std::optional<std::string> data = dependencies_.safariPasteboard->data(SafariSharedBridge::pasteboardType);
  if (!data) return;
  const std::optional<SafariBridge::DomainEvent> event = SafariSharedBridge::verifiedEventFromPasteboardData(
      *data, bridgeSharedSecret(*dependencies_.bundle, dependencies_.environment));
  if (!event || event->sequence <= inputs.lastSharedBrowserSequence) return;
  inputs.lastSharedBrowserSequence = event->sequence;
  logger().notice("Read shared browser domain event seq " + std::to_string(event->sequence));
}

void SessionCoordinator::refreshAccessibilityPermission() {
  const bool granted = dependencies_.accessibilityTrusted && dependencies_.accessibilityTrusted();
  if (granted == inputs.accessibilityPermissionGranted.get()) return;
  inputs.accessibilityPermissionGranted.set(granted);
}

}  // namespace lanternmoss
