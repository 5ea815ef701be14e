#include "coordinator/LifecycleRules.hpp"

namespace lanternmoss {

bool isAutoPauseReason(const std::optional<std::string>& reason) {
  return reason && reason->starts_with(kAutoPausePrefix);
}

bool isSessionLiveForInput(SessionStatus status, const std::optional<std::string>& pauseReason) {
  return status != SessionStatus::paused || isAutoPauseReason(pauseReason);
}

bool isLiveSession(const FocusSessionRecord& session) {
  return session.status == SessionStatus::running || isAutoPauseReason(session.lastPauseReason);
}

bool sessionWantsCameraCapture(const std::optional<FocusSessionRecord>& session) {
  return session && isLiveSession(*session) && session->cameraTrackingEnabled;
}

Date lastRecordedActivity(const FocusSessionRecord& session, std::optional<Date> lastSegmentEnd) {
  return lastSegmentEnd && *lastSegmentEnd > session.updatedAt ? *lastSegmentEnd : session.updatedAt;
}

bool isSessionInactivePastTimeout(const FocusSessionRecord& session, std::optional<Date> lastSegmentEnd, Date now,
                                  bool admitPaused) {
  const bool counted =
      session.status == SessionStatus::running || (admitPaused && session.status == SessionStatus::paused);
  return counted && now > lastRecordedActivity(session, lastSegmentEnd) + kInactivityTimeout;
}

double samplingInterval(SamplingMode mode) {
  switch (mode) {
    case SamplingMode::standard:
      return 3.0;
    case SamplingMode::balanced:
      return 6.0;
    case SamplingMode::batterySaver:
      return 15.0;
  }
  return 3.0;
}

std::string pauseReasonTelemetryValue(std::string_view reason) {
  if (reason == PauseReason::manual || reason == PauseReason::sleep || reason == PauseReason::screenInactive)
    return std::string(reason);
  if (reason == PauseReason::autoPausePersonMissing) return "person_missing";
  if (reason == PauseReason::autoPausePhoneVisible) return "phone_visible";
  if (reason == PauseReason::autoPauseDistractingDomain) return "distracting_domain";
  if (reason == PauseReason::autoPauseDistractingApp) return "distracting_app";
  return "other";
}

std::string pauseKindTelemetryValue(std::string_view reason) {
  if (reason == PauseReason::manual) return "manual";
  if (reason == PauseReason::sleep || reason == PauseReason::screenInactive) return "system";
  return "auto";
}

std::string resumeReasonTelemetryValue(std::string_view source) {
  if (source == ResumeSource::manual) return "manual";
  if (source == ResumeSource::automatic) return "auto";
  return "other";
}

std::string stopReasonTelemetryValue(std::string_view reason, SessionOrigin origin) {
  if (reason == StopReason::manual || reason == StopReason::inactiveTimeout) return std::string(reason);
  if (reason == StopReason::sleep) return origin == SessionOrigin::autoLogin ? "sleep_auto_login" : "sleep";
  return "other";
}

}  // namespace lanternmoss
