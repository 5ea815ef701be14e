#pragma once

// The small rules every lifecycle operation shares: which sessions take inputs, when a
// session counts as abandoned, how often the watchers sample, and the telemetry words for
// pause, resume and stop reasons. Pure functions, no state.

#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineConstants.hpp"
#include "model/Date.hpp"
#include "model/Records.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// A session that has shown no activity for longer than this is ended as abandoned.
inline constexpr double kInactivityTimeout = 10800;

// The pause and stop reasons are the engine's reason codes (engine/EngineConstants.hpp).
namespace ResumeSource {
inline constexpr std::string_view manual = "manual";
inline constexpr std::string_view automatic = "auto";
}  // namespace ResumeSource

// A reason that begins with "auto_pause_" (case-sensitive).
bool isAutoPauseReason(const std::optional<std::string>& reason);

// Paused by hand or by the system (no reason counts too): the screens show the pause itself
// instead of following the segments.
bool pausedWithoutAutoPause(const FocusSessionRecord& session);

// Takes inputs: not paused, or paused automatically.
bool isSessionLiveForInput(SessionStatus status, const std::optional<std::string>& pauseReason);

// The same rule for a whole record: running, or paused automatically. A session paused by
// hand or by the system is not live and keeps no watchers.
bool isLiveSession(const FocusSessionRecord& session);

// The camera runs for the session: it is live and tracks the camera.
bool sessionWantsCameraCapture(const std::optional<FocusSessionRecord>& session);

// When the session last showed activity: the later of its record's last change and the end of
// its latest segment in which the user was not away (none without one), since the live
// evaluation grows segments without touching the record, and grows them while the user is away.
Date lastRecordedActivity(const FocusSessionRecord& session, std::optional<Date> lastPresenceEnd);

// Strictly more than kInactivityTimeout since lastRecordedActivity, for a running session (or a
// paused one when admitted); never for a stopped one.
bool isSessionInactivePastTimeout(const FocusSessionRecord& session, std::optional<Date> lastPresenceEnd, Date now,
                                  bool admitPaused);

// "manual", "sleep", "screen_inactive", "person_missing", "phone_visible",
// "distracting_domain", "distracting_app" or "other", by exact comparison.
std::string pauseReasonTelemetryValue(std::string_view reason);
// "manual", "system" (sleep, screen inactive) or "auto".
std::string pauseKindTelemetryValue(std::string_view reason);
// "manual", "auto" or "other".
std::string resumeReasonTelemetryValue(std::string_view source);
// "manual", "inactive_timeout", "sleep", "sleep_auto_login" (a login session put to sleep)
// or "other".
std::string stopReasonTelemetryValue(std::string_view reason, SessionOrigin origin);

}  // namespace lanternmoss
