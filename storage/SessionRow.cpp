#include "storage/SessionRow.hpp"

#include "model/Date.hpp"
#include "model/RawValue.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

namespace {

constexpr const char* kInsertSession =
    "INSERT INTO focus_sessions (\n"
    "    id,\n"
    "    started_at,\n"
    "    ended_at,\n"
    "    status,\n"
    "    session_origin,\n"
    "    goal_text,\n"
    "    last_pause_reason,\n"
    "    sampling_mode,\n"
    "    requires_attention_for_focus,\n"
    "    scoring_mode,\n"
    "    session_mode,\n"
    "    camera_tracking_enabled,\n"
    "    phone_detection_enabled,\n"
    "    created_at,\n"
    "    updated_at\n"
    ")\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";

}  // namespace

void insertSessionRow(Database& database, const FocusSessionRecord& session) {
  requireRepresentableDate(session.startedAt, "The start of a session");
  if (session.endedAt) requireRepresentableDate(*session.endedAt, "The end of a session");
  requireRepresentableDate(session.createdAt, "The time of a session change");
  requireRepresentableDate(session.updatedAt, "The time of a session change");
  database.execute(
      kInsertSession,
      {session.id, session.startedAt, session.endedAt, rawValue(session.status), rawValue(session.sessionOrigin),
       session.goalText, session.lastPauseReason, rawValue(session.samplingMode), session.requiresAttentionForFocus,
       rawValue(session.scoringMode), rawValue(session.sessionMode), session.cameraTrackingEnabled,
       session.phoneDetectionEnabled, session.createdAt, session.updatedAt});
}

}  // namespace lanternmoss
