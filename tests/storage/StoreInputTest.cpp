#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/HexText.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::sqlite3Tool;

constexpr Date kInputStart = 1772353800.25;  // 2026-03-01T08:30:00.250Z
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargest = std::numeric_limits<double>::max();

class StoreInput : public ::testing::Test {
 protected:
  test::TemporaryFolder folder;
  fs::path path = folder.path() / "Lanternmoss.sqlite";
  test::FakeClock clock{kInputStart};
  BucketStore store{path.string(), clock};

  SessionLifecycleMutation start(const std::optional<std::string>& goal = "Essay", Date at = kInputStart) {
    return store.createSession(SamplingMode::standard, goal, false, FocusScoringMode::strict,
                               FocusSessionMode::screenFocus, false, false, SessionOrigin::manual, "manual", at);
  }
  std::string tool(const std::string& sql) { return sqlite3Tool(path, sql); }
};

// ---- texts -------------------------------------------------------------------------------

TEST_F(StoreInput, EveryTextColumnKeepsTheWholeTextNulCharactersIncluded) {
  const std::string text("before\0after", 12);
  const std::string hex = test::hexText(text);
  const std::string session = start().session.id;
  const struct {
    const char* columns;
    std::function<void()> write;
    // The columns as the store reads them back.
    std::function<std::vector<std::string>()> read;
    std::vector<std::string> expected;
    // The same columns as the sqlite3 tool sees them, in hex.
    std::string sql;
    std::string expectedHex;
  } cases[] = {
      {"focus_sessions.goal_text",
       [&] { start(text, kInputStart + 10); },
       [&] { return std::vector{store.latestUnfinishedSession()->goalText.value_or("")}; },
       {text},
       "SELECT lower(hex(goal_text)) FROM focus_sessions WHERE started_at > " + std::to_string(kInputStart) + ";",
       hex},
      {"focus_sessions.last_pause_reason",
       [&] { store.pauseSession(session, text, kInputStart + 1); },
       [&] { return std::vector{store.requireSession(session).lastPauseReason.value_or("")}; },
       {text},
       "SELECT lower(hex(last_pause_reason)) FROM focus_sessions WHERE id = '" + session + "';",
       hex},
      {"bucket_events.session_id",
       [&] {
         store.appendEvent(BucketID::rawIdle, text, kInputStart + 2, IdleEventPayload{true, 60});
       },
       [&] {
         std::vector<std::string> ids;
         for (const auto& event : store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, text, false, std::nullopt))
           ids.push_back(event.sessionID.value_or(""));
         return ids;
       },
       {text},
       "SELECT lower(hex(session_id)) FROM bucket_events WHERE bucket_id = 'raw.idle';",
       hex},
      {"state_segments.session_id and reason",
       [&] { store.recordDerivedState(text, SessionState::focused, text, {}, kInputStart + 3); },
       [&] {
         std::vector<std::string> columns;
         for (const StateSegmentRecord& segment : store.stateSegments(text))
           columns.insert(columns.end(), {segment.sessionID, segment.reason});
         return columns;
       },
       {text, text},
       "SELECT lower(hex(session_id)), lower(hex(reason)) FROM state_segments;",
       hex + "|" + hex},
      {"rules.id and match_value",
       [&] { store.upsertRule({.id = text, .kind = RuleKind::domain, .matchValue = text}); },
       [&] {
         std::vector<std::string> columns;
         for (const RuleRecord& rule : store.allRules())
           if (rule.id.starts_with("before")) columns.insert(columns.end(), {rule.id, rule.matchValue});
         return columns;
       },
       {text, text},
       "SELECT lower(hex(id)), lower(hex(match_value)) FROM rules WHERE id LIKE 'before%';",
       hex + "|" + hex},
      {"app_settings.key and value_json",
       [&] {
         store.setSetting(text, text);
         // A key that differs only after the NUL is another key.
         store.setSetting("before", "other");
       },
       [&] {
         return std::vector{store.stringSetting(text).value_or(""), store.stringSetting("before").value_or("")};
       },
       {text, "other"},
       "SELECT lower(hex(key)), lower(hex(value_json)) FROM app_settings WHERE key LIKE 'before%' ORDER BY key;",
       test::hexText("before") + "|" + test::hexText("other") + "\n" + hex + "|" + hex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    c.write();
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(tool(c.sql), c.expectedHex + "\n");
  }
}

// ---- times -------------------------------------------------------------------------------

TEST_F(StoreInput, EveryWriteRefusesATimeWithoutADateTextAndWritesNothing) {
  const std::string session = start().session.id;
  store.recordDerivedState(session, SessionState::focused, "rule_productive", {}, kInputStart + 1);
  const auto everything = [&] {
    return tool(
        "SELECT * FROM focus_sessions ORDER BY id; SELECT * FROM bucket_events ORDER BY id; "
        "SELECT * FROM state_segments ORDER BY id;");
  };
  const std::string before = everything();

  const auto segment = [](Date startedAt, Date endedAt) {
    return StateSegmentReplacement{SessionState::focused, startedAt, endedAt, "rule_productive", {}};
  };
  const struct {
    const char* write;
    std::function<void(Date)> action;
  } writes[] = {
      {"create a session", [&](Date t) { start("Essay", t); }},
      {"pause", [&](Date t) { store.pauseSession(session, "manual", t); }},
      {"resume", [&](Date t) { store.resumeSession(session, t, "manual"); }},
      {"stop", [&](Date t) { store.stopSession(session, "manual", t); }},
      {"status with a bad end",
       [&](Date t) { store.updateSessionStatus(session, SessionStatus::stopped, std::nullopt, t, kInputStart + 5); }},
      {"status with a bad update time",
       [&](Date t) { store.updateSessionStatus(session, SessionStatus::paused, "manual", std::nullopt, t); }},
      {"camera settings", [&](Date t) { store.updateSessionCameraSettings(session, false, false, false, t); }},
      {"append an event", [&](Date t) { store.appendEvent(BucketID::rawIdle, session, t, IdleEventPayload{}); }},
      {"record a decision", [&](Date t) { store.recordDerivedState(session, SessionState::away, "idle", {}, t); }},
      {"replace segments, bad start",
       [&](Date t) {
         store.replaceStateSegments(session, {segment(kInputStart, kInputStart + 9), segment(t, kInputStart + 10)});
       }},
      {"replace segments, bad end", [&](Date t) { store.replaceStateSegments(session, {segment(kInputStart, t)}); }},
  };
  const struct {
    const char* name;
    Date time;
  } times[] = {
      {"infinity", kInfinity},
      {"minus infinity", -kInfinity},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"10000-01-01T00:00:00Z", 253402300800.0},
      {"the year 33658", 1e12},
      {"before the year 0000", -62167219200.5},
  };
  for (const auto& write : writes) {
    for (const auto& time : times) {
      SCOPED_TRACE(std::string(write.write) + " at " + time.name);
      EXPECT_THROW(write.action(time.time), std::invalid_argument);
      EXPECT_FALSE(store.database().inTransaction());
    }
  }
  EXPECT_EQ(everything(), before);

  // The first and the last time with a four-digit year are kept as they are.
  store.appendEvent(BucketID::rawIdle, session, -62167219200.0, IdleEventPayload{});
  store.appendEvent(BucketID::rawIdle, session, 253402300799.999, IdleEventPayload{});
  // Written to the millisecond: how the sqlite3 tool prints a REAL on its own differs between versions.
  EXPECT_EQ(tool("SELECT printf('%.3f', ts) FROM bucket_events WHERE bucket_id = 'raw.idle' ORDER BY ts;"),
            "-62167219200.000\n253402300799.999\n");
}

TEST_F(StoreInput, ArchiveOfAFileHoldingInfiniteTimesListsThoseRowsWithTheLargestNumbers) {
  const std::string session = start().session.id;
  // Rows as an older version could write them (SQLite keeps infinities in REAL columns).
  tool(
      "INSERT INTO focus_sessions (id, started_at, ended_at, status, sampling_mode, created_at, updated_at) "
      "VALUES ('INF', 9e999, -9e999, 'stopped', 'standard', 1e12, 9e999);"
      "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, created_at) "
      "VALUES ('raw.idle', 'INF', 9e999, '{}', 9e999), ('raw.idle', 'INF', -9e999, '{}', 0);"
      "INSERT INTO state_segments (session_id, state, started_at, ended_at, reason, payload_json, created_at) "
      "VALUES ('INF', 'focused', -9e999, 9e999, 'r', '{}', 0);");

  for (const std::optional<std::string>& filter : {std::optional<std::string>(), std::optional<std::string>("INF")}) {
    SCOPED_TRACE(filter.value_or("whole file"));
    const Json archive = parseJson(store.exportJSON(filter));
    const Json& sessions = archive.at("sessions");
    ASSERT_EQ(sessions.size(), 2u);
    const Json& inf = sessions[0].at("id") == "INF" ? sessions[0] : sessions[1];
    EXPECT_EQ(inf.at("startedAt"), kLargest);
    EXPECT_EQ(inf.at("endedAt"), -kLargest);
    EXPECT_EQ(inf.at("createdAt"), toReferenceSeconds(1e12));  // a finite time stays what it is
    EXPECT_EQ(inf.at("updatedAt"), kLargest);

    std::vector<double> infTimes;
    for (const Json& event : archive.at("bucketEvents"))
      if (event.value("sessionID", "") == "INF") infTimes.push_back(event.at("timestamp").get<double>());
    EXPECT_EQ(infTimes, (std::vector<double>{-kLargest, kLargest}));
    ASSERT_EQ(archive.at("stateSegments").size(), 1u);
    EXPECT_EQ(archive.at("stateSegments")[0].at("startedAt"), -kLargest);
    EXPECT_EQ(archive.at("stateSegments")[0].at("endedAt"), kLargest);
  }
  // The regular session is archived unchanged beside them.
  const Json archive = parseJson(store.exportJSON(session));
  EXPECT_EQ(archive.at("bucketEvents").size(), 1u);
  EXPECT_EQ(archive.at("bucketEvents")[0].at("timestamp"), kInputStart);
}

}  // namespace
}  // namespace lanternmoss
