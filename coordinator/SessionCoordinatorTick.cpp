// The one-second tick: housekeeping only. The watchers are never polled here; they call in
// when their input changes.

#include <string>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "coordinator/ChallengeRooms.hpp"
#include "coordinator/LifecycleRules.hpp"
#include "coordinator/LiveNotifications.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "coordinator/SessionTelemetry.hpp"
#include "model/SegmentTimelineChange.hpp"

namespace lanternmoss {

void SessionCoordinator::tick() {
  live.now.set(clock_.now());
  keepNewestSegmentEndStored();
  if (const auto& session = live.currentSession.get();
      session && isSessionLiveForInput(session->status, session->lastPauseReason))
    pollSharedSafariBridge();
  refreshAccessibilityPermission();
  liveNotifications_->deliverPendingLiveNotification();
  challengeRooms_->sendChallengeHeartbeatIfDue();
}

void SessionCoordinator::keepNewestSegmentEndStored() {
  const std::optional<FocusSessionRecord>& session = live.currentSession.get();
  if (!session || !isLiveSession(*session)) return;
  const std::optional<Date> since = runningSince(session->id);
  const std::vector<StateSegmentRecord>& segments = live.currentSegments.get();
  if (!since || segments.empty() || segments.back().sessionID != session->id) return;
  const Date now = live.now.get();
  const double behind = now - segments.back().endedAt;
  if (!belongsToRunningStretch(segments.back().endedAt, since) || behind < kStoredSegmentEndLagSeconds ||
      behind > kTickGrowthLimitSeconds)
    return;
  // The live figures and the session's entry follow the store; the dashboard is left to the
  // next evaluation, as between samples.
  succeedsOrShowsFailure([&] {
    const std::optional<SegmentTimelineChange> change = store_->extendNewestSegment(session->id, now, *since);
    if (!change) return;
    StateSegmentRecord grown = segments.back();
    grown.endedAt = change->newestEnd;
    updateCurrentSegments(grown, *change);
    refreshCurrentEventLog();
  });
}

void SessionCoordinator::pollSharedSafariBridge() {
  if (!dependencies_.bridgePasteboard) return;
  const Pasteboard& pasteboard = *dependencies_.bridgePasteboard;
  // Bytes that verified before hold the same event, whose sequence is no longer newer:
  // reading and checking them again could only end the same way. Unverified bytes are
  // checked again, since the secret may have appeared.
  // Nor is an unchanged pasteboard that held nothing to read (most often no file at all)
  // opened again each second.
  const std::optional<std::string> stamp = pasteboard.changeStamp();
  if (stamp && (stamp == lastVerifiedPasteboardStamp_ || stamp == lastEmptyPasteboardStamp_)) return;
  // Without data there is nothing to verify, so the secret is not looked up.
  const std::optional<std::string> data = pasteboard.data(SafariSharedBridge::pasteboardType);
  lastEmptyPasteboardStamp_ = data ? std::nullopt : stamp;
  if (!data) return;
  if (*data == lastVerifiedPasteboardData_) {
    lastVerifiedPasteboardStamp_ = stamp;
    return;
  }
  const std::optional<SafariBridge::DomainEvent> event = SafariSharedBridge::verifiedEventFromPasteboardData(
      *data, bridgeSharedSecret(*dependencies_.bundle, dependencies_.environment));
  if (!event) return;
  lastVerifiedPasteboardData_ = *data;
  lastVerifiedPasteboardStamp_ = stamp;
  if (event->sequence <= inputs.lastSharedBrowserSequence) return;
  inputs.lastSharedBrowserSequence = event->sequence;
  logger().notice("Read shared browser domain event seq " + std::to_string(event->sequence));
  applyBrowserDomainEvent(*event);
}

void SessionCoordinator::refreshAccessibilityPermission() {
  const bool granted = dependencies_.activeWindowSource->accessibilityTrusted();
  const bool previous = inputs.accessibilityPermissionGranted.get();
  if (granted == previous) return;
  inputs.accessibilityPermissionGranted.set(granted);
  const auto word = [](bool value) { return value ? "granted" : "denied"; };
  telemetry_->trackPermissionChange("accessibility", word(granted), word(previous));
}

}  // namespace lanternmoss
