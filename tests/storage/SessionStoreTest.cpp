#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "storage/BucketStore.hpp"
#include "storage/SessionRow.hpp"
#include "storage/Transaction.hpp"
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

constexpr Date kStart = 1772353800.25;  // 2026-03-01T08:30:00.250Z

class SessionStore : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  fs::path path = folder.path() / "Lanternmoss.sqlite";
  test::FakeClock clock;
  test::CapturedLog log;
  BucketStore store{path.string(), clock, Database::kDefaultBusyTimeout, log.logger("Store")};

  SessionLifecycleMutation start(Date at = kStart, std::optional<std::string> goal = "Essay",
                                 SamplingMode sampling = SamplingMode::balanced) {
    return store.createSession(sampling, goal, true, FocusScoringMode::permissive, FocusSessionMode::mixedStudy, true,
                               true, SessionOrigin::autoLogin, "manual", at);
  }
  // One column of the session's row as the sqlite3 tool prints it.
  std::string column(const std::string& id, const std::string& name) {
    return sqlite3Tool(path, "SELECT quote(" + name + ") FROM focus_sessions WHERE id = '" + id + "';");
  }
  std::string eventPayloads(const std::string& id) {
    return sqlite3Tool(path, "SELECT payload_json FROM bucket_events WHERE session_id = '" + id + "' ORDER BY id;");
  }
};

void expectStoreError(int code, const std::string& description, const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "expected \"" << description << "\"";
  } catch (const BucketStoreError& error) {
    EXPECT_EQ(BucketStoreError::domain, "BucketStore");
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.errorDescription(), description);
  }
}

TEST_F(SessionStore, CreatingStoresARunningSessionAndItsStartEvent) {
  const auto created = start();
  const FocusSessionRecord& session = created.session;
  EXPECT_EQ(session.id.size(), 36u);
  EXPECT_EQ(session.id, sqlite3Tool(path, "SELECT upper(id) FROM focus_sessions;").substr(0, 36));
  EXPECT_EQ(session.status, SessionStatus::running);
  EXPECT_EQ(session.sessionOrigin, SessionOrigin::autoLogin);
  EXPECT_EQ(session.startedAt, kStart);
  EXPECT_EQ(session.createdAt, kStart);
  EXPECT_EQ(session.updatedAt, kStart);
  EXPECT_EQ(session.endedAt, std::nullopt);
  EXPECT_EQ(session.lastPauseReason, std::nullopt);
  EXPECT_EQ(session.goalText, "Essay");
  EXPECT_EQ(session.sessionMode, FocusSessionMode::mixedStudy);
  EXPECT_EQ(store.requireSession(session.id), session);

  EXPECT_EQ(sqlite3Tool(path,
                        "SELECT status, session_origin, quote(ended_at), quote(last_pause_reason), "
                        "sampling_mode, scoring_mode, session_mode, started_at = created_at, "
                        "created_at = updated_at FROM focus_sessions;"),
            "running|auto_login|NULL|NULL|balanced|permissive|mixed_study|1|1\n");

  EXPECT_EQ(created.event.bucketID, BucketID::rawSession);
  EXPECT_EQ(created.event.sessionID, session.id);
  EXPECT_EQ(created.event.timestamp, kStart);
  EXPECT_EQ(created.event.id, 1);
  EXPECT_EQ(sqlite3Tool(path,
                        "SELECT id, bucket_id, ts = created_at, quote(source_seq), payload_json "
                        "FROM bucket_events;"),
            "1|raw.session|1|NULL|{\"event\":\"start\",\"reason\":\"manual\",\"samplingMode\":\"balanced\","
            "\"goalText\":\"Essay\",\"requiresAttentionForFocus\":true,\"scoringMode\":\"permissive\","
            "\"sessionMode\":\"mixed_study\",\"cameraTrackingEnabled\":true,\"phoneDetectionEnabled\":true}\n");
}

TEST_F(SessionStore, GoalIsTrimmedAndDefaultsToStudy) {
  const struct {
    std::optional<std::string> given;
    std::string stored;
  } cases[] = {
      {std::nullopt, "Study"},
      {"", "Study"},
      {" \n\t \r\n", "Study"},
      {"\u2003\u00A0\u2028", "Study"},
      {"  Write the essay \n", "Write the essay"},
      {"\u3000Read  chapter 3\u2029", "Read  chapter 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto created = start(kStart, c.given);
    EXPECT_EQ(created.session.goalText, c.stored);
    EXPECT_EQ(created.event.payload.goalText, c.stored);
    EXPECT_EQ(column(created.session.id, "goal_text"), "'" + c.stored + "'\n");
  }
}

TEST_F(SessionStore, AttentionAndPhoneDetectionAreStoredOnOnlyWithTheCamera) {
  const struct {
    bool attention, camera, phone;
    std::string storedFlags;  // attention|camera|phone
  } cases[] = {
      {true, false, true, "0|0|0"},
      {true, true, true, "1|1|1"},
      {false, true, true, "0|1|1"},
      {true, true, false, "1|1|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedFlags);
    const auto created =
        store.createSession(SamplingMode::standard, std::nullopt, c.attention, FocusScoringMode::strict,
                            FocusSessionMode::screenFocus, c.camera, c.phone, SessionOrigin::manual, "manual", kStart);
    const std::string id = created.session.id;
    EXPECT_EQ(sqlite3Tool(path,
                          "SELECT requires_attention_for_focus, camera_tracking_enabled, "
                          "phone_detection_enabled FROM focus_sessions WHERE id = '" +
                              id + "';"),
              c.storedFlags + "\n");
    EXPECT_EQ(created.event.payload.requiresAttentionForFocus, created.session.requiresAttentionForFocus);
    EXPECT_EQ(created.event.payload.cameraTrackingEnabled, c.camera);
    EXPECT_EQ(created.event.payload.phoneDetectionEnabled, created.session.phoneDetectionEnabled);
    EXPECT_EQ(created.session.requiresAttentionForFocus, c.attention && c.camera);
    EXPECT_EQ(created.session.phoneDetectionEnabled, c.phone && c.camera);
  }
}

TEST_F(SessionStore, LifecycleChangesUpdateTheRowAndRecordAnEvent) {
  const std::string id = start().session.id;
  const struct {
    const char* name;
    std::function<SessionLifecycleMutation(Date)> change;
    Date at;
    std::string row;  // status|last_pause_reason|ended_at|updated_at
    std::string payload;
  } steps[] = {
      {"pause", [&](Date at) { return store.pauseSession(id, "auto_pause_phone_visible", at); }, kStart + 60,
       "'paused'|'auto_pause_phone_visible'|NULL|1772353860.25",
       R"({"event":"pause","reason":"auto_pause_phone_visible","samplingMode":"balanced"})"},
      {"resume", [&](Date at) { return store.resumeSession(id, at, "manual"); }, kStart + 120,
       "'running'|NULL|NULL|1772353920.25", R"({"event":"resume","reason":"manual","samplingMode":"balanced"})"},
      {"pause again", [&](Date at) { return store.pauseSession(id, "manual", at); }, kStart + 180,
       "'paused'|'manual'|NULL|1772353980.25", R"({"event":"pause","reason":"manual","samplingMode":"balanced"})"},
      {"stop", [&](Date at) { return store.stopSession(id, "inactive_timeout", at); }, kStart + 240,
       "'stopped'|NULL|1772354040.25|1772354040.25",
       R"({"event":"stop","reason":"inactive_timeout","samplingMode":"balanced"})"},
      // The store performs whatever transition it is asked for.
      {"resume a stopped session", [&](Date at) { return store.resumeSession(id, at, "manual"); }, kStart + 300,
       "'running'|NULL|NULL|1772354100.25", R"({"event":"resume","reason":"manual","samplingMode":"balanced"})"},
  };
  std::int64_t previousEventID = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto mutation = step.change(step.at);
    EXPECT_EQ(sqlite3Tool(path,
                          "SELECT quote(status), quote(last_pause_reason), quote(ended_at), "
                          "quote(updated_at) FROM focus_sessions WHERE id = '" +
                              id + "';"),
              step.row + "\n");
    EXPECT_EQ(mutation.session, store.requireSession(id));
    EXPECT_EQ(mutation.session.updatedAt, step.at);
    EXPECT_EQ(mutation.session.createdAt, kStart);
    EXPECT_GT(mutation.event.id, previousEventID);
    previousEventID = mutation.event.id;
    EXPECT_EQ(mutation.event.timestamp, step.at);
    EXPECT_EQ(sqlite3Tool(path,
                          "SELECT payload_json, ts = (SELECT updated_at FROM focus_sessions) "
                          "FROM bucket_events WHERE id = " +
                              std::to_string(mutation.event.id) + ";"),
              step.payload + "|1\n");
  }
}

TEST_F(SessionStore, ChangingAnUnknownSessionFailsAndWritesNothing) {
  start();
  const auto before = sqlite3Tool(path, "SELECT * FROM focus_sessions; SELECT * FROM bucket_events;");
  const std::function<void()> changes[] = {
      [&] { store.pauseSession("NOPE", "manual", kStart + 1); },
      [&] { store.resumeSession("NOPE", kStart + 1, "manual"); },
      [&] { store.stopSession("NOPE", "manual", kStart + 1); },
      [&] { store.updateSessionCameraSettings("NOPE", false, false, false, kStart + 1); },
      [&] { store.requireSession("NOPE"); },
  };
  for (const auto& change : changes) expectStoreError(1, "Missing session NOPE", change);
  // The status update alone is no error for an unknown id.
  EXPECT_NO_THROW(store.updateSessionStatus("NOPE", SessionStatus::stopped, "manual", kStart + 1, kStart + 1));
  EXPECT_EQ(sqlite3Tool(path, "SELECT * FROM focus_sessions; SELECT * FROM bucket_events;"), before);
  EXPECT_EQ(store.sessionByID("NOPE"), std::nullopt);
}

TEST_F(SessionStore, ALifecycleChangeWhoseEventFailsLeavesNoTrace) {
  const std::string id = start().session.id;
  const auto before = sqlite3Tool(path, "SELECT * FROM focus_sessions; SELECT * FROM bucket_events;");
  store.database().execute(
      "CREATE TRIGGER refuse_events BEFORE INSERT ON bucket_events BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");

  const std::function<void()> changes[] = {
      [&] { start(kStart + 5); },
      [&] { store.pauseSession(id, "manual", kStart + 10); },
      [&] { store.resumeSession(id, kStart + 10, "manual"); },
      [&] { store.stopSession(id, "manual", kStart + 10); },
  };
  for (const auto& change : changes) {
    try {
      change();
      ADD_FAILURE() << "the event insert should fail";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.errorDescription(), "disk says no");
    }
    EXPECT_FALSE(store.database().inTransaction());
  }
  EXPECT_EQ(sqlite3Tool(path, "SELECT * FROM focus_sessions; SELECT * FROM bucket_events;"), before);
}

TEST_F(SessionStore, LifecycleChangesJoinACallersTransaction) {
  {
    Transaction outer(store.database());
    const std::string id = start().session.id;
    store.stopSession(id, "manual", kStart + 1);
    EXPECT_EQ(store.sessionCount(), 1);
  }
  EXPECT_EQ(store.sessionCount(), 0);
  EXPECT_EQ(sqlite3Tool(path, "SELECT COUNT(*) FROM bucket_events;"), "0\n");
}

TEST_F(SessionStore, CameraSettingsUpdateChangesFlagsOnlyAndWritesNoEvent) {
  const std::string id = start().session.id;
  const auto session = store.updateSessionCameraSettings(id, true, false, true, kStart + 30);
  EXPECT_FALSE(session.requiresAttentionForFocus);
  EXPECT_FALSE(session.cameraTrackingEnabled);
  EXPECT_FALSE(session.phoneDetectionEnabled);
  EXPECT_EQ(session.updatedAt, kStart + 30);
  EXPECT_EQ(session.status, SessionStatus::running);
  EXPECT_EQ(sqlite3Tool(path,
                        "SELECT requires_attention_for_focus, camera_tracking_enabled, "
                        "phone_detection_enabled FROM focus_sessions;"),
            "0|0|0\n");
  EXPECT_EQ(sqlite3Tool(path, "SELECT COUNT(*) FROM bucket_events;"), "1\n");
}

// A valid focus_sessions row, to be spoilt one column at a time.
SQLiteRow sessionRow() {
  return SQLiteRow{{{"id", SQLiteValue("S")},
                    {"started_at", SQLiteValue(10.5)},
                    {"ended_at", SQLiteValue()},
                    {"status", SQLiteValue("paused")},
                    {"session_origin", SQLiteValue("manual")},
                    {"goal_text", SQLiteValue("Goal")},
                    {"last_pause_reason", SQLiteValue("idle_afk")},
                    {"sampling_mode", SQLiteValue("battery_saver")},
                    {"requires_attention_for_focus", SQLiteValue(1)},
                    {"scoring_mode", SQLiteValue("strict")},
                    {"session_mode", SQLiteValue("camera_less")},
                    {"camera_tracking_enabled", SQLiteValue(1)},
                    {"phone_detection_enabled", SQLiteValue(0)},
                    {"created_at", SQLiteValue(10)},
                    {"updated_at", SQLiteValue(12.5)}}};
}

// A session written whole (a seeded history) reads back as it was given, every column in its
// place: an absent end, goal or pause reason as none, not as empty text.
TEST_F(SessionStore, ASessionRowWrittenWholeReadsBackAsGiven) {
  FocusSessionRecord stopped;
  stopped.id = "0A1B2C3D-0000-4000-8000-00000000000A";
  stopped.startedAt = kStart;
  stopped.endedAt = kStart + 5400.5;
  stopped.status = SessionStatus::stopped;
  stopped.sessionOrigin = SessionOrigin::autoLogin;
  stopped.goalText = "Ship the weekly report";
  stopped.lastPauseReason = "auto_pause_idle";
  stopped.samplingMode = SamplingMode::balanced;
  stopped.createdAt = kStart - 1;
  stopped.updatedAt = kStart + 5401;
  stopped.requiresAttentionForFocus = true;
  stopped.scoringMode = FocusScoringMode::strict;
  stopped.sessionMode = FocusSessionMode::strictAccountability;
  stopped.cameraTrackingEnabled = true;
  stopped.phoneDetectionEnabled = true;
  FocusSessionRecord running;
  running.id = "0A1B2C3D-0000-4000-8000-00000000000B";
  running.startedAt = kStart + 7200;
  running.createdAt = kStart + 7200;
  running.updatedAt = kStart + 7260;
  running.sessionMode = FocusSessionMode::cameraLess;
  for (const FocusSessionRecord& session : {stopped, running}) {
    insertSessionRow(store.database(), session);
    EXPECT_EQ(store.sessionByID(session.id), session) << session.id;
  }
  EXPECT_EQ(column(running.id, "goal_text"), "NULL\n");
  EXPECT_EQ(column(running.id, "ended_at"), "NULL\n");
  // Writing a session writes no event.
  EXPECT_EQ(eventPayloads(stopped.id), "");
}

TEST_F(SessionStore, ASessionRowWithATimeOutOfRangeOrAStoredIdWritesNothing) {
  FocusSessionRecord session;
  session.id = "0A1B2C3D-0000-4000-8000-00000000000C";
  session.startedAt = kStart;
  session.createdAt = kStart;
  session.updatedAt = kStart;
  for (const auto& spoil : std::vector<std::function<void(FocusSessionRecord&)>>{
           [](FocusSessionRecord& s) { s.startedAt = std::numeric_limits<double>::infinity(); },
           [](FocusSessionRecord& s) { s.endedAt = std::numeric_limits<double>::quiet_NaN(); },
           [](FocusSessionRecord& s) { s.createdAt = 1e15; }, [](FocusSessionRecord& s) { s.updatedAt = -1e15; }}) {
    FocusSessionRecord spoiled = session;
    spoil(spoiled);
    EXPECT_THROW(insertSessionRow(store.database(), spoiled), std::invalid_argument);
  }
  EXPECT_EQ(store.sessionCount(), 0);
  insertSessionRow(store.database(), session);
  FocusSessionRecord again = session;
  again.goalText = "Another";
  EXPECT_THROW(insertSessionRow(store.database(), again), DatabaseError);
  EXPECT_EQ(store.sessionByID(session.id), session);
}

TEST(SessionRows, VocabularyColumnsMustHoldTheirRawValues) {
  const struct {
    std::vector<std::pair<std::string, SQLiteValue>> changes;
    int code;
    std::string description;
  } cases[] = {
      {{{"status", SQLiteValue("Running")}}, 2, "Unknown session status"},
      {{{"status", SQLiteValue()}}, 2, "Unknown session status"},
      {{{"session_origin", SQLiteValue("auto")}}, 4, "Unknown session origin"},
      {{{"sampling_mode", SQLiteValue(" standard")}}, 3, "Unknown sampling mode"},
      {{{"scoring_mode", SQLiteValue(1)}}, 5, "Unknown scoring mode"},
      {{{"session_mode", SQLiteValue("offscreen")}}, 6, "Unknown session mode"},
      // Checked in order: status first.
      {{{"session_mode", SQLiteValue("")}, {"status", SQLiteValue("")}}, 2, "Unknown session status"},
      {{{"sampling_mode", SQLiteValue("")}, {"session_origin", SQLiteValue("")}}, 4, "Unknown session origin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    SQLiteRow row = sessionRow();
    for (const auto& [name, value] : c.changes) row.values[name] = value;
    expectStoreError(c.code, c.description, [&] { BucketStore::sessionFromRow(row); });
  }
  SQLiteRow missingColumn = sessionRow();
  missingColumn.values.erase("scoring_mode");
  expectStoreError(5, "Unknown scoring mode", [&] { BucketStore::sessionFromRow(missingColumn); });
}

TEST(SessionRows, OtherColumnsReadLeniently) {
  const FocusSessionRecord base = BucketStore::sessionFromRow(sessionRow());
  EXPECT_EQ(base.sessionMode, FocusSessionMode::cameraLess);
  EXPECT_EQ(base.endedAt, std::nullopt);
  EXPECT_EQ(base.createdAt, 10.0);
  EXPECT_TRUE(base.requiresAttentionForFocus);

  const struct {
    const char* name;
    std::string column;
    SQLiteValue value;
    std::function<bool(const FocusSessionRecord&)> check;
  } cases[] = {
      {"legacy mode", "session_mode", SQLiteValue("offscreen_study"),
       [](const auto& s) { return s.sessionMode == FocusSessionMode::mixedStudy; }},
      {"flag 2", "camera_tracking_enabled", SQLiteValue(2), [](const auto& s) { return !s.cameraTrackingEnabled; }},
      {"flag 1.0", "phone_detection_enabled", SQLiteValue(1.0), [](const auto& s) { return s.phoneDetectionEnabled; }},
      {"flag 1.9", "phone_detection_enabled", SQLiteValue(1.9), [](const auto& s) { return s.phoneDetectionEnabled; }},
      {"flag text", "requires_attention_for_focus", SQLiteValue("1"),
       [](const auto& s) { return !s.requiresAttentionForFocus; }},
      {"integer end", "ended_at", SQLiteValue(20), [](const auto& s) { return s.endedAt == 20.0; }},
      {"text end", "ended_at", SQLiteValue("20"), [](const auto& s) { return !s.endedAt; }},
      {"missing start", "started_at", SQLiteValue(), [](const auto& s) { return s.startedAt == 0.0; }},
      {"numeric goal", "goal_text", SQLiteValue(5), [](const auto& s) { return !s.goalText; }},
      {"numeric id", "id", SQLiteValue(5), [](const auto& s) { return s.id.empty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SQLiteRow row = sessionRow();
    row.values[c.column] = c.value;
    EXPECT_TRUE(c.check(BucketStore::sessionFromRow(row)));
  }
}

TEST(ColumnReaders, IntegerReaderTruncatesAndNeverOverflows) {
  using Limits = std::numeric_limits<std::int64_t>;
  const struct {
    SQLiteValue value;
    std::int64_t expected;
  } cases[] = {
      {SQLiteValue(7), 7},
      {SQLiteValue(2.9), 2},
      {SQLiteValue(-2.9), -2},
      {SQLiteValue(std::nan("")), 0},
      {SQLiteValue(std::numeric_limits<double>::infinity()), Limits::max()},
      {SQLiteValue(-std::numeric_limits<double>::infinity()), Limits::min()},
      {SQLiteValue(1e19), Limits::max()},
      {SQLiteValue(-1e19), Limits::min()},
      {SQLiteValue(-9223372036854775808.0), Limits::min()},
      {SQLiteValue("12"), 0},
      {SQLiteValue(), 0},
  };
  for (const auto& c : cases) {
    SQLiteRow row{{{"n", c.value}}};
    EXPECT_EQ(readInteger(row, "n"), c.expected);
  }
  EXPECT_EQ(readInteger(SQLiteRow{}, "n"), 0);
}

TEST_F(SessionStore, InfiniteRealsInStoredRowsReadWithoutFault) {
  // SQLite keeps infinities in REAL columns (a NaN becomes NULL).
  sqlite3Tool(path,
              "INSERT INTO focus_sessions (id, started_at, status, sampling_mode, created_at, updated_at, "
              "camera_tracking_enabled) VALUES ('INF', 9e999, 'running', 'standard', -9e999, 0, 9e999);");
  const auto session = store.requireSession("INF");
  EXPECT_TRUE(std::isinf(session.startedAt));
  EXPECT_FALSE(session.cameraTrackingEnabled);
}

TEST_F(SessionStore, LatestUnfinishedSessionIsTheNewestRunningOrPaused) {
  EXPECT_EQ(store.latestUnfinishedSession(), std::nullopt);
  const std::string early = start(kStart).session.id;
  const std::string paused = start(kStart + 100).session.id;
  const std::string stopped = start(kStart + 200).session.id;
  store.pauseSession(paused, "manual", kStart + 150);
  store.stopSession(stopped, "manual", kStart + 250);
  EXPECT_EQ(store.latestUnfinishedSession()->id, paused);
  store.stopSession(paused, "manual", kStart + 300);
  EXPECT_EQ(store.latestUnfinishedSession()->id, early);
  store.stopSession(early, "manual", kStart + 300);
  EXPECT_EQ(store.latestUnfinishedSession(), std::nullopt);
}

TEST_F(SessionStore, SessionsOverlappingExcludeTouchingEnds) {
  auto make = [&](Date begin, std::optional<Date> end) {
    const std::string id = start(begin).session.id;
    if (end) store.stopSession(id, "manual", *end);
    return id;
  };
  const std::string endsAtStart = make(100, 200);
  const std::string startsAtEnd = make(300, 400);
  const std::string inside = make(210, 250);
  const std::string stillOpen = make(150, std::nullopt);
  const std::string spanning = make(50, 500);
  make(10, 90);
  std::vector<std::string> ids;
  for (const auto& session : store.sessionsOverlapping(200, 300)) ids.push_back(session.id);
  EXPECT_EQ(ids, (std::vector<std::string>{inside, stillOpen, spanning}));
  (void)endsAtStart;
  (void)startsAtEnd;
}

TEST_F(SessionStore, CountsFollowTheRows) {
  EXPECT_EQ(store.sessionCount(), 0);
  EXPECT_EQ(store.stoppedSessionCount(), 0);
  const std::string first = start().session.id;
  const std::string second = start().session.id;
  store.stopSession(first, "manual", kStart + 1);
  EXPECT_EQ(store.sessionCount(), 2);
  EXPECT_EQ(store.stoppedSessionCount(), 1);

  EXPECT_FALSE(store.hasBrowserDomainEvents(first));
  const BrowserDomainEventPayload page{"Safari", "x.org", "https", {}};
  store.appendEvent(BucketID::rawBrowserDomain, second, kStart, page);
  store.appendEvent(BucketID::rawBrowserDomain, std::nullopt, kStart, page);
  EXPECT_FALSE(store.hasBrowserDomainEvents(first));
  EXPECT_TRUE(store.hasBrowserDomainEvents(second));
}

// ---- raw events ----------------------------------------------------------------------------

TEST_F(SessionStore, AppendedEventsReadBackNewestFirstPerBucketAndSession) {
  const std::string session = start().session.id;  // event 1 is its start event
  const auto a = store.appendEvent(BucketID::rawIdle, session, kStart + 1, IdleEventPayload{false, 1});
  const auto b = store.appendEvent(BucketID::rawIdle, session, kStart + 3, IdleEventPayload{true, 90});
  const auto c = store.appendEvent(BucketID::rawIdle, session, kStart + 2, IdleEventPayload{false, 2});
  const auto outside = store.appendEvent(BucketID::rawIdle, std::nullopt, kStart + 4, IdleEventPayload{true, 7});
  store.appendEvent(BucketID::rawFrontmostApp, session, kStart + 5,
                    FrontmostAppEventPayload{"com.apple.Safari", "Safari", 42, "Inbox"});
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(outside.id, 5);
  EXPECT_EQ(outside.sessionID, std::nullopt);
  EXPECT_EQ(sqlite3Tool(path,
                        "SELECT quote(session_id), ts = created_at, quote(source_seq), payload_json "
                        "FROM bucket_events WHERE id = 5;"),
            "NULL|1|NULL|{\"afk\":true,\"idleSeconds\":7}\n");

  auto idSequence = [](const auto& events) {
    std::vector<std::int64_t> ids;
    for (const auto& event : events) ids.push_back(event.id);
    return ids;
  };
  using Ids = std::vector<std::int64_t>;
  EXPECT_EQ(idSequence(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, false, std::nullopt)),
            (Ids{b.id, c.id, a.id}));
  EXPECT_EQ(idSequence(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, false, 2)), (Ids{b.id, c.id}));
  EXPECT_EQ(idSequence(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, true, 2)), (Ids{b.id}));
  EXPECT_EQ(idSequence(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, std::nullopt, false, std::nullopt)),
            (Ids{outside.id}));
  const auto latest = store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, true, std::nullopt).at(0);
  EXPECT_EQ(latest.sessionID, session);
  EXPECT_EQ(latest.timestamp, kStart + 3);
  EXPECT_EQ(latest.bucketID, BucketID::rawIdle);
  EXPECT_TRUE(latest.payload.afk);
  EXPECT_EQ(latest.payload.idleSeconds, 90);
  const auto app = store.bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, session, true, {}).at(0);
  EXPECT_EQ(app.payload.windowTitle, "Inbox");
  EXPECT_EQ(app.payload.processID, 42);
}

TEST_F(SessionStore, EventsAtTheSameInstantReadLastWrittenFirst) {
  const std::string session = start().session.id;  // its start event shares kStart too
  const auto first = store.appendEvent(BucketID::rawIdle, session, kStart, IdleEventPayload{false, 1});
  const auto second = store.appendEvent(BucketID::rawIdle, session, kStart, IdleEventPayload{true, 2});
  const auto all = store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, false, std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, second.id);
  EXPECT_EQ(all[1].id, first.id);
  EXPECT_EQ(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, true, std::nullopt).at(0).id, second.id);

  const auto paused = store.pauseSession(session, "manual", kStart);
  EXPECT_EQ(store.bucketEventsForSessions({session}).at(session).at(0).id, paused.event.id);
}

TEST_F(SessionStore, TheLatestEventIsTheSessionsNewestOfThatBucketOrNone) {
  const std::string session = start().session.id;
  store.appendEvent(BucketID::rawIdle, session, kStart + 2, IdleEventPayload{false, 2});
  const auto newest = store.appendEvent(BucketID::rawIdle, session, kStart + 3, IdleEventPayload{true, 90});
  store.appendEvent(BucketID::rawIdle, std::nullopt, kStart + 9, IdleEventPayload{false, 9});
  const auto latest = store.latestBucketEvent(BucketID::rawIdle, session, &BucketStore::decodeIdleEventRow);
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(latest->id, newest.id);
  EXPECT_EQ(latest->payload.idleSeconds, 90);
  EXPECT_FALSE(store.latestBucketEvent(BucketID::rawCamera, session, &BucketStore::decodeCameraEventRow).has_value());
}

TEST_F(SessionStore, EventIdsAreNeverReused) {
  store.appendEvent(BucketID::rawIdle, std::nullopt, kStart, IdleEventPayload{});
  const auto second = store.appendEvent(BucketID::rawIdle, std::nullopt, kStart, IdleEventPayload{});
  store.database().execute("DELETE FROM bucket_events;");
  EXPECT_EQ(store.appendEvent(BucketID::rawIdle, std::nullopt, kStart, IdleEventPayload{}).id, second.id + 1);
}

TEST_F(SessionStore, AnUnencodablePayloadWritesNothing) {
  CameraEventPayload camera;
  camera.personConf = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(store.appendEvent(BucketID::rawCamera, std::nullopt, kStart, camera), JsonError);
  EXPECT_EQ(sqlite3Tool(path, "SELECT COUNT(*) FROM bucket_events;"), "0\n");
}

// A stored row that no longer reads is left out of each read of its table, and only it: the
// session's other rows, and the other sessions, read as before.
TEST_F(SessionStore, AnUnreadableSessionOrEventRowIsLeftOutOfEveryRead) {
  const std::string kept = start(kStart).session.id;
  const std::string spoilt = start(kStart + 100).session.id;
  for (const std::string& id : {kept, spoilt}) {
    store.appendEvent(BucketID::rawIdle, id, kStart + 200, IdleEventPayload{false, 4});
    store.appendEvent(BucketID::rawFrontmostApp, id, kStart + 210, FrontmostAppEventPayload{"a", "Editor", 1, {}});
    store.appendEvent(BucketID::rawBrowserDomain, id, kStart + 220,
                      BrowserDomainEventPayload{"Safari", "docs.example", "https", std::nullopt});
  }
  const auto eventID = [&](const char* bucket) {
    return sqlite3Tool(path, "SELECT id FROM bucket_events WHERE bucket_id = '" + std::string(bucket) +
                                 "' AND session_id = '" + spoilt + "';")
        .substr(0, 1);  // one digit: eight events in all
  };
  const struct {
    const char* name;
    std::string update;
    std::string logged;
  } spoils[] = {
      {"a status outside the vocabulary", "UPDATE focus_sessions SET status = 'archived' WHERE id = '" + spoilt + "';",
       "focus_sessions row " + spoilt},
      {"an idle payload of another shape",
       "UPDATE bucket_events SET payload_json = '{\"afk\":\"yes\",\"idleSeconds\":1}' WHERE id = " +
           eventID("raw.idle") + ";",
       "bucket_events row " + eventID("raw.idle")},
      {"an application payload that is no JSON",
       "UPDATE bucket_events SET payload_json = 'not json' WHERE id = " + eventID("raw.frontmost_app") + ";",
       "bucket_events row " + eventID("raw.frontmost_app")},
      {"a browser payload that is no JSON",
       "UPDATE bucket_events SET payload_json = '[' WHERE id = " + eventID("raw.browser_domain") + ";",
       "bucket_events row " + eventID("raw.browser_domain")},
      {"a lifecycle payload of another shape",
       "UPDATE bucket_events SET payload_json = '{\"event\":\"nap\"}' WHERE bucket_id = 'raw.session' AND "
       "session_id = '" +
           spoilt + "';",
       "bucket_events row 2"},
  };
  for (const auto& s : spoils) sqlite3Tool(path, s.update);
  const std::string before = sqlite3Tool(path, "SELECT * FROM focus_sessions; SELECT * FROM bucket_events;");

  EXPECT_EQ(store.sessionByID(spoilt), std::nullopt);
  EXPECT_EQ(store.latestUnfinishedSession()->id, kept);
  EXPECT_EQ(store.sessionsOverlapping(kStart - 1, kStart + 1000).size(), 1u);
  EXPECT_EQ(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, spoilt, false, std::nullopt).size(), 0u);
  EXPECT_EQ(store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, kept, false, std::nullopt).size(), 1u);
  EXPECT_EQ(store.bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, spoilt, true, std::nullopt).size(),
            0u);
  const auto lifecycle = store.bucketEventsForSessions({kept, spoilt});
  EXPECT_EQ(lifecycle.at(kept).size(), 1u);
  EXPECT_FALSE(lifecycle.contains(spoilt));
  // The period's own reads.
  const PeriodRecords period = store.periodRecords(kStart - 1, kStart + 1000);
  ASSERT_EQ(period.sessions.size(), 1u);
  EXPECT_EQ(period.appEvents.at(kept).size(), 1u);
  EXPECT_EQ(period.browserEvents.at(kept).size(), 1u);
  EXPECT_EQ(
      store.bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, spoilt, false, std::nullopt).size(),
      0u);

  EXPECT_EQ(sqlite3Tool(path, "SELECT * FROM focus_sessions; SELECT * FROM bucket_events;"), before);
  for (const auto& s : spoils) {
    SCOPED_TRACE(s.name);
    std::size_t lines = 0;
    for (const test::LogEntry& entry : log.entries()) lines += entry.message.find(s.logged) != std::string::npos;
    EXPECT_EQ(lines, 1u) << log.text();
  }
}

TEST(BucketEventsQuery, TextsAndBindings) {
  const struct {
    std::optional<std::string> session;
    bool latestOnly;
    std::optional<int> limit;
    std::string sql;
    std::vector<SQLiteValue> bindings;
  } cases[] = {
      {"S",
       true,
       30,
       "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id = ?\nORDER BY ts DESC, id DESC\nLIMIT 1;",
       {"raw.camera", "S"}},
      {"S",
       false,
       30,
       "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id = ?\nORDER BY ts DESC, id DESC\nLIMIT 30;",
       {"raw.camera", "S"}},
      {"S",
       false,
       std::nullopt,
       "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id = ?\nORDER BY ts DESC, id DESC\n;",
       {"raw.camera", "S"}},
      {std::nullopt,
       false,
       std::nullopt,
       "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id IS NULL\nORDER BY ts DESC, id DESC\n;",
       {"raw.camera"}},
      {std::nullopt,
       true,
       std::nullopt,
       "SELECT * FROM bucket_events\nWHERE bucket_id = ? AND session_id IS NULL\nORDER BY ts DESC, id DESC\nLIMIT 1;",
       {"raw.camera"}},
  };
  for (const auto& c : cases) {
    const SQLStatement statement =
        BucketStore::bucketEventsQuery(BucketID::rawCamera, c.session, c.latestOnly, c.limit);
    EXPECT_EQ(statement.sql, c.sql);
    EXPECT_EQ(statement.bindings, c.bindings);
  }
}

TEST_F(SessionStore, LifecycleEventsOfManySessionsAreGroupedNewestFirst) {
  EXPECT_TRUE(store.bucketEventsForSessions({}).empty());
  const std::string first = start(kStart).session.id;
  const std::string second = start(kStart + 10).session.id;
  const std::string quiet = "NO-EVENTS";
  store.pauseSession(first, "manual", kStart + 20);
  store.resumeSession(first, kStart + 30, "manual");
  store.stopSession(second, "manual", kStart + 40);
  store.appendEvent(BucketID::rawIdle, first, kStart + 50, IdleEventPayload{});  // another bucket

  const auto grouped = store.bucketEventsForSessions({second, quiet, first});
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_FALSE(grouped.contains(quiet));
  std::vector<SessionLifecycleEvent> firstEvents;
  for (const auto& event : grouped.at(first)) firstEvents.push_back(event.payload.event);
  EXPECT_EQ(firstEvents,
            (std::vector{SessionLifecycleEvent::resume, SessionLifecycleEvent::pause, SessionLifecycleEvent::start}));
  ASSERT_EQ(grouped.at(second).size(), 2u);
  EXPECT_EQ(grouped.at(second)[0].payload.event, SessionLifecycleEvent::stop);
  EXPECT_EQ(grouped.at(second)[0].bucketID, BucketID::rawSession);
}

TEST_F(SessionStore, PeriodRecordsHoldTheOverlappingSessionsWithTheirActivityOldestFirst) {
  const std::string earlier = start(kStart - 1000).session.id;
  store.appendEvent(BucketID::rawFrontmostApp, earlier, kStart - 900, FrontmostAppEventPayload{"e", "Earlier", 1, {}});
  store.stopSession(earlier, "manual", kStart - 500);
  const std::string active = start(kStart).session.id;
  const std::string quiet = start(kStart + 100).session.id;
  // Appended out of time order, and beside events of another bucket.
  store.appendEvent(BucketID::rawFrontmostApp, active, kStart + 20, FrontmostAppEventPayload{"b", "Second", 1, {}});
  store.appendEvent(BucketID::rawFrontmostApp, active, kStart + 10, FrontmostAppEventPayload{"a", "First", 1, {}});
  store.appendEvent(BucketID::rawBrowserDomain, active, kStart + 15,
                    BrowserDomainEventPayload{"Safari", "docs.example", "https", std::nullopt});
  store.appendEvent(BucketID::rawIdle, active, kStart + 30, IdleEventPayload{});
  store.recordDerivedState(active, SessionState::focused, "not_distracting", DerivedStatePayload{}, kStart + 5);

  const PeriodRecords records = store.periodRecords(kStart - 100, kStart + 1000);
  std::vector<std::string> sessionIDs;
  for (const FocusSessionRecord& session : records.sessions) sessionIDs.push_back(session.id);
  EXPECT_EQ(sessionIDs, (std::vector{quiet, active}));
  std::vector<std::string> appNames;
  for (const auto& event : records.appEvents.at(active)) appNames.push_back(event.payload.appName);
  EXPECT_EQ(appNames, (std::vector<std::string>{"First", "Second"}));
  ASSERT_EQ(records.browserEvents.at(active).size(), 1u);
  EXPECT_EQ(records.browserEvents.at(active)[0].payload.domain, "docs.example");
  ASSERT_EQ(records.segments.at(active).size(), 1u);
  EXPECT_EQ(records.segments.at(active)[0].startedAt, kStart + 5);
  for (const std::string& absent : {quiet, earlier}) {
    EXPECT_FALSE(records.appEvents.contains(absent)) << absent;
    EXPECT_FALSE(records.segments.contains(absent)) << absent;
  }

  const PeriodRecords none = store.periodRecords(kStart - 10'000, kStart - 5'000);
  EXPECT_TRUE(none.sessions.empty() && none.segments.empty() && none.appEvents.empty() && none.browserEvents.empty());
}

// The period read takes shortcuts (each distinct payload decoded once, the index's order
// turned around): it must give what the plain reads give.
TEST_F(SessionStore, PeriodRecordsEqualThePlainReadsOfTheirSessions) {
  const std::string id = start(kStart).session.id;
  DerivedStatePayload app;
  app.app = ActivityClassificationSnapshot{"Editor", "productive", "com.example.editor"};
  DerivedStatePayload camera = app;
  camera.camera = CameraStateSnapshot{};
  camera.camera->headPose = HeadPose::down;
  store.recordDerivedState(id, SessionState::focused, "productive_app", app, kStart + 1);
  store.recordDerivedState(id, SessionState::attentionRequired, "looking_down", camera, kStart + 5);
  store.recordDerivedState(id, SessionState::focused, "productive_app", app, kStart + 9);
  // Three events at one instant and one earlier, written out of order.
  for (const auto& [at, name] : std::vector<std::pair<Date, std::string>>{
           {kStart + 20, "B"}, {kStart + 20, "C"}, {kStart + 10, "A"}, {kStart + 20, "D"}})
    store.appendEvent(BucketID::rawFrontmostApp, id, at, FrontmostAppEventPayload{"b." + name, name, 1, "Title"});
  store.appendEvent(BucketID::rawBrowserDomain, id, kStart + 3,
                    BrowserDomainEventPayload{"Safari", "docs.example", "https", "Docs"});

  const PeriodRecords records = store.periodRecords(kStart, kStart + 100);
  EXPECT_EQ(records.segments.at(id), store.stateSegments(id));
  std::vector<std::string> names;
  std::vector<std::int64_t> ids;
  for (const auto& event : records.appEvents.at(id)) {
    names.push_back(event.payload.appName);
    ids.push_back(event.id);
    EXPECT_EQ(event.payload.windowTitle, "Title");
    EXPECT_EQ(event.bucketID, BucketID::rawFrontmostApp);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_TRUE(std::is_sorted(ids.begin() + 1, ids.end()));
  EXPECT_EQ(records.browserEvents.at(id).at(0).payload.pageTitle, "Docs");

  // Rows that no longer read, or read only repaired, are treated as every other read treats
  // them: a payload or state that does not decode is left out, a text that is not UTF-8 is
  // repaired, and a payload met again (decoded once) still gives each row its own id and time.
  store.appendEvent(BucketID::rawFrontmostApp, id, kStart + 30, FrontmostAppEventPayload{"b.A", "A", 1, "Title"});
  store.appendEvent(BucketID::rawFrontmostApp, id, kStart + 40, FrontmostAppEventPayload{"b.E", "E", 1, "Title"});
  store.appendEvent(BucketID::rawFrontmostApp, id, kStart + 50, FrontmostAppEventPayload{"b.E", "E", 1, "Title"});
  store.recordDerivedState(id, SessionState::neutral, "neutral_match", app, kStart + 60);
  test::sqlite3Tool(
      path,
      "UPDATE state_segments SET payload_json = '{\"app\": 5}' WHERE state = 'attention_required';"
      "UPDATE state_segments SET state = 'dozing' WHERE state = 'neutral';"
      "UPDATE bucket_events SET payload_json = 'not json' WHERE payload_json LIKE '%\"E\"%';"
      "UPDATE bucket_events SET payload_json = replace(payload_json, '\"B\"', '\"B' || CAST(X'FF' AS TEXT) || "
      "'\"') WHERE payload_json LIKE '%\"B\"%';");
  const PeriodRecords spoilt = store.periodRecords(kStart, kStart + 100);
  EXPECT_EQ(spoilt.segments.at(id).size(), 2u);
  EXPECT_EQ(spoilt.segments.at(id), store.stateSegments(id));
  const auto fields = [](const BucketEventRecord<FrontmostAppEventPayload>& event) {
    return std::tuple(event.id, event.sessionID, event.timestamp, event.payload.bundleID, event.payload.appName,
                      event.payload.processID, event.payload.windowTitle);
  };
  auto plain = store.bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, id, false, std::nullopt);
  std::reverse(plain.begin(), plain.end());
  ASSERT_EQ(spoilt.appEvents.at(id).size(), plain.size());
  names.clear();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(fields(spoilt.appEvents.at(id)[i]), fields(plain[i])) << i;
    names.push_back(spoilt.appEvents.at(id)[i].payload.appName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B\uFFFD", "C", "D", "A"}));
}

// The period handed over session by session: each session once, in the order of the ids, with
// exactly the lists periodRecords holds for it and the plain reads of that session alone give,
// although every session's rows are read into the room of the one before (a long list followed
// by a shorter one, a row left out half read). Two sessions have pages, so whatever the order of
// the ids one of them comes before another session, which must not inherit them.
TEST_F(SessionStore, PeriodSessionsOneByOneHoldWhatPeriodRecordsHold) {
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(start(kStart + 10 * i).session.id);
  DerivedStatePayload app;
  app.app = ActivityClassificationSnapshot{"Editor", "productive", "com.example.editor"};
  DerivedStatePayload labelled = app;
  labelled.sourceLabel = "Label";
  // Rows of the sessions written in turn, so that each session's rows lie among the others'.
  for (int round = 0; round < 4; ++round)
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i == 3 || static_cast<int>(i) + round > 4) continue;  // later sessions get fewer, the last none
      const Date at = kStart + 100 + 10 * round + static_cast<double>(i);
      store.recordDerivedState(ids[i], round % 2 ? SessionState::neutral : SessionState::focused,
                               round % 2 ? "neutral_match" : "productive_app", round == 2 ? labelled : app, at);
      if (i != 2)
        store.appendEvent(BucketID::rawFrontmostApp, ids[i], at,
                          FrontmostAppEventPayload{"b." + std::to_string(round), "App " + std::to_string(round), 1,
                                                   round == 1 ? std::optional<std::string>("Title") : std::nullopt});
      if (i <= 1)
        store.appendEvent(
            BucketID::rawBrowserDomain, ids[i], at,
            BrowserDomainEventPayload{"Safari", "site" + std::to_string(round) + ".example", "https", std::nullopt});
    }
  // One row of the second session does not read.
  test::sqlite3Tool(path,
                    "UPDATE state_segments SET state = 'dozing' WHERE id = (SELECT MIN(id) FROM state_segments "
                    "WHERE session_id = '" +
                        ids[1] + "');");

  const PeriodRecords records = store.periodRecords(kStart - 100, kStart + 1000);
  const auto appFields = [](const BucketEventRecord<FrontmostAppEventPayload>& event) {
    return std::tuple(event.id, event.bucketID, event.sessionID, event.timestamp, event.payload.bundleID,
                      event.payload.appName, event.payload.processID, event.payload.windowTitle);
  };
  const auto pageFields = [](const BucketEventRecord<BrowserDomainEventPayload>& event) {
    return std::tuple(event.id, event.bucketID, event.sessionID, event.timestamp, event.payload.browser,
                      event.payload.domain, event.payload.urlScheme, event.payload.pageTitle);
  };
  const auto expectEqual = [](const auto& handed, const auto& table, const std::string& id, const auto& fields) {
    const auto found = table.find(id);
    ASSERT_EQ(handed.size(), found == table.end() ? 0u : found->second.size());
    for (std::size_t i = 0; i < handed.size(); ++i) EXPECT_EQ(fields(handed[i]), fields(found->second[i])) << i;
  };
  std::vector<std::string> handedIDs;
  store.forEachPeriodSession(kStart - 100, kStart + 1000, [&](const PeriodSession& period) {
    const std::string& id = period.session.id;
    SCOPED_TRACE(id);
    handedIDs.push_back(id);
    const auto session = std::find_if(records.sessions.begin(), records.sessions.end(),
                                      [&](const FocusSessionRecord& held) { return held.id == id; });
    ASSERT_NE(session, records.sessions.end());
    EXPECT_EQ(period.session, *session);
    expectEqual(period.segments, records.segments, id, [](const StateSegmentRecord& segment) { return segment; });
    expectEqual(period.appEvents, records.appEvents, id, appFields);
    expectEqual(period.browserEvents, records.browserEvents, id, pageFields);
    const auto segments = store.stateSegments(id);
    EXPECT_TRUE(std::equal(period.segments.begin(), period.segments.end(), segments.begin(), segments.end()));
    // And the session's own events, read for it alone (newest first there).
    auto apps = store.bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, id, false, std::nullopt);
    auto pages = store.bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, id, false, std::nullopt);
    std::reverse(apps.begin(), apps.end());
    std::reverse(pages.begin(), pages.end());
    ASSERT_EQ(period.appEvents.size(), apps.size());
    for (std::size_t i = 0; i < apps.size(); ++i) EXPECT_EQ(appFields(period.appEvents[i]), appFields(apps[i])) << i;
    ASSERT_EQ(period.browserEvents.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(pageFields(period.browserEvents[i]), pageFields(pages[i])) << i;
  });
  std::vector<std::string> sortedIDs = ids;
  std::sort(sortedIDs.begin(), sortedIDs.end());
  EXPECT_EQ(handedIDs, sortedIDs);
  EXPECT_EQ(records.segments.at(ids[0]).size(), 4u);
  EXPECT_EQ(records.segments.at(ids[1]).size(), 3u);  // one of four left out
  EXPECT_EQ(records.segments.at(ids[2]).size(), 3u);
  EXPECT_FALSE(records.appEvents.contains(ids[2]));
  EXPECT_EQ(records.browserEvents.at(ids[0]).size(), 4u);
  EXPECT_EQ(records.browserEvents.at(ids[1]).size(), 4u);
  EXPECT_FALSE(records.browserEvents.contains(ids[2]));

  std::size_t handed = 0;
  store.forEachPeriodSession(kStart - 10'000, kStart - 5'000, [&](const PeriodSession&) { ++handed; });
  EXPECT_EQ(handed, 0u);
}

// The period read keeps the payloads it decoded for the next reads: a period read again, after
// others or after its rows changed, must still give exactly what the plain reads give now.
TEST_F(SessionStore, PeriodsReadAgainGiveWhatThePlainReadsGiveNow) {
  constexpr Date kDay = 86400;
  // Two sessions on different days sharing some payloads, each with payloads of its own.
  std::vector<std::string> ids;
  for (int day = 0; day < 2; ++day) {
    const Date at = kStart + day * kDay;
    const std::string id = start(at).session.id;
    ids.push_back(id);
    DerivedStatePayload shared;
    shared.app = ActivityClassificationSnapshot{"Editor", "productive", "com.example.editor"};
    DerivedStatePayload own = shared;
    own.sourceLabel = "Day " + std::to_string(day);
    store.recordDerivedState(id, SessionState::focused, "productive_app", shared, at + 1);
    store.recordDerivedState(id, SessionState::neutral, "neutral_match", own, at + 2);
    store.recordDerivedState(id, SessionState::focused, "productive_app", shared, at + 3);
    store.appendEvent(BucketID::rawFrontmostApp, id, at + 1, FrontmostAppEventPayload{"b.shared", "Shared", 7, "T"});
    store.appendEvent(BucketID::rawFrontmostApp, id, at + 2,
                      FrontmostAppEventPayload{"b.own", "Own " + std::to_string(day), 8, std::nullopt});
    store.appendEvent(BucketID::rawBrowserDomain, id, at + 3,
                      BrowserDomainEventPayload{"Safari", "docs.example", "https", "Docs"});
    store.stopSession(id, "manual", at + 50);
  }
  const auto expectPlainReads = [&](int day) {
    const std::string& id = ids[static_cast<std::size_t>(day)];
    const PeriodRecords records = store.periodRecords(kStart + day * kDay - 100, kStart + day * kDay + 100);
    ASSERT_EQ(records.sessions.size(), 1u);
    EXPECT_EQ(records.segments.at(id), store.stateSegments(id));
    const auto app = [](const BucketEventRecord<FrontmostAppEventPayload>& event) {
      return std::tuple(event.id, event.timestamp, event.payload.bundleID, event.payload.appName,
                        event.payload.processID, event.payload.windowTitle);
    };
    const auto page = [](const BucketEventRecord<BrowserDomainEventPayload>& event) {
      return std::tuple(event.id, event.timestamp, event.payload.browser, event.payload.domain, event.payload.urlScheme,
                        event.payload.pageTitle);
    };
    auto apps = store.bucketEvents<FrontmostAppEventPayload>(BucketID::rawFrontmostApp, id, false, std::nullopt);
    auto pages = store.bucketEvents<BrowserDomainEventPayload>(BucketID::rawBrowserDomain, id, false, std::nullopt);
    std::reverse(apps.begin(), apps.end());
    std::reverse(pages.begin(), pages.end());
    const auto& readApps = records.appEvents.contains(id) ? records.appEvents.at(id) : decltype(apps){};
    const auto& readPages = records.browserEvents.contains(id) ? records.browserEvents.at(id) : decltype(pages){};
    ASSERT_EQ(readApps.size(), apps.size());
    for (std::size_t i = 0; i < apps.size(); ++i) EXPECT_EQ(app(readApps[i]), app(apps[i])) << i;
    ASSERT_EQ(readPages.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(page(readPages[i]), page(pages[i])) << i;
  };
  for (const int day : {0, 1, 0, 0, 1, 1, 0}) {
    SCOPED_TRACE(day);
    expectPlainReads(day);
  }
  // Rows changed after they were read: a payload that another text replaced, one that no longer
  // decodes, and one spoilt that is then mended back to a text read before.
  test::sqlite3Tool(path,
                    "UPDATE bucket_events SET payload_json = replace(payload_json, 'Own 0', 'Renamed') WHERE "
                    "payload_json LIKE '%Own 0%';"
                    "UPDATE state_segments SET payload_json = '{\"app\": 5}' WHERE payload_json LIKE '%Day 0%';"
                    "UPDATE bucket_events SET payload_json = 'not json' WHERE payload_json LIKE '%docs.example%';");
  for (const int day : {1, 0, 0}) {
    SCOPED_TRACE(day);
    expectPlainReads(day);
  }
  EXPECT_EQ(store.periodRecords(kStart - 100, kStart + 100).segments.at(ids[0]).size(), 2u);
  test::sqlite3Tool(path,
                    "UPDATE bucket_events SET payload_json = "
                    "'{\"browser\":\"Safari\",\"domain\":\"docs.example\",\"urlScheme\":\"https\",\"pageTitle\":"
                    "\"Docs\"}' WHERE payload_json = 'not json';");
  for (const int day : {0, 1}) {
    SCOPED_TRACE(day);
    expectPlainReads(day);
    EXPECT_EQ(store.periodRecords(kStart + day * kDay - 100, kStart + day * kDay + 100)
                  .browserEvents.at(ids[static_cast<std::size_t>(day)])
                  .size(),
              1u);
  }
}

TEST_F(SessionStore, OutsideTextIsBoundNotPasted) {
  const std::string hostile = "x'); DROP TABLE focus_sessions; --";
  EXPECT_EQ(store.sessionByID(hostile), std::nullopt);
  EXPECT_TRUE(store.bucketEventsForSessions({hostile, "' OR 1=1 --"}).empty());
  const std::string id = start(kStart, hostile).session.id;
  EXPECT_EQ(store.pauseSession(id, hostile, kStart + 1).session.lastPauseReason, hostile);
  EXPECT_EQ(store.sessionCount(), 1);
}

// A second, reading connection (the records' read at launch) sees what the owner committed and
// hands the rows it left out to the owner, which names each once.
TEST_F(SessionStore, AReadingStoreReadsTheOwnersRowsAndHandsTheUnreadableOnesToIt) {
  const std::string id = start().session.id;
  store.recordDerivedState(id, SessionState::focused, "productive_app", {}, kStart + 1);
  store.recordDerivedState(id, SessionState::neutral, "neutral_app", {}, kStart + 5);
  store.stopSession(id, "manual", kStart + 9);
  sqlite3Tool(path, "UPDATE state_segments SET payload_json = '{\"app\": 5}' WHERE state = 'neutral';");

  BucketStore reader(BucketStore::ReadOnly{}, path.string(), clock);
  EXPECT_EQ(reader.stateSegments(id), store.stateSegments(id));
  EXPECT_EQ(reader.stateSegments(id).size(), 1u);
  EXPECT_EQ(reader.sessionByID(id), store.sessionByID(id));

  // The owner named the row when it read it above; the reader named nothing itself.
  const auto lines = [&] {
    std::size_t count = 0;
    for (const test::LogEntry& entry : log.entries())
      count += entry.message.find("state_segments") != std::string::npos;
    return count;
  };
  EXPECT_EQ(lines(), 1u) << log.text();
  const std::vector<BucketStore::UnreadableRow> kept = reader.takeUnreadableRows();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].table, "state_segments");
  EXPECT_TRUE(reader.takeUnreadableRows().empty());
  store.noteUnreadableRows(kept);
  EXPECT_EQ(lines(), 1u) << log.text();

  // A row only the reader met is named by the owner when handed over, once.
  sqlite3Tool(path, "UPDATE focus_sessions SET status = 'archived';");
  EXPECT_FALSE(reader.sessionByID(id));
  const std::vector<BucketStore::UnreadableRow> session = reader.takeUnreadableRows();
  store.noteUnreadableRows(session);
  store.noteUnreadableRows(session);
  std::size_t sessionLines = 0;
  for (const test::LogEntry& entry : log.entries())
    sessionLines += entry.message.find("focus_sessions") != std::string::npos;
  EXPECT_EQ(sessionLines, 1u) << log.text();
}

}  // namespace
}  // namespace lanternmoss
