#pragma once

// The telemetry the coordinator sends: every event leaves through capture, with the common
// properties; here too what it produces by itself (launch retention, the end of a session, the
// lifecycle and navigation events, the experiments' assignments and exposures). Owned by the
// coordinator; never fails, except where a function says it throws. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "coordinator/SessionCompletedSummary.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"
#include "platform/Property.hpp"
#include "services/ExperimentService.hpp"
#include "services/InstallAttribution.hpp"
#include "services/TelemetryEvents.hpp"

namespace lanternmoss {

class SessionCoordinator;

class SessionTelemetry {
 public:
  // The coordinator owns the part and outlives it. From now on every write of the destination,
  // equal or not, is handed on with the one before it.
  explicit SessionTelemetry(SessionCoordinator& coordinator);
  SessionTelemetry(const SessionTelemetry&) = delete;
  SessionTelemetry& operator=(const SessionTelemetry&) = delete;

  // Sends the event with the common properties (the event's own win), keeping only what
  // the event's allow-list and the value kinds permit, when the analytics client is enabled
  // and set up. Never fails: a failed read of the common properties is reported and the
  // event dropped.
  void capture(TelemetryEventName event, const TelemetryPropertyValues& properties,
               std::optional<Date> firstLaunchAt = std::nullopt);
  // The properties every event carries, read afresh; throws the store's errors.
  TelemetryPropertyValues commonTelemetryProperties(Date now, std::optional<Date> firstLaunchAt);
  // The stored install attribution; none when any required part is missing. Throws the
  // store's errors.
  std::optional<InstallAttributionRecord> loadInstallAttribution();
  // Stamps the first launch, and sends "app_opened" (when asked) and the install and return
  // events that are due, each once. Throws the store's errors.
  void trackLaunchRetention(bool includeAppOpened);
  // The properties of "session_completed" for a session about to be stopped; the two
  // counts it reads count as none when they fail.
  TelemetryPropertyValues sessionEndTelemetryProperties(const FocusSessionRecord& session,
                                                        const SessionCompletedSummary& summary,
                                                        std::string_view stopReason);
  void trackSessionPaused(std::string_view reason);
  void trackSessionResumed(std::string_view source);
  void trackSessionModeEvent(FocusSessionMode mode, std::string_view surfaceID, TelemetryEventName event);
  void trackSessionStartConfiguration(FocusSessionMode mode, std::string_view surfaceID);
  void trackSessionStarted(bool firstStartedSession, SessionOrigin origin, FocusSessionMode sessionMode,
                           bool requiresAttentionForFocus, FocusScoringMode scoringMode, bool cameraTrackingEnabled,
                           bool phoneDetectionEnabled, const std::optional<std::string>& surfaceID);
  // "permission_status_resolved" when the status changed.
  void trackPermissionChange(std::string_view kind, std::string_view newStatus, std::string_view previousStatus);
  // The experiment service's assignment loader: the variant the analytics feature flag selects.
  ExperimentAssignment resolveExperimentAssignment(ExperimentKey key);
  // The experiment service's exposure tracker: "experiment_exposed".
  void trackExperimentExposure(const ExperimentAssignment& assignment, std::string_view surfaceID);
  // Resets the analytics identity, opting the client out while telemetry is off.
  void resetAnalyticsIdentity();

 private:
  void trackDestinationChange(AppDestination previous, AppDestination next);

  SessionCoordinator& coordinator_;
  // The destination before the last write.
  AppDestination reportedDestination_ = AppDestination::home;
  Subscription destinationTracking_;
};

}  // namespace lanternmoss
