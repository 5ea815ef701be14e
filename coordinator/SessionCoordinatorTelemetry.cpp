#include "coordinator/LifecycleRules.hpp"
#include "coordinator/SessionCoordinator.hpp"
#include "storage/AppSettingKeys.hpp"

namespace lanternmoss {

void SessionCoordinator::captureTelemetry(TelemetryEventName event, const TelemetryProperties& properties,
                                          std::optional<Date> firstLaunchAt) {
  captured_.push_back({event, properties});
  static_cast<void>(firstLaunchAt);
}

TelemetryProperties SessionCoordinator::sessionEndTelemetryProperties(const FocusSessionRecord& session,
                                                                      const SessionCompletedSummary& summary,
                                                                      std::string_view stopReason) {
  static_cast<void>(summary);
  return {{"stop_reason", stopReasonTelemetryValue(stopReason, session.sessionOrigin)}};
}

void SessionCoordinator::trackSessionPaused(std::string_view reason) {
  captureTelemetry(TelemetryEventName::sessionPaused, {{"pause_kind", pauseKindTelemetryValue(reason)},
                                                       {"pause_reason", pauseReasonTelemetryValue(reason)}});
}

void SessionCoordinator::trackSessionResumed(std::string_view source) {
  captureTelemetry(TelemetryEventName::sessionResumed, {{"resume_reason", resumeReasonTelemetryValue(source)}});
}

void SessionCoordinator::trackSessionModeEvent(FocusSessionMode mode, std::string_view surfaceID,
                                               TelemetryEventName event) {
  captureTelemetry(event, {{"session_mode", std::string(rawValue(mode))}, {"surface_id", std::string(surfaceID)}});
}

void SessionCoordinator::trackDestinationChange(AppDestination previous, AppDestination next) {
  if (previous == next) return;
  if (next == AppDestination::challenges)
    captureTelemetry(TelemetryEventName::challengesTabViewed, {{"surface_id", std::string("sidebar")}});
  else if (next == AppDestination::analytics)
    captureTelemetry(TelemetryEventName::analyticsViewed,
                     {{"analytics_period", std::string(rawValue(history.analyticsPeriod.get()))}});
}

void SessionCoordinator::loadTelemetrySettings() {
  settings.telemetryConsentResolved.set(store_->boolSetting(AppSettingKey::telemetryConsentResolved));
}

}  // namespace lanternmoss
