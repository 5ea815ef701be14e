#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "storage/BucketStore.hpp"
#include "storage/Schema.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::sqlite3Tool;
using test::sqlite3ToolRows;
using test::TemporaryFolder;

const test::FakeClock kClock;

// What SQLite's catalogue holds for each object the store creates: the creating text as
// written, which SQLite keeps without "IF NOT EXISTS" and the final semicolon.
const std::vector<std::vector<std::string>> kCatalogue = {
    {"table", "focus_sessions",
     "CREATE TABLE focus_sessions (\n  id TEXT PRIMARY KEY,\n  started_at REAL NOT NULL,\n  ended_at REAL,\n"
     "  status TEXT NOT NULL,\n  session_origin TEXT NOT NULL DEFAULT 'manual',\n  goal_text TEXT,\n"
     "  last_pause_reason TEXT,\n  sampling_mode TEXT NOT NULL,\n"
     "  requires_attention_for_focus INTEGER NOT NULL DEFAULT 0,\n  scoring_mode TEXT NOT NULL DEFAULT 'strict',\n"
     "  session_mode TEXT NOT NULL DEFAULT 'screen_focus',\n  camera_tracking_enabled INTEGER NOT NULL DEFAULT 1,\n"
     "  phone_detection_enabled INTEGER NOT NULL DEFAULT 0,\n  created_at REAL NOT NULL,\n"
     "  updated_at REAL NOT NULL\n)"},
    {"table", "bucket_definitions",
     "CREATE TABLE bucket_definitions (\n  id TEXT PRIMARY KEY,\n  kind TEXT NOT NULL,\n  created_at REAL NOT NULL\n)"},
    {"table", "bucket_events",
     "CREATE TABLE bucket_events (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  bucket_id TEXT NOT NULL,\n"
     "  session_id TEXT,\n  ts REAL NOT NULL,\n  payload_json TEXT NOT NULL,\n  source_seq INTEGER,\n"
     "  created_at REAL NOT NULL\n)"},
    {"table", "state_segments",
     "CREATE TABLE state_segments (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  session_id TEXT NOT NULL,\n"
     "  state TEXT NOT NULL,\n  started_at REAL NOT NULL,\n  ended_at REAL NOT NULL,\n  reason TEXT NOT NULL,\n"
     "  payload_json TEXT NOT NULL,\n  created_at REAL NOT NULL\n)"},
    {"table", "rules",
     "CREATE TABLE rules (\n  id TEXT PRIMARY KEY,\n  kind TEXT NOT NULL,\n  match_type TEXT NOT NULL,\n"
     "  match_value TEXT NOT NULL,\n  classification TEXT NOT NULL,\n  enabled INTEGER NOT NULL,\n"
     "  created_at REAL NOT NULL,\n  updated_at REAL NOT NULL\n)"},
    {"table", "app_settings",
     "CREATE TABLE app_settings (\n  key TEXT PRIMARY KEY,\n  value_json TEXT NOT NULL,\n"
     "  updated_at REAL NOT NULL\n)"},
    {"index", "idx_bucket_events_bucket_ts",
     "CREATE INDEX idx_bucket_events_bucket_ts\n  ON bucket_events(bucket_id, ts DESC)"},
    {"index", "idx_bucket_events_session_ts",
     "CREATE INDEX idx_bucket_events_session_ts\n  ON bucket_events(session_id, ts DESC)"},
    {"index", "idx_bucket_events_session_bucket_ts",
     "CREATE INDEX idx_bucket_events_session_bucket_ts\n  ON bucket_events(session_id, bucket_id, ts DESC)"},
    {"index", "idx_state_segments_session_start",
     "CREATE INDEX idx_state_segments_session_start\n  ON state_segments(session_id, started_at)"},
    {"index", "idx_rules_kind_value", "CREATE INDEX idx_rules_kind_value\n  ON rules(kind, match_value)"},
    {"index", "idx_bucket_events_activity",
     "CREATE INDEX idx_bucket_events_activity\n  ON bucket_events(session_id, bucket_id, ts, id, payload_json)\n"
     "  WHERE bucket_id IN ('raw.frontmost_app', 'raw.browser_domain')"},
};

const std::vector<std::string> kSessionColumns = {"id",
                                                  "started_at",
                                                  "ended_at",
                                                  "status",
                                                  "session_origin",
                                                  "goal_text",
                                                  "last_pause_reason",
                                                  "sampling_mode",
                                                  "requires_attention_for_focus",
                                                  "scoring_mode",
                                                  "session_mode",
                                                  "camera_tracking_enabled",
                                                  "phone_detection_enabled",
                                                  "created_at",
                                                  "updated_at"};

// Our objects in the catalogue (SQLite's own, such as sqlite_sequence, left out).
std::vector<std::vector<std::string>> catalogue(const fs::path& path) {
  std::vector<std::vector<std::string>> objects;
  for (const auto& row : sqlite3ToolRows(path,
                                         "SELECT type, name, sql FROM sqlite_master "
                                         "WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid;"))
    objects.push_back({row["type"], row["name"], row["sql"]});
  return objects;
}

std::vector<std::string> sessionColumns(const fs::path& path) {
  std::vector<std::string> names;
  for (const auto& row : sqlite3ToolRows(path, "PRAGMA table_info(focus_sessions);")) names.push_back(row["name"]);
  return names;
}

TEST(Schema, ANewFileHoldsExactlyTheSchemaAndBucketDefinitions) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  { BucketStore store(path.string(), kClock); }

  EXPECT_EQ(sqlite3Tool(path, "PRAGMA journal_mode;"), "wal\n");
  EXPECT_EQ(catalogue(path), kCatalogue);
  EXPECT_EQ(sessionColumns(path), kSessionColumns);

  const Json definitions = sqlite3ToolRows(path, "SELECT id, kind, created_at FROM bucket_definitions ORDER BY rowid;");
  std::vector<std::string> ids;
  for (const auto& row : definitions) {
    ids.push_back(row["id"]);
    EXPECT_EQ(row["kind"], row["id"]);
    EXPECT_EQ(row["created_at"], definitions[0]["created_at"]);  // one time for all seven
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"raw.camera", "raw.frontmost_app", "raw.browser_domain", "raw.idle",
                                           "raw.session", "raw.override", "derived.state"}));
}

TEST(Schema, ReopeningChangesNothing) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  { BucketStore store(path.string(), kClock); }
  const auto firstDefinitions = sqlite3Tool(path, "SELECT id, created_at FROM bucket_definitions ORDER BY rowid;");
  const auto firstCatalogue = sqlite3Tool(path, "SELECT * FROM sqlite_master ORDER BY rowid;");
  {
    BucketStore store(path.string(), kClock);
    createSchema(store.database());  // twice within one launch, too
    seedBucketDefinitions(store.database(), 1.0);
  }
  EXPECT_EQ(sqlite3Tool(path, "SELECT id, created_at FROM bucket_definitions ORDER BY rowid;"), firstDefinitions);
  EXPECT_EQ(sqlite3Tool(path, "SELECT * FROM sqlite_master ORDER BY rowid;"), firstCatalogue);
}

// The schema reaches the file itself as the store opens it, not only its log: a disk that
// fails before the log is copied back (a power cut, a file system remounted read-only and
// repaired) may cost the last input, never the tables.
TEST(Schema, ANewFilesSchemaIsInTheFileItselfBeforeAnyInputIsWritten) {
  TemporaryFolder folder;
  TemporaryFolder elsewhere;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  const fs::path withoutLog = elsewhere.path() / "Lanternmoss.sqlite";
  BucketStore store(path.string(), kClock);
  fs::copy_file(path, withoutLog);
  EXPECT_EQ(catalogue(withoutLog), kCatalogue);
  EXPECT_EQ(sqlite3Tool(withoutLog, "SELECT count(*) FROM bucket_definitions;"), "7\n");
  // Only the schema's commits waited for the disk; the input's do not (NORMAL is 1).
  EXPECT_EQ(store.database().query("PRAGMA synchronous;").at(0).values.at("synchronous"), SQLiteValue(std::int64_t{1}));
}

// A reader of an older state (another process) keeps the log from being copied back; the
// tables it restores are on disk in the log already, so the store opens and the copy is left
// to a later checkpoint.
TEST(Schema, AReaderInTheWayOfTheCopyDoesNotKeepTheStoreFromOpening) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  { BucketStore store(path.string(), kClock); }
  sqlite3Tool(path, "DROP TABLE state_segments;");
  Database reader(path.string());
  reader.execute("BEGIN;");
  reader.query("SELECT count(*) FROM rules;");  // holds the state before the table returns
  {
    BucketStore store(path.string(), kClock, std::chrono::milliseconds(100));
    auto objects = catalogue(path);
    auto expected = kCatalogue;
    std::sort(objects.begin(), objects.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(objects, expected);
  }
  reader.execute("COMMIT;");
}

// A file that has lost tables, as a failing disk may leave it, gets them back when it is
// opened, with the rows it kept.
TEST(Schema, AFileMissingTablesGetsThemBackWithItsRowsKept) {
  const std::vector<std::string> losses = {
      "DROP TABLE state_segments;",
      "DROP TABLE state_segments; DROP TABLE bucket_events; DROP TABLE rules; DROP TABLE app_settings;",
  };
  for (const std::string& loss : losses) {
    SCOPED_TRACE(loss);
    TemporaryFolder folder;
    const fs::path path = folder.path() / "Lanternmoss.sqlite";
    std::string id;
    {
      BucketStore store(path.string(), kClock);
      id = store
               .createSession(SamplingMode::standard, "Kept", false, FocusScoringMode::strict,
                              FocusSessionMode::screenFocus, false, false, SessionOrigin::manual, "manual", 100)
               .session.id;
    }
    sqlite3Tool(path, loss);
    BucketStore store(path.string(), kClock);
    auto sorted = [](std::vector<std::vector<std::string>> objects) {
      std::sort(objects.begin(), objects.end());
      return objects;
    };
    EXPECT_EQ(sorted(catalogue(path)), sorted(kCatalogue));
    ASSERT_TRUE(store.sessionByID(id).has_value());
    EXPECT_EQ(store.sessionByID(id)->goalText, "Kept");
    store.recordDerivedState(id, SessionState::focused, "productive_app", {}, 110);
    EXPECT_EQ(sqlite3Tool(path, "SELECT count(*) FROM state_segments;"), "1\n");
  }
}

TEST(Schema, AnOlderFileGainsTheIndexOfActivityEventsOverTheEventsItHolds) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  std::string sessionID;
  {
    BucketStore store(path.string(), kClock);
    sessionID = store
                    .createSession(SamplingMode::standard, std::nullopt, false, FocusScoringMode::strict,
                                   FocusSessionMode::screenFocus, true, false, SessionOrigin::manual, "manual", 100)
                    .session.id;
    store.appendEvent(BucketID::rawFrontmostApp, sessionID, 110, FrontmostAppEventPayload{"b.a", "A", 1, {}});
    store.appendEvent(BucketID::rawCamera, sessionID, 111, CameraEventPayload{});
    store.appendEvent(BucketID::rawBrowserDomain, sessionID, 112,
                      BrowserDomainEventPayload{"Chrome", "docs.example", "https", std::nullopt});
    store.database().execute("DROP INDEX idx_bucket_events_activity;");
    store.appendEvent(BucketID::rawFrontmostApp, sessionID, 120, FrontmostAppEventPayload{"b.b", "B", 1, {}});
  }
  BucketStore store(path.string(), kClock);
  EXPECT_EQ(catalogue(path), kCatalogue);
  EXPECT_EQ(sqlite3Tool(path, "PRAGMA integrity_check;"), "ok\n");
  const PeriodRecords records = store.periodRecords(0, 1000);
  ASSERT_EQ(records.appEvents.at(sessionID).size(), 2u);
  EXPECT_EQ(records.appEvents.at(sessionID)[1].payload.appName, "B");
  EXPECT_EQ(records.browserEvents.at(sessionID).size(), 1u);
}

TEST(Schema, AnOlderFileGainsTheMissingSessionColumnsWithItsDataIntact) {
  const struct {
    const char* name;
    std::vector<std::string> missing;  // in the order they are added
  } cases[] = {
      {"all three", {"camera_tracking_enabled", "phone_detection_enabled", "session_mode"}},
      {"only the mode", {"session_mode"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const fs::path path = folder.path() / "Lanternmoss.sqlite";
    std::string columns;
    std::vector<std::string> oldOrder;
    for (const std::string& column : kSessionColumns) {
      if (std::find(c.missing.begin(), c.missing.end(), column) != c.missing.end()) continue;
      oldOrder.push_back(column);
      const bool text = column == "id" || column == "status" || column == "session_origin" || column == "goal_text" ||
                        column == "last_pause_reason" || column == "sampling_mode" || column == "scoring_mode" ||
                        column == "session_mode";
      const std::string flagDefault = column == "camera_tracking_enabled"   ? " DEFAULT 1"
                                      : column == "phone_detection_enabled" ? " DEFAULT 0"
                                                                            : "";
      columns += (columns.empty() ? "" : ", ") + column +
                 (text                      ? " TEXT"
                  : column.ends_with("_at") ? " REAL"
                                            : " INTEGER") +
                 flagDefault;
    }
    sqlite3Tool(path,
                "CREATE TABLE focus_sessions (" + columns +
                    ");"
                    "INSERT INTO focus_sessions (id, started_at, status, session_origin, goal_text, sampling_mode, "
                    "requires_attention_for_focus, scoring_mode, created_at, updated_at) "
                    "VALUES ('OLD', 100.5, 'stopped', 'manual', 'Essay', 'balanced', 0, 'strict', 100.5, 200.25);"
                    "CREATE TABLE bucket_events (id INTEGER PRIMARY KEY AUTOINCREMENT, bucket_id TEXT NOT NULL, "
                    "session_id TEXT, ts REAL NOT NULL, payload_json TEXT NOT NULL, source_seq INTEGER, "
                    "created_at REAL NOT NULL);"
                    "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, created_at) "
                    "VALUES ('raw.idle', 'OLD', 150, '{\"afk\":true,\"idleSeconds\":61}', 150);");

    BucketStore store(path.string(), kClock);
    std::vector<std::string> expectedColumns = oldOrder;
    expectedColumns.insert(expectedColumns.end(), c.missing.begin(), c.missing.end());
    EXPECT_EQ(sessionColumns(path), expectedColumns);

    const auto session = store.requireSession("OLD");
    EXPECT_TRUE(session.cameraTrackingEnabled);
    EXPECT_FALSE(session.phoneDetectionEnabled);
    EXPECT_EQ(session.sessionMode, FocusSessionMode::screenFocus);
    EXPECT_EQ(session.goalText, "Essay");
    EXPECT_EQ(session.samplingMode, SamplingMode::balanced);
    EXPECT_EQ(session.startedAt, 100.5);
    EXPECT_EQ(session.updatedAt, 200.25);
    EXPECT_EQ(sqlite3Tool(path,
                          "SELECT camera_tracking_enabled, phone_detection_enabled, session_mode "
                          "FROM focus_sessions;"),
              "1|0|screen_focus\n");

    const auto events = store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, "OLD", false, std::nullopt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].payload.afk);
    EXPECT_EQ(events[0].payload.idleSeconds, 61);
  }
}

TEST(Schema, ATableLackingAnotherColumnIsNotRepairedAndWritesNamingItFail) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  sqlite3Tool(path, "CREATE TABLE focus_sessions (id TEXT PRIMARY KEY, started_at REAL NOT NULL);");
  BucketStore store(path.string(), kClock);
  EXPECT_EQ(sessionColumns(path), (std::vector<std::string>{"id", "started_at", "camera_tracking_enabled",
                                                            "phone_detection_enabled", "session_mode"}));
  try {
    store.createSession(SamplingMode::standard, std::nullopt, false, FocusScoringMode::strict,
                        FocusSessionMode::screenFocus, true, false, SessionOrigin::manual, "manual", 10);
    FAIL() << "the insert should fail";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.kind(), DatabaseError::Kind::statementFailed);
    EXPECT_EQ(error.errorDescription(), "table focus_sessions has no column named ended_at");
  }
  EXPECT_EQ(sqlite3Tool(path, "SELECT COUNT(*) FROM bucket_events;"), "0\n");
}

std::string fileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file that a later version of the program has moved on: this one knows nothing of its
// format, so it neither reads it nor changes a byte of it, whatever journal the file keeps.
TEST(Schema, AFileOfANewerFormatIsRefusedAndLeftAsItWas) {
  const struct {
    const char* journal;
    int version;
  } cases[] = {{"wal", 1}, {"delete", 1}, {"wal", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.journal) + " " + std::to_string(c.version));
    TemporaryFolder folder;
    const fs::path path = folder.path() / "Lanternmoss.sqlite";
    { BucketStore store(path.string(), kClock); }
    sqlite3Tool(path, "PRAGMA journal_mode = " + std::string(c.journal) +
                          "; PRAGMA user_version = " + std::to_string(c.version) + ";");
    const std::string before = fileBytes(path);
    test::CapturedLog log;
    try {
      BucketStore store(path.string(), kClock, Database::kDefaultBusyTimeout, log.logger("Store"));
      ADD_FAILURE() << "opened";
    } catch (const BucketStoreError& error) {
      EXPECT_EQ(error.code(), 7);
      EXPECT_EQ(error.errorDescription(),
                "Your Lanternmoss data was saved by a newer version of Lanternmoss than this one. Install the newer "
                "version to open it; the data was left as it was.");
    }
    // The formats, which mean nothing to the user, are for the log.
    EXPECT_EQ(log.linesContaining("The database's file format is " + std::to_string(c.version) +
                                  "; this program reads format 0 at most"),
              1u)
        << log.text();
    EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
    EXPECT_EQ(sqlite3Tool(path, "PRAGMA journal_mode;"), std::string(c.journal) + "\n");
  }
}

}  // namespace
}  // namespace lanternmoss
