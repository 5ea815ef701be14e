// The technical archive of BucketStore: one compact JSON document with the newest sessions,
// the raw events and state segments, and every rule. Nothing reads an archive back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/BucketStore.hpp"

namespace lanternmoss {

namespace {

constexpr std::int64_t kExportedSessionLimit = 100;

constexpr const char* kNewestSessions =
    "SELECT * FROM focus_sessions\n"
    "ORDER BY started_at DESC\n"
    "LIMIT ?;";
constexpr const char* kSessionEvents = "SELECT * FROM bucket_events WHERE session_id = ? ORDER BY ts ASC, id ASC;";
constexpr const char* kSessionSegments = "SELECT * FROM state_segments WHERE session_id = ? ORDER BY started_at ASC, id ASC;";
constexpr const char* kAllEvents = "SELECT * FROM bucket_events ORDER BY ts ASC, id ASC;";
constexpr const char* kAllSegments = "SELECT * FROM state_segments ORDER BY started_at ASC, id ASC;";

// Event and segment rows are copied column by column, payloads as text and raw values
// unchecked, so even a malformed row is listed.
struct ExportEvent {
  std::int64_t id = 0;
  std::string bucketID;
  std::optional<std::string> sessionID;
  double timestamp = 0;
  std::string payloadJSON;
};

struct ExportSegment {
  std::int64_t id = 0;
  std::string sessionID;
  std::string state;
  double startedAt = 0;
  double endedAt = 0;
  std::string reason;
  std::string payloadJSON;
};

ExportEvent exportEventFromRow(const SQLiteRow& row) {
  return {readInteger(row, "id"), readText(row, "bucket_id"), readOptionalText(row, "session_id"),
          readReal(row, "ts"), readText(row, "payload_json")};
}

ExportSegment exportSegmentFromRow(const SQLiteRow& row) {
  return {readInteger(row, "id"),         readText(row, "session_id"), readText(row, "state"),
          readReal(row, "started_at"),    readReal(row, "ended_at"),   readText(row, "reason"),
          readText(row, "payload_json")};
}

Json toArchiveJson(const ExportEvent& event) {
  JsonObjectWriter out;
  out.set("id", event.id);
  out.set("bucketID", event.bucketID);
  out.set("sessionID", event.sessionID);
  out.set("timestamp", event.timestamp);
  out.set("payloadJSON", event.payloadJSON);
  return out.take();
}

Json toArchiveJson(const ExportSegment& segment) {
  JsonObjectWriter out;
  out.set("id", segment.id);
  out.set("sessionID", segment.sessionID);
  out.set("state", segment.state);
  out.set("startedAt", segment.startedAt);
  out.set("endedAt", segment.endedAt);
  out.set("reason", segment.reason);
  out.set("payloadJSON", segment.payloadJSON);
  return out.take();
}

// Rows mapped in query order; the first rejected row fails the whole list.
template <class Decode>
Json archiveList(const std::vector<SQLiteRow>& rows, Decode decode) {
  Json list = Json::array();
  for (const SQLiteRow& row : rows) list.push_back(decode(row));
  return list;
}

}  // namespace

std::string BucketStore::exportJSON(const std::optional<std::string>& sessionID) {
  // The store's coder: sessions' dates become seconds since 2001, while event and segment
  // times stay the stored seconds since 1970, so the archive carries both epochs.
  const JsonCoding coding{JsonDateForm::referenceSeconds};
  Json sessions = archiveList(database_.query(kNewestSessions, {kExportedSessionLimit}),
                              [&](const SQLiteRow& row) { return toJson(sessionFromRow(row), coding); });
  Json rules = toJson(allRules());
  const std::vector<SQLiteRow> eventRows =
      sessionID ? database_.query(kSessionEvents, {*sessionID}) : database_.query(kAllEvents);
  const std::vector<SQLiteRow> segmentRows =
      sessionID ? database_.query(kSessionSegments, {*sessionID}) : database_.query(kAllSegments);

  Json envelope = Json::object();
  envelope["sessions"] = std::move(sessions);
  envelope["bucketEvents"] =
      archiveList(eventRows, [](const SQLiteRow& row) { return toArchiveJson(exportEventFromRow(row)); });
  envelope["stateSegments"] =
      archiveList(segmentRows, [](const SQLiteRow& row) { return toArchiveJson(exportSegmentFromRow(row)); });
  envelope["rules"] = std::move(rules);
  return writeJson(envelope);
}

}  // namespace lanternmoss
