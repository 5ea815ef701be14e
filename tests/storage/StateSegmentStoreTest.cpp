#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "storage/BucketStore.hpp"
#include "storage/Transaction.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::sqlite3Tool;
using test::TemporaryFolder;

DerivedStatePayload payloadFor(const std::string& app, const std::string& rawState = "focused") {
  DerivedStatePayload payload;
  payload.app = ActivityClassificationSnapshot{app, "productive", app};
  payload.rawState = rawState;
  return payload;
}

struct Decision {
  SessionState state;
  std::string reason;
  std::string app;
  Date at;
  std::string rawState = "focused";
  // When the session took up running again; none: it ran throughout.
  std::optional<Date> runningSince = std::nullopt;
  // When the decided state began, if before `at`.
  std::optional<Date> since = std::nullopt;
};

// What forEachSessionSegmentsWithoutPayloads hands over, by session, in the order handed.
std::vector<std::pair<std::string, std::vector<StateSegmentRecord>>> streamedWithoutPayloads(
    BucketStore& store, const std::vector<std::string>& sessionIDs) {
  std::vector<std::pair<std::string, std::vector<StateSegmentRecord>>> result;
  store.forEachSessionSegmentsWithoutPayloads(
      sessionIDs, [&](const std::string& sessionID, std::span<const StateSegmentRecord> segments) {
        result.emplace_back(sessionID, std::vector<StateSegmentRecord>(segments.begin(), segments.end()));
      });
  return result;
}

// A read's segments as the streamed form gives them: the same, without their payloads.
std::vector<StateSegmentRecord> withoutPayloads(std::vector<StateSegmentRecord> segments) {
  for (StateSegmentRecord& segment : segments) segment.payload = {};
  return segments;
}

class SegmentStore : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  fs::path path = folder.path() / "Lanternmoss.sqlite";
  test::FakeClock clock;
  test::CapturedLog log;
  BucketStore store{path.string(), clock, Database::kDefaultBusyTimeout, log.logger("Store")};

  StateSegmentRecord record(const std::string& session, const Decision& d) {
    return store.recordDerivedState(session, d.state, d.reason, payloadFor(d.app, d.rawState), d.at, d.runningSince,
                                    d.since);
  }
  // id|state|started_at|ended_at|reason|created_at per row, as the sqlite3 tool reads them.
  std::string rows(const std::string& session = "S") {
    return sqlite3Tool(path,
                       "SELECT id, state, started_at, ended_at, reason, created_at FROM state_segments "
                       "WHERE session_id = '" +
                           session + "' ORDER BY id;");
  }
  std::string everything() { return sqlite3Tool(path, "SELECT * FROM state_segments ORDER BY id;"); }
};

TEST_F(SegmentStore, DecisionsGrowOrSplitTheTimeline) {
  const SessionState focused = SessionState::focused;
  const SessionState away = SessionState::away;
  const struct {
    const char* name;
    std::vector<Decision> decisions;
    std::string rows;
  } cases[] = {
      {"first decision",
       {{focused, "rule_productive", "Xcode", 1000}},
       "1|focused|1000.0|1000.0|rule_productive|1000.0\n"},
      {"same activity grows the segment",
       {{focused, "rule_productive", "Xcode", 1000}, {focused, "rule_productive", "Xcode", 1005, "neutral"}},
       "1|focused|1000.0|1005.0|rule_productive|1000.0\n"},
      {"another application splits the same state",
       {{focused, "rule_productive", "Xcode", 1000}, {focused, "rule_productive", "Notes", 1005}},
       "1|focused|1000.0|1005.0|rule_productive|1000.0\n2|focused|1005.0|1005.0|rule_productive|1005.0\n"},
      {"another reason splits the same state",
       {{focused, "rule_productive", "Xcode", 1000}, {focused, "camera_attention", "Xcode", 1005}},
       "1|focused|1000.0|1005.0|rule_productive|1000.0\n2|focused|1005.0|1005.0|camera_attention|1005.0\n"},
      {"a differing decision dated before the newest start",
       {{focused, "rule_productive", "Xcode", 1000}, {away, "idle_afk", "Xcode", 990}},
       "1|focused|1000.0|1000.0|rule_productive|1000.0\n2|away|990.0|990.0|idle_afk|990.0\n"},
      {"a matching decision dated earlier moves the end back, never below the start",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Xcode", 1010},
        {focused, "rule_productive", "Xcode", 1004}},
       "1|focused|1000.0|1004.0|rule_productive|1000.0\n"},
      {"end never below the start",
       {{focused, "rule_productive", "Xcode", 1000}, {focused, "rule_productive", "Xcode", 900}},
       "1|focused|1000.0|1000.0|rule_productive|1000.0\n"},
      {"two decisions at one instant leave a zero-length segment that is not grown again",
       {{focused, "rule_productive", "Xcode", 1000},
        {away, "idle_afk", "Xcode", 1010},
        {focused, "rule_productive", "Xcode", 1010},
        {focused, "rule_productive", "Xcode", 1020}},
       "1|focused|1000.0|1010.0|rule_productive|1000.0\n2|away|1010.0|1010.0|idle_afk|1010.0\n"
       "3|focused|1010.0|1020.0|rule_productive|1010.0\n"},
      {"two different decisions at the start instant",
       {{focused, "rule_productive", "Xcode", 1000},
        {away, "idle_afk", "Xcode", 1000},
        {away, "idle_afk", "Xcode", 1003}},
       "1|focused|1000.0|1000.0|rule_productive|1000.0\n2|away|1000.0|1003.0|idle_afk|1000.0\n"},
      // After a pause (or a program that was not running) the time in between is in no segment.
      {"the same activity after a break opens a new segment and leaves the gap",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Xcode", 1006},
        {focused, "rule_productive", "Xcode", 1066, "focused", 1066},
        {focused, "rule_productive", "Xcode", 1069, "focused", 1066}},
       "1|focused|1000.0|1006.0|rule_productive|1000.0\n2|focused|1066.0|1069.0|rule_productive|1066.0\n"},
      {"another state after a break does not close the segment before it, and begins where running began",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Xcode", 1006},
        {away, "idle_afk", "Xcode", 1066, "focused", 1060}},
       "1|focused|1000.0|1006.0|rule_productive|1000.0\n2|away|1060.0|1066.0|idle_afk|1066.0\n"},
      // The first state after a break begins where running began again, however early or late
      // it was told to have begun.
      {"a state that began before a break begins where running began again",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Xcode", 1006},
        {away, "idle_afk", "Xcode", 1070, "focused", 1066, 1003}},
       "1|focused|1000.0|1006.0|rule_productive|1000.0\n2|away|1066.0|1070.0|idle_afk|1070.0\n"},
      {"a state that began after the break's end begins with the running as well",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Xcode", 1006},
        {away, "idle_afk", "Xcode", 1070, "focused", 1066, 1068}},
       "1|focused|1000.0|1006.0|rule_productive|1000.0\n2|away|1066.0|1070.0|idle_afk|1070.0\n"},
      // A state told after it began (the user left a while before the sample that said so).
      {"a state that began earlier takes the newest segment's time from then",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Xcode", 1012},
        {away, "idle_afk", "Xcode", 1015, "focused", std::nullopt, 1004}},
       "1|focused|1000.0|1004.0|rule_productive|1000.0\n2|away|1004.0|1015.0|idle_afk|1015.0\n"},
      {"a newest segment begun after that moment takes the state whole",
       {{focused, "rule_productive", "Xcode", 1000},
        {focused, "rule_productive", "Notes", 1010},
        {focused, "rule_productive", "Notes", 1012},
        {away, "idle_afk", "Notes", 1015, "focused", std::nullopt, 1004}},
       "1|focused|1000.0|1010.0|rule_productive|1000.0\n2|away|1010.0|1015.0|idle_afk|1010.0\n"},
      {"the same state told late grows the segment as any decision does",
       {{away, "idle_afk", "Xcode", 1000}, {away, "idle_afk", "Xcode", 1015, "focused", std::nullopt, 1004}},
       "1|away|1000.0|1015.0|idle_afk|1000.0\n"},
      {"a moment no earlier than the decision is the decision's",
       {{focused, "rule_productive", "Xcode", 1000}, {away, "idle_afk", "Xcode", 1015, "focused", std::nullopt, 1015}},
       "1|focused|1000.0|1015.0|rule_productive|1000.0\n2|away|1015.0|1015.0|idle_afk|1015.0\n"},
      {"a segment that reaches the moment running began goes on",
       {{focused, "rule_productive", "Xcode", 1000, "focused", 1000},
        {focused, "rule_productive", "Xcode", 1006, "focused", 1000},
        {away, "idle_afk", "Xcode", 1009, "focused", 1006}},
       "1|focused|1000.0|1009.0|rule_productive|1000.0\n2|away|1009.0|1009.0|idle_afk|1009.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.database().execute("DELETE FROM state_segments;");
    store.database().execute("DELETE FROM sqlite_sequence WHERE name = 'state_segments';");
    for (const Decision& d : c.decisions) {
      const StateSegmentRecord returned = record("S", d);
      // What the call returns is what the table now holds.
      const auto stored = store.stateSegments("S");
      const auto it = std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return s.id == returned.id; });
      ASSERT_NE(it, stored.end());
      EXPECT_EQ(*it, returned);
      EXPECT_EQ(returned.payload, payloadFor(d.app, d.rawState));  // the newest payload is kept
    }
    EXPECT_EQ(rows(), c.rows);
  }
}

TEST_F(SegmentStore, ClosingAndOpeningHappenTogether) {
  record("S", {SessionState::focused, "rule_productive", "Xcode", 1000});
  record("S", {SessionState::focused, "rule_productive", "Xcode", 1005});
  const std::string before = everything();
  store.database().execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON state_segments BEGIN SELECT RAISE(ABORT, 'no room'); END;");
  EXPECT_THROW(record("S", {SessionState::away, "idle_afk", "Xcode", 1010}), DatabaseError);
  // A non-finite time is refused before anything is written.
  store.database().execute("DROP TRIGGER refuse;");
  EXPECT_THROW(record("S", {SessionState::away, "idle_afk", "Xcode", std::numeric_limits<double>::quiet_NaN()}),
               std::invalid_argument);
  EXPECT_FALSE(store.database().inTransaction());
  EXPECT_EQ(everything(), before);
}

TEST_F(SegmentStore, AnUnencodablePayloadWritesNothing) {
  record("S", {SessionState::focused, "rule_productive", "Xcode", 1000});
  const std::string before = everything();
  DerivedStatePayload payload = payloadFor("Xcode");
  payload.camera = CameraStateSnapshot{};
  payload.camera->studyMaterialConfidence = std::numeric_limits<double>::infinity();
  EXPECT_THROW(store.recordDerivedState("S", SessionState::focused, "rule_productive", payload, 1005), JsonError);
  EXPECT_EQ(everything(), before);
}

TEST_F(SegmentStore, NewestAmongEqualStartsIsTheLastInsertedEvenWithoutTheIndex) {
  store.database().execute("DROP INDEX idx_state_segments_session_start;");
  record("S", {SessionState::focused, "rule_productive", "Xcode", 1000});
  record("S", {SessionState::away, "idle_afk", "Xcode", 1010});
  record("S", {SessionState::neutral, "rule_neutral", "Mail", 1010});
  record("S", {SessionState::neutral, "rule_neutral", "Mail", 1015});
  EXPECT_EQ(rows(),
            "1|focused|1000.0|1010.0|rule_productive|1000.0\n2|away|1010.0|1010.0|idle_afk|1010.0\n"
            "3|neutral|1010.0|1015.0|rule_neutral|1010.0\n");
  std::vector<std::int64_t> ids;
  for (const auto& segment : store.stateSegments("S")) ids.push_back(segment.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(store.latestStateSegmentMetadata("S")->id, 3);
}

TEST_F(SegmentStore, LatestMetadataOfASession) {
  EXPECT_EQ(store.latestStateSegmentMetadata("S"), std::nullopt);
  record("S", {SessionState::focused, "rule_productive", "Xcode", 1000});
  record("S", {SessionState::away, "idle_afk", "Xcode", 1010});
  record("T", {SessionState::neutral, "rule_neutral", "Mail", 2000});
  EXPECT_EQ(store.latestStateSegmentMetadata("S"),
            (LatestStateSegmentMetadata{2, SessionState::away, 1010, 1010, "idle_afk", payloadFor("Xcode")}));
}

// A pause or a stop takes the time up to itself in the state the session was in, but never
// reaches back over a break, shortens a segment, or touches another session's.
TEST_F(SegmentStore, APauseOrStopBringsTheNewestSegmentOfTheRunningStretchToItsTime) {
  const struct {
    const char* name;
    std::vector<Decision> decisions;
    Date at;
    Date runningSince;
    bool changed;
    std::string rows;
  } cases[] = {
      {"no segment", {}, 1010, 1000, false, ""},
      {"the newest grows in its state",
       {{SessionState::focused, "rule_productive", "Xcode", 1000}, {SessionState::away, "idle_afk", "Xcode", 1004}},
       1010,
       1000,
       true,
       "1|focused|1000.0|1004.0|rule_productive|1000.0\n2|away|1004.0|1010.0|idle_afk|1004.0\n"},
      {"a newest that ended before the stretch began is left",
       {{SessionState::focused, "rule_productive", "Xcode", 1000}},
       1090,
       1060,
       false,
       "1|focused|1000.0|1000.0|rule_productive|1000.0\n"},
      {"never shortened",
       {{SessionState::focused, "rule_productive", "Xcode", 1000},
        {SessionState::focused, "rule_productive", "Xcode", 1020}},
       1010,
       1000,
       false,
       "1|focused|1000.0|1020.0|rule_productive|1000.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.database().execute("DELETE FROM state_segments;");
    store.database().execute("DELETE FROM sqlite_sequence WHERE name = 'state_segments';");
    for (const Decision& d : c.decisions) record("S", d);
    record("T", {SessionState::neutral, "rule_neutral", "Mail", 900});
    const std::optional<SegmentTimelineChange> change = store.extendNewestSegment("S", c.at, c.runningSince);
    EXPECT_EQ(change.has_value(), c.changed);
    EXPECT_EQ(rows(), c.rows);
    // What it tells is what it stored.
    if (change) {
      EXPECT_EQ(change->step, SegmentTimelineStep::grow);
      EXPECT_EQ(change->newestEnd, store.stateSegments("S").back().endedAt);
    }
    ASSERT_EQ(store.stateSegments("T").size(), 1u);
    EXPECT_EQ(store.stateSegments("T")[0].endedAt, 900);
  }
}

TEST_F(SegmentStore, SegmentsOfManySessionsAreGroupedInStartOrder) {
  EXPECT_TRUE(store.stateSegmentsForSessions({}).empty());
  record("B", {SessionState::focused, "rule_productive", "Xcode", 3000});
  record("A", {SessionState::away, "idle_afk", "Xcode", 2000});
  record("A", {SessionState::focused, "rule_productive", "Xcode", 1000});  // dated before: starts earlier
  record("B", {SessionState::neutral, "rule_neutral", "Mail", 3000});
  const auto grouped = store.stateSegmentsForSessions({"B", "EMPTY", "A"});
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_FALSE(grouped.contains("EMPTY"));
  auto ids = [&](const std::string& session) {
    std::vector<std::int64_t> result;
    for (const auto& segment : grouped.at(session)) result.push_back(segment.id);
    return result;
  };
  EXPECT_EQ(ids("A"), (std::vector<std::int64_t>{3, 2}));
  EXPECT_EQ(ids("B"), (std::vector<std::int64_t>{1, 4}));
  EXPECT_EQ(grouped.at("A"), store.stateSegments("A"));

  // Streamed one session at a time, in the order of the ids, the same lists without payloads.
  EXPECT_TRUE(streamedWithoutPayloads(store, {}).empty());
  const auto streamed = streamedWithoutPayloads(store, {"B", "EMPTY", "A"});
  ASSERT_EQ(streamed.size(), 2u);
  EXPECT_EQ(streamed[0].first, "A");
  EXPECT_EQ(streamed[0].second, withoutPayloads(grouped.at("A")));
  EXPECT_EQ(streamed[1].first, "B");
  EXPECT_EQ(streamed[1].second, withoutPayloads(grouped.at("B")));
}

// A segment that no longer reads (a state this program does not know, a payload that is not its
// JSON) is left out of every read, said once in the log, and never written over.
TEST_F(SegmentStore, ASegmentThatNoLongerReadsIsLeftOutOfEveryReadAndKept) {
  const struct {
    const char* name;
    const char* change;
  } cases[] = {
      {"a state outside the vocabulary", "state = 'paused'"},
      {"a payload that is no JSON", "payload_json = '{\"app\":'"},
      {"a payload of another shape", "payload_json = '{\"app\":5}'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string session = c.name;
    record(session, {SessionState::focused, "rule_productive", "Xcode", 1000});
    const StateSegmentRecord newest = record(session, {SessionState::away, "idle_afk", "Xcode", 1005});
    const StateSegmentRecord first = store.stateSegments(session).front();  // closed by the newest
    const std::string where = " WHERE id = " + std::to_string(newest.id) + ";";
    sqlite3Tool(path, "UPDATE state_segments SET " + std::string(c.change) + where);
    const std::string spoilt = sqlite3Tool(path, "SELECT * FROM state_segments" + where);

    EXPECT_EQ(store.stateSegments(session), std::vector{first});
    EXPECT_EQ(store.stateSegmentsForSessions({session}).at(session), std::vector{first});
    const auto streamed = streamedWithoutPayloads(store, {session});
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].second, withoutPayloads({first}));
    // Not the older segment in its place: the next decision must not grow that one.
    EXPECT_EQ(store.latestStateSegmentMetadata(session), std::nullopt);
    const StateSegmentRecord next = record(session, {SessionState::away, "idle_afk", "Xcode", 1010});
    EXPECT_EQ(next.startedAt, 1010);
    EXPECT_EQ(store.stateSegments(session), (std::vector{first, next}));

    EXPECT_EQ(sqlite3Tool(path, "SELECT * FROM state_segments" + where), spoilt);
    std::size_t lines = 0;
    for (const test::LogEntry& entry : log.entries())
      lines += entry.message.find("state_segments row " + std::to_string(newest.id)) != std::string::npos;
    EXPECT_EQ(lines, 1u) << log.text();
  }
}

// ---- replacing a timeline ----------------------------------------------------------------

StateSegmentReplacement replacement(Date start, Date end, const std::string& app) {
  return {SessionState::focused, start, end, "rule_productive", payloadFor(app)};
}

TEST_F(SegmentStore, ReplacementStoresTheTimelineSortedByStartThenEnd) {
  record("S", {SessionState::away, "idle_afk", "Old", 500});
  record("S", {SessionState::focused, "rule_productive", "Old", 600});
  record("OTHER", {SessionState::neutral, "rule_neutral", "Mail", 700});
  const std::string otherBefore = rows("OTHER");

  const auto records = store.replaceStateSegments(
      "S", {replacement(20, 30, "c"), replacement(10, 15, "b"), replacement(10, 12, "a"), replacement(20, 30, "d")});
  std::vector<std::string> apps;
  for (const auto& r : records) apps.push_back(r.payload.app->label);
  EXPECT_EQ(apps, (std::vector<std::string>{"a", "b", "c", "d"}));  // equal keys keep their given order
  EXPECT_EQ(records, store.stateSegments("S"));
  EXPECT_EQ(records.front().id, 4);  // ids are never reused
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].id, records[i - 1].id + 1);
  EXPECT_EQ(rows(),
            "4|focused|10.0|12.0|rule_productive|10.0\n5|focused|10.0|15.0|rule_productive|10.0\n"
            "6|focused|20.0|30.0|rule_productive|20.0\n7|focused|20.0|30.0|rule_productive|20.0\n");
  EXPECT_EQ(rows("OTHER"), otherBefore);

  EXPECT_TRUE(store.replaceStateSegments("S", {}).empty());
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(rows("OTHER"), otherBefore);
}

TEST_F(SegmentStore, AFailingReplacementLeavesTheOldTimeline) {
  const struct {
    const char* name;
    std::vector<StateSegmentReplacement> replacements;
    const char* trigger;  // made before the replacement, dropped after
  } cases[] = {
      {"an unencodable payload in the third segment",
       [] {
         std::vector<StateSegmentReplacement> list{replacement(10, 20, "a"), replacement(20, 30, "b"),
                                                   replacement(30, 40, "c")};
         list[2].payload.camera = CameraStateSnapshot{};
         list[2].payload.camera->studyMaterialConfidence = std::numeric_limits<double>::quiet_NaN();
         return list;
       }(),
       nullptr},
      {"a refused second insert",
       {replacement(10, 20, "a"), replacement(20, 30, "refused"), replacement(30, 40, "c")},
       "CREATE TRIGGER refuse BEFORE INSERT ON state_segments WHEN NEW.payload_json LIKE '%refused%' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
      {"a time that cannot be stored",
       {replacement(10, 20, "a"), replacement(std::numeric_limits<double>::quiet_NaN(), 30, "b")},
       nullptr},
  };
  record("S", {SessionState::focused, "rule_productive", "Old", 500});
  record("S", {SessionState::away, "idle_afk", "Old", 600});
  const std::string before = everything();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.trigger) store.database().execute(c.trigger);
    EXPECT_ANY_THROW(store.replaceStateSegments("S", c.replacements));
    if (c.trigger) store.database().execute("DROP TRIGGER refuse;");
    EXPECT_FALSE(store.database().inTransaction());
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(SegmentStore, ReplacementJoinsACallersTransaction) {
  record("S", {SessionState::focused, "rule_productive", "Old", 500});
  const std::string before = everything();
  {
    Transaction outer(store.database());
    store.replaceStateSegments("S", {replacement(10, 20, "a")});
    EXPECT_EQ(store.stateSegments("S").size(), 1u);
    EXPECT_EQ(store.stateSegments("S")[0].payload.app->label, "a");
  }
  EXPECT_EQ(everything(), before);
}

}  // namespace
}  // namespace lanternmoss
