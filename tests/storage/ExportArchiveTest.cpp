#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/ExportTexts.hpp"
#include "model/Json.hpp"
#include "storage/BucketStore.hpp"
#include "storage/ColumnReaders.hpp"
#include "storage/Transaction.hpp"
#include "tests/storage/SettingsStoreFixture.hpp"

namespace lanternmoss {
namespace {

using test::SettingsStoreFixture;

constexpr const char* kInsertSession =
    "INSERT INTO focus_sessions (id, started_at, ended_at, status, session_origin, goal_text, last_pause_reason,"
    " sampling_mode, requires_attention_for_focus, scoring_mode, session_mode, camera_tracking_enabled,"
    " phone_detection_enabled, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kInsertEvent =
    "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, source_seq, created_at)"
    " VALUES (?, ?, ?, ?, NULL, ?);";
constexpr const char* kInsertSegment =
    "INSERT INTO state_segments (session_id, state, started_at, ended_at, reason, payload_json, created_at)"
    " VALUES (?, ?, ?, ?, ?, ?, ?);";

class ExportArchive : public SettingsStoreFixture {
 protected:
  void insertSession(const std::string& id, Date startedAt) {
    execute(kInsertSession, {id, startedAt, nullptr, "running", "manual", nullptr, nullptr, "standard", 0, "strict",
                             "screen_focus", 1, 0, startedAt, startedAt});
  }
  void insertEvent(const char* bucket, const std::optional<std::string>& session, const SQLiteValue& ts,
                   const std::string& payload) {
    execute(kInsertEvent, {bucket, session, ts, payload, ts});
  }

  // Two sessions, three events (one outside any session, one with a whole-number time),
  // two segments (one with an unknown state and a payload that is no JSON) and two rules.
  void seedSmallDatabase() {
    execute(kInsertSession, {"S1", 1700000000.5, 1700003600.0, "stopped", "manual", "Read \"Dune\"", nullptr,
                             "standard", 1, "strict", "mixed_study", 1, 0, 1700000000.5, 1700003600.0});
    execute(kInsertSession, {"S2", 1700010000.0, nullptr, "running", "auto_login", nullptr, nullptr, "balanced", 0,
                             "permissive", "screen_focus", 0, 0, 1700010000.0, 1700010000.0});
    insertEvent("raw.session", "S1", 1700000000.5, R"({"event":"start","reason":"manual","samplingMode":"standard"})");
    insertEvent("raw.idle", std::nullopt, 1700000100, R"({"afk":false,"idleSeconds":3})");
    insertEvent("raw.browser_domain", "S2", 1700010005.25,
                R"({"browser":"Safari","domain":"example.com","urlScheme":"https"})");
    execute(kInsertSegment, {"S1", "focused", 1700000000.5, 1700000060.0, "rule_productive", "{}", 1700000000.5});
    execute(kInsertSegment, {"S2", "weird_state", 1700010000.0, 1700010000.0, "", "not json", 1700010000.0});
    store().replaceAllRules({
        RuleRecord{"u-2", RuleKind::domain, RuleMatchType::suffix, "docs.example.org/guide",
                   RuleClassification::productive, true},
        RuleRecord{"catalog.app_family.exact.chess", RuleKind::appFamily, RuleMatchType::exact, "Chess",
                   RuleClassification::distracting, false},
    });
  }

  Json archive(const std::optional<std::string>& sessionID) { return parseJson(store().exportJSON(sessionID)); }
};

constexpr const char* kSessions =
    R"({"sessions":[)"
    R"({"id":"S2","startedAt":721702800,"status":"running","sessionOrigin":"auto_login","samplingMode":"balanced",)"
    R"("createdAt":721702800,"updatedAt":721702800,"requiresAttentionForFocus":false,"scoringMode":"permissive",)"
    R"("sessionMode":"screen_focus","cameraTrackingEnabled":false,"phoneDetectionEnabled":false},)"
    R"({"id":"S1","startedAt":721692800.5,"endedAt":721696400,"status":"stopped","sessionOrigin":"manual",)"
    R"("goalText":"Read \"Dune\"","samplingMode":"standard","createdAt":721692800.5,"updatedAt":721696400,)"
    R"("requiresAttentionForFocus":true,"scoringMode":"strict","sessionMode":"mixed_study",)"
    R"("cameraTrackingEnabled":true,"phoneDetectionEnabled":false}],)";
constexpr const char* kEventS1 =
    R"({"id":1,"bucketID":"raw.session","sessionID":"S1","timestamp":1700000000.5,)"
    R"("payloadJSON":"{\"event\":\"start\",\"reason\":\"manual\",\"samplingMode\":\"standard\"}"})";
constexpr const char* kEventWithoutSession =
    R"({"id":2,"bucketID":"raw.idle","timestamp":1700000100,"payloadJSON":"{\"afk\":false,\"idleSeconds\":3}"})";
constexpr const char* kEventS2 =
    R"({"id":3,"bucketID":"raw.browser_domain","sessionID":"S2","timestamp":1700010005.25,)"
    R"("payloadJSON":"{\"browser\":\"Safari\",\"domain\":\"example.com\",\"urlScheme\":\"https\"}"})";
constexpr const char* kSegmentS1 =
    R"({"id":1,"sessionID":"S1","state":"focused","startedAt":1700000000.5,"endedAt":1700000060,)"
    R"("reason":"rule_productive","payloadJSON":"{}"})";
constexpr const char* kSegmentS2 =
    R"({"id":2,"sessionID":"S2","state":"weird_state","startedAt":1700010000,"endedAt":1700010000,)"
    R"("reason":"","payloadJSON":"not json"})";
constexpr const char* kRules =
    R"("rules":[{"id":"catalog.app_family.exact.chess","kind":"app_family","matchType":"exact","matchValue":"Chess",)"
    R"("classification":"distracting","enabled":false},)"
    R"({"id":"u-2","kind":"domain","matchType":"suffix","matchValue":"docs.example.org\/guide",)"
    R"("classification":"productive","enabled":true}]})";

TEST_F(ExportArchive, WholeDatabaseArchiveHasTheExactBytes) {
  seedSmallDatabase();
  EXPECT_EQ(store().exportJSON(std::nullopt), std::string(kSessions) + R"("bucketEvents":[)" + kEventS1 + "," +
                                                  kEventWithoutSession + "," + kEventS2 + R"(],"stateSegments":[)" +
                                                  kSegmentS1 + "," + kSegmentS2 + "]," + kRules);
}

TEST_F(ExportArchive, SessionIDFiltersOnlyEventsAndSegments) {
  seedSmallDatabase();
  EXPECT_EQ(store().exportJSON("S1"), std::string(kSessions) + R"("bucketEvents":[)" + kEventS1 +
                                          R"(],"stateSegments":[)" + kSegmentS1 + "]," + kRules);
  EXPECT_EQ(store().exportJSON("no-such-session"),
            std::string(kSessions) + R"("bucketEvents":[],"stateSegments":[],)" + kRules);
}

TEST_F(ExportArchive, ArchiveAfterTheWipeHoldsOnlyTheDefaultRules) {
  seedSmallDatabase();
  store().deleteAllData();
  const Json json = archive(std::nullopt);
  EXPECT_EQ(json.at("sessions"), Json::array());
  EXPECT_EQ(json.at("bucketEvents"), Json::array());
  EXPECT_EQ(json.at("stateSegments"), Json::array());
  EXPECT_EQ(json.at("rules").size(), 764u);
  EXPECT_EQ(json.at("rules"), toJson(store().allRules()));
}

TEST_F(ExportArchive, OnlyTheNewestHundredSessionsButEveryEventWithoutAnID) {
  for (int i = 0; i <= 100; ++i) insertSession("S" + std::to_string(i), 1700000000.0 + i * 3600.0);
  insertEvent("raw.idle", "S0", 1700000001.0, R"({"afk":true,"idleSeconds":90})");

  const Json all = archive(std::nullopt);
  ASSERT_EQ(all.at("sessions").size(), 100u);
  EXPECT_EQ(all.at("sessions").front().at("id"), "S100");
  EXPECT_EQ(all.at("sessions").back().at("id"), "S1");
  ASSERT_EQ(all.at("bucketEvents").size(), 1u);
  EXPECT_EQ(all.at("bucketEvents").front().at("sessionID"), "S0");

  const Json oldest = archive("S0");
  EXPECT_EQ(oldest.at("sessions").size(), 100u);
  EXPECT_EQ(oldest.at("bucketEvents").size(), 1u);
}

// The archive holds what can be read: one unreadable session or rule costs only itself.
TEST_F(ExportArchive, AnUnreadableSessionOrRuleIsLeftOutOfTheExport) {
  seedSmallDatabase();
  execute("UPDATE rules SET classification = 'great' WHERE id = 'u-2';");
  execute("UPDATE focus_sessions SET status = 'archived' WHERE id = 'S1';");
  const Json all = archive(std::nullopt);
  ASSERT_EQ(all.at("sessions").size(), 1u);
  EXPECT_EQ(all.at("sessions")[0].at("id"), "S2");
  ASSERT_EQ(all.at("rules").size(), 1u);
  EXPECT_EQ(all.at("rules")[0].at("id"), "catalog.app_family.exact.chess");
  // The session's own events and segments are raw rows and stay in.
  EXPECT_EQ(all.at("bucketEvents").size(), 3u);
  EXPECT_EQ(all.at("stateSegments").size(), 2u);
  EXPECT_EQ(tool("SELECT status FROM focus_sessions WHERE id = 'S1';"), "archived\n");
}

TEST_F(ExportArchive, IllTypedEventAndSegmentColumnsReadAsTheirDefaults) {
  store().deleteAllRules();
  // A text that is no number stays text in a REAL column, and reads as 0.
  execute(kInsertEvent, {"raw.camera", "S9", "soon", "{}", 0});
  execute(kInsertSegment, {"S9", "away", "x", "y", 12, "{}", 0});
  EXPECT_EQ(store().exportJSON("S9"),
            R"({"sessions":[],"bucketEvents":[{"id":1,"bucketID":"raw.camera","sessionID":"S9","timestamp":0,)"
            R"("payloadJSON":"{}"}],"stateSegments":[{"id":1,"sessionID":"S9","state":"away","startedAt":0,)"
            R"("endedAt":0,"reason":"12","payloadJSON":"{}"}],"rules":[]})");
}

// The archive as it was first built, kept here as the reference the streamed archive must
// match byte for byte: every row read into memory, one JSON tree, one write.
std::string archiveBuiltAsOneTree(BucketStore& store, const std::optional<std::string>& sessionID) {
  Database& database = store.database();
  const JsonCoding coding{JsonDateForm::referenceSeconds};
  Json sessions = Json::array();
  for (const SQLiteRow& row : database.query("SELECT * FROM focus_sessions\nORDER BY started_at DESC\nLIMIT ?;", {100}))
    sessions.push_back(toJson(BucketStore::sessionFromRow(row), coding));
  Json rules = toJson(store.allRules());
  std::vector<SQLiteValue> binding;
  if (sessionID) binding.emplace_back(*sessionID);
  const char* where = sessionID ? " WHERE session_id = ?" : "";

  Json events = Json::array();
  for (const SQLiteRow& row :
       database.query(std::string("SELECT * FROM bucket_events") + where + " ORDER BY ts ASC, id ASC;", binding)) {
    JsonObjectWriter out;
    out.set("id", readInteger(row, "id"));
    out.set("bucketID", readText(row, "bucket_id"));
    out.set("sessionID", readOptionalText(row, "session_id"));
    out.set("timestamp", readReal(row, "ts"));
    out.set("payloadJSON", readText(row, "payload_json"));
    events.push_back(out.take());
  }
  Json segments = Json::array();
  for (const SQLiteRow& row : database.query(
           std::string("SELECT * FROM state_segments") + where + " ORDER BY started_at ASC, id ASC;", binding)) {
    JsonObjectWriter out;
    out.set("id", readInteger(row, "id"));
    out.set("sessionID", readText(row, "session_id"));
    out.set("state", readText(row, "state"));
    out.set("startedAt", readReal(row, "started_at"));
    out.set("endedAt", readReal(row, "ended_at"));
    out.set("reason", readText(row, "reason"));
    out.set("payloadJSON", readText(row, "payload_json"));
    segments.push_back(out.take());
  }

  Json envelope = Json::object();
  envelope["sessions"] = std::move(sessions);
  envelope["bucketEvents"] = std::move(events);
  envelope["stateSegments"] = std::move(segments);
  envelope["rules"] = std::move(rules);
  return writeJson(envelope);
}

// 130 sessions of every kind, and events and segments whose texts need escaping or repair,
// whose times tie, fall outside any session, are whole, tiny, negative, huge or stored as text.
void seedEveryKindOfRow(const std::function<void(const std::string&, const std::vector<SQLiteValue>&)>& execute) {
  std::mt19937 random(20261212);
  const auto pick = [&](const auto& choices) { return choices[random() % std::size(choices)]; };
  const char* statuses[] = {"running", "stopped"};
  const char* origins[] = {"manual", "auto_login"};
  const char* samplingModes[] = {"standard", "balanced", "battery_saver"};
  const char* scoringModes[] = {"strict", "permissive"};
  const char* sessionModes[] = {"screen_focus", "mixed_study"};
  const SQLiteValue goals[] = {nullptr, "Read \"Dune\"", "thesis/chapter\t2", "Überarbeitung 日本語 \xF0\x9F\x93\x9A",
                               ""};
  const SQLiteValue pauses[] = {nullptr, "auto_pause_idle", "user"};
  for (int i = 0; i < 130; ++i) {
    // Some sessions start at the same moment; their order is the database's.
    const double start = 1700000000.0 + (i / 2) * 5400.0 + (i % 7) * 0.125;
    const SQLiteValue ended = random() % 3 == 0 ? SQLiteValue() : SQLiteValue(start + 1800.5);
    execute(kInsertSession,
            {"S" + std::to_string(i), start, ended, pick(statuses), pick(origins), pick(goals), pick(pauses),
             pick(samplingModes), static_cast<int>(random() % 2), pick(scoringModes), pick(sessionModes),
             static_cast<int>(random() % 2), static_cast<int>(random() % 2), start, start + 1.0 / 3});
  }
  const char* buckets[] = {"raw.session", "raw.camera", "raw.idle", "raw.app", "raw.browser_domain", "raw.unknown"};
  const std::string payloads[] = {
      R"({"afk":false,"idleSeconds":3})",
      R"({"browser":"Safari","domain":"example.com","url":"https://example.com/a?b=c"})",
      "line\nbreak\r\ttab\b\f and \x01 control, quote \" backslash \\ slash /",
      "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80",
      "",
      "not json {",
  };
  const SQLiteValue times[] = {1700000000.0,      1700000000.0, 1700000100, 1700003600.123456789, 0.000001, -12.5, 1e15,
                               123456789012345.6, "soon",       7};
  for (int i = 0; i < 600; ++i) {
    const SQLiteValue session = random() % 10 == 0 ? SQLiteValue() : SQLiteValue("S" + std::to_string(random() % 140));
    const SQLiteValue ts = random() % 4 == 0 ? pick(times) : SQLiteValue(1700000000.0 + (random() % 50000) / 8.0);
    execute(kInsertEvent, {pick(buckets), session, ts, pick(payloads), 0});
  }
  // Texts that are not valid UTF-8 are repaired as they are read.
  execute(
      "INSERT INTO bucket_events (bucket_id, session_id, ts, payload_json, created_at)"
      " VALUES ('raw.app', 'S3', 1700000000.0, CAST(x'7b2261223a2261ff80e282227d' AS TEXT), 0);",
      {});
  const char* states[] = {"focused", "distracted", "away", "paused", "weird_state", ""};
  for (int i = 0; i < 300; ++i) {
    const double start = 1700000000.0 + (random() % 2000) * 2.5;
    execute(kInsertSegment, {"S" + std::to_string(random() % 140), pick(states), start, start + (random() % 90) / 4.0,
                             pick(payloads), pick(payloads), 0});
  }
  execute(
      "INSERT INTO state_segments (session_id, state, started_at, ended_at, reason, payload_json, created_at)"
      " VALUES ('S3', CAST(x'666fff' AS TEXT), 'x', 17, 42, '{}', 0);",
      {});
}

const std::vector<std::optional<std::string>> kScopes = {std::nullopt, "S3", "S0", "no-such-session"};

TEST_F(ExportArchive, StreamedArchiveMatchesTheArchiveBuiltAsOneTree) {
  seedEveryKindOfRow([this](const std::string& sql, const std::vector<SQLiteValue>& values) { execute(sql, values); });
  for (const std::optional<std::string>& sessionID : kScopes) {
    SCOPED_TRACE(sessionID.value_or("whole database"));
    const std::string streamed = store().exportJSON(sessionID);
    EXPECT_EQ(streamed, archiveBuiltAsOneTree(store(), sessionID));
    EXPECT_NO_THROW(parseJson(streamed));
  }
}

std::string readableArchive(BucketStore& store, const std::optional<std::string>& sessionID) {
  std::string text;
  store.writeArchive(sessionID, BucketStore::ArchiveLayout::readable,
                     [&text](std::string_view piece) { text += piece; });
  return text;
}

// The readable layout is what the re-print of the whole compact text gives, written without
// ever holding that text or its tree.
TEST_F(ExportArchive, ReadableArchiveIsTheRePrintOfTheCompactOne) {
  seedEveryKindOfRow([this](const std::string& sql, const std::vector<SQLiteValue>& values) { execute(sql, values); });
  // An infinite time, which older files may hold, and a row whose time is a huge whole number.
  execute(kInsertEvent, {"raw.idle", "S3", std::numeric_limits<double>::infinity(), "{}", 0});
  execute(kInsertEvent, {"raw.idle", "S3", 12345678901234567890.0, "{}", 0});
  execute(kInsertSegment, {"S3", "away", -std::numeric_limits<double>::infinity(), 1e300, "r", "{}", 0});
  for (const std::optional<std::string>& sessionID : kScopes) {
    SCOPED_TRACE(sessionID.value_or("whole database"));
    EXPECT_EQ(readableArchive(store(), sessionID), prettyPrintedJSONString(store().exportJSON(sessionID)));
  }
}

TEST_F(ExportArchive, ReadableArchiveOfAnEmptyStoreIsTheRePrintToo) {
  store().deleteAllRules();
  EXPECT_EQ(readableArchive(store(), std::nullopt),
            "{\n  \"bucketEvents\" : [],\n  \"rules\" : [],\n  \"sessions\" : [],\n  \"stateSegments\" : []\n}");
  EXPECT_EQ(readableArchive(store(), std::nullopt), prettyPrintedJSONString(store().exportJSON(std::nullopt)));
}

// A long history reaches the sink in pieces while its rows are still being read: no piece is
// much larger than a megabyte, and the text of the first rows is handed over before the last
// ones are read.
TEST_F(ExportArchive, ALongHistoryIsHandedOverInBoundedPiecesAsItIsRead) {
  const std::string payload(1000, 'p');
  {
    Transaction transaction(store().database());
    for (int i = 0; i < 2500; ++i) insertEvent("raw.camera", "S1", 1700000000.0 + i, payload);
    transaction.commit();
  }
  for (const BucketStore::ArchiveLayout layout :
       {BucketStore::ArchiveLayout::compact, BucketStore::ArchiveLayout::readable}) {
    std::vector<std::size_t> pieces;
    std::string text;
    store().writeArchive(std::nullopt, layout, [&](std::string_view piece) {
      pieces.push_back(piece.size());
      text += piece;
    });
    EXPECT_GE(pieces.size(), 3u);
    EXPECT_LE(*std::max_element(pieces.begin(), pieces.end()), (1u << 20) + 2 * payload.size());
    // The pieces join into the whole text (the readable one is compared with the re-print above).
    if (layout == BucketStore::ArchiveLayout::compact) {
      EXPECT_EQ(text, store().exportJSON(std::nullopt));
    }
    EXPECT_EQ(text.back(), '}');
  }

  // A sink that fails stops the reading at once, and the store is as it was.
  int calls = 0;
  EXPECT_THROW(store().writeArchive(std::nullopt, BucketStore::ArchiveLayout::compact,
                                    [&](std::string_view) {
                                      ++calls;
                                      throw std::runtime_error("disk full");
                                    }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tool("SELECT COUNT(*) FROM bucket_events;"), "2500\n");
}

}  // namespace
}  // namespace lanternmoss
