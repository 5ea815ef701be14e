#include "storage/Schema.hpp"

#include <array>
#include <set>

#include "model/Vocabularies.hpp"
#include "storage/BucketStore.hpp"
#include "storage/ColumnReaders.hpp"

namespace lanternmoss {

namespace {

// SQLite keeps each creating statement's text in its catalogue, so these texts are part
// of the file format and must not be reformatted.
constexpr const char* kFocusSessionsTable =
    "CREATE TABLE IF NOT EXISTS focus_sessions (\n"
    "  id TEXT PRIMARY KEY,\n"
    "  started_at REAL NOT NULL,\n"
    "  ended_at REAL,\n"
    "  status TEXT NOT NULL,\n"
    "  session_origin TEXT NOT NULL DEFAULT 'manual',\n"
    "  goal_text TEXT,\n"
    "  last_pause_reason TEXT,\n"
    "  sampling_mode TEXT NOT NULL,\n"
    "  requires_attention_for_focus INTEGER NOT NULL DEFAULT 0,\n"
    "  scoring_mode TEXT NOT NULL DEFAULT 'strict',\n"
    "  session_mode TEXT NOT NULL DEFAULT 'screen_focus',\n"
    "  camera_tracking_enabled INTEGER NOT NULL DEFAULT 1,\n"
    "  phone_detection_enabled INTEGER NOT NULL DEFAULT 0,\n"
    "  created_at REAL NOT NULL,\n"
    "  updated_at REAL NOT NULL\n"
    ");";

constexpr std::array kOtherTables = {
    "CREATE TABLE IF NOT EXISTS bucket_definitions (\n"
    "  id TEXT PRIMARY KEY,\n"
    "  kind TEXT NOT NULL,\n"
    "  created_at REAL NOT NULL\n"
    ");",
    "CREATE TABLE IF NOT EXISTS bucket_events (\n"
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  bucket_id TEXT NOT NULL,\n"
    "  session_id TEXT,\n"
    "  ts REAL NOT NULL,\n"
    "  payload_json TEXT NOT NULL,\n"
    "  source_seq INTEGER,\n"
    "  created_at REAL NOT NULL\n"
    ");",
    "CREATE TABLE IF NOT EXISTS state_segments (\n"
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  session_id TEXT NOT NULL,\n"
    "  state TEXT NOT NULL,\n"
    "  started_at REAL NOT NULL,\n"
    "  ended_at REAL NOT NULL,\n"
    "  reason TEXT NOT NULL,\n"
    "  payload_json TEXT NOT NULL,\n"
    "  created_at REAL NOT NULL\n"
    ");",
    "CREATE TABLE IF NOT EXISTS rules (\n"
    "  id TEXT PRIMARY KEY,\n"
    "  kind TEXT NOT NULL,\n"
    "  match_type TEXT NOT NULL,\n"
    "  match_value TEXT NOT NULL,\n"
    "  classification TEXT NOT NULL,\n"
    "  enabled INTEGER NOT NULL,\n"
    "  created_at REAL NOT NULL,\n"
    "  updated_at REAL NOT NULL\n"
    ");",
    "CREATE TABLE IF NOT EXISTS app_settings (\n"
    "  key TEXT PRIMARY KEY,\n"
    "  value_json TEXT NOT NULL,\n"
    "  updated_at REAL NOT NULL\n"
    ");",
};

constexpr std::array kIndexes = {
    "CREATE INDEX IF NOT EXISTS idx_bucket_events_bucket_ts\n"
    "  ON bucket_events(bucket_id, ts DESC);",
    "CREATE INDEX IF NOT EXISTS idx_bucket_events_session_ts\n"
    "  ON bucket_events(session_id, ts DESC);",
    "CREATE INDEX IF NOT EXISTS idx_bucket_events_session_bucket_ts\n"
    "  ON bucket_events(session_id, bucket_id, ts DESC);",
    "CREATE INDEX IF NOT EXISTS idx_state_segments_session_start\n"
    "  ON state_segments(session_id, started_at);",
    "CREATE INDEX IF NOT EXISTS idx_rules_kind_value\n"
    "  ON rules(kind, match_value);",
};

// The events the period figures read, with their payloads, apart from the camera's and idle
// samples among which they were written: a month's figures then read a few index pages
// instead of one table page per event. A file without it gains it at its next launch; older
// versions of the program keep it up to date as any other index.
std::string activityEventsIndex() {
  return "CREATE INDEX IF NOT EXISTS idx_bucket_events_activity\n"
         "  ON bucket_events(session_id, bucket_id, ts, id, payload_json)\n"
         "  WHERE " +
         std::string(kActivityEventsCondition) + ";";
}

}  // namespace

void requireKnownSchemaVersion(Database& database, const Logger& logger, const std::string& programVersion) {
  const std::vector<SQLiteRow> rows = database.query("PRAGMA user_version;");
  const std::int64_t version = rows.empty() ? 0 : readInteger(rows.front(), "user_version");
  if (version <= kSchemaVersion) return;
  logger.error("The database's file format is " + std::to_string(version) + "; this program reads format " +
               std::to_string(kSchemaVersion) + " at most, and left the file unchanged");
  throw BucketStoreError::newerSchema(programVersion);
}

void createSchema(Database& database) {
  database.execute(kFocusSessionsTable);
  // Files created before these columns existed gain them at the end of the table.
  addColumnIfMissing(database, "focus_sessions", "camera_tracking_enabled", "INTEGER NOT NULL DEFAULT 1");
  addColumnIfMissing(database, "focus_sessions", "phone_detection_enabled", "INTEGER NOT NULL DEFAULT 0");
  addColumnIfMissing(database, "focus_sessions", "session_mode", "TEXT NOT NULL DEFAULT 'screen_focus'");
  for (const char* statement : kOtherTables) database.execute(statement);
  for (const char* statement : kIndexes) database.execute(statement);
  database.execute(activityEventsIndex());
}

void addColumnIfMissing(Database& database, const std::string& table, const std::string& column,
                        const std::string& definition) {
  std::set<std::string> existing;
  for (const SQLiteRow& row : database.query("PRAGMA table_info(" + table + ");")) {
    const SQLiteValue* name = row.find("name");
    existing.insert(name && name->text() ? *name->text() : std::string());
  }
  if (existing.contains(column)) return;
  database.execute("ALTER TABLE " + table + "\nADD COLUMN " + column + " " + definition + ";");
}

void seedBucketDefinitions(Database& database, Date now) {
  for (BucketID bucket : allCases<BucketID>()) {
    const std::string raw(rawValue(bucket));
    database.execute("INSERT OR IGNORE INTO bucket_definitions (id, kind, created_at)\nVALUES (?, ?, ?);",
                     {raw, raw, now});
  }
}

}  // namespace lanternmoss
