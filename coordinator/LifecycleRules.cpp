#include "coordinator/LifecycleRules.hpp"

namespace lanternmoss {

bool isAutoPauseReason(const std::optional<std::string>& pauseReason) {
  return pauseReason && pauseReason->starts_with(reason::autoPausePrefix);
}

bool pausedWithoutAutoPause(const FocusSessionRecord& session) {
  return session.status == SessionStatus::paused && !isAutoPauseReason(session.lastPauseReason);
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

Date lastRecordedActivity(const FocusSessionRecord& session, std::optional<Date> lastPresenceEnd) {
  return lastPresenceEnd && *lastPresenceEnd > session.updatedAt ? *lastPresenceEnd : session.updatedAt;
}

bool isSessionInactivePastTimeout(const FocusSessionRecord& session, std::optional<Date> lastPresenceEnd, Date now,
                                  bool admitPaused) {
  const bool counted =
      session.status == SessionStatus::running || (admitPaused && session.status == SessionStatus::paused);
  return counted && now > lastRecordedActivity(session, lastPresenceEnd) + kInactivityTimeout;
}

std::string pauseReasonTelemetryValue(std::string_view cause) {
  if (cause == reason::manual || cause == reason::sleep || cause == reason::screenInactive) return std::string(cause);
  if (cause == reason::autoPausePersonMissing) return "person_missing";
  if (cause == reason::autoPausePhoneVisible) return "phone_visible";
  if (cause == reason::autoPauseDistractingDomain) return "distracting_domain";
  if (cause == reason::autoPauseDistractingApp) return "distracting_app";
  return "other";
}

std::string pauseKindTelemetryValue(std::string_view cause) {
  if (cause == reason::manual) return "manual";
  if (cause == reason::sleep || cause == reason::screenInactive) return "system";
  return "auto";
}

std::string resumeReasonTelemetryValue(std::string_view source) {
  if (source == ResumeSource::manual) return "manual";
  if (source == ResumeSource::automatic) return "auto";
  return "other";
}

std::string stopReasonTelemetryValue(std::string_view cause, SessionOrigin origin) {
  if (cause == reason::manual || cause == reason::inactiveTimeout) return std::string(cause);
  if (cause == reason::sleep) return origin == SessionOrigin::autoLogin ? "sleep_auto_login" : "sleep";
  return "other";
}

}  // namespace lanternmoss
