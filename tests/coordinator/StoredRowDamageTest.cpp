#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness/TemporaryFolder.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

namespace fs = std::filesystem;

// Every column of the rows, quoted by the sqlite3 tool, so that a changed byte shows.
std::string quotedRows(const fs::path& database, const std::string& table, const std::string& where) {
  std::string columns;
  for (const Json& column : sqlite3ToolRows(database, "PRAGMA table_info(" + table + ");"))
    columns += (columns.empty() ? "" : " || '|' || ") + fmt::format("quote({})", column.at("name").get<std::string>());
  return sqlite3Tool(database, fmt::format("SELECT {} FROM {} WHERE {};", columns, table, where));
}

std::string fileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Three sessions as earlier runs left them: two stopped ones, "Old" and "Other", and the
// running "Current" with two segments and an application event.
struct DamagedStore {
  CoordinatorHarness harness;
  std::string current;

  DamagedStore() {
    SessionCoordinator& coordinator = harness.launch();
    for (const char* goal : {"Old", "Other"}) {
      harness.start(goal);
      harness.loop().advance(600);
      coordinator.stopSessionManually();
      harness.loop().advance(60);
    }
    harness.start("Current");
    current = coordinator.live.currentSession.get()->id;
    BucketStore& store = coordinator.store();
    const Date now = harness.clock().now();
    store.recordDerivedState(current, SessionState::focused, "productive_app", {}, now + 10);
    store.recordDerivedState(current, SessionState::away, "idle_afk", {}, now + 70);
    store.appendEvent(BucketID::rawFrontmostApp, current, now + 5,
                      FrontmostAppEventPayload{"org.gnome.TextEditor", "Text Editor", 42, "Essay.txt"});
    harness.loop().advance(100);
    harness.quit();
  }

  fs::path path() const { return harness.databasePath(); }
  std::string sessionID(const std::string& goal) const {
    return harness.rows("SELECT id FROM focus_sessions WHERE goal_text = '" + goal + "';")
        .at(0)
        .at("id")
        .get<std::string>();
  }
  // The store's log lines that name the table and the row.
  std::vector<std::string> skipLines(const std::string& table, const std::string& id) const {
    std::vector<std::string> lines;
    for (const LogEntry& entry : harness.log().entries())
      if (entry.category == "Store" && entry.message.find(table) != std::string::npos &&
          entry.message.find(id) != std::string::npos)
        lines.push_back(entry.message);
    return lines;
  }
};

// One row spoilt by hand: the launch goes on without it, everything else is shown, and the row
// stays in the file as it was.
TEST(StoredRowDamage, OneUnreadableRowIsLeftOutAndTheLaunchGoesOn) {
  const struct {
    const char* name;
    std::string table;
    // The row to spoil, a WHERE clause that may name the sessions' ids: {old}, {other}, {current}.
    std::string where;
    std::string change;
    bool currentSessionShown;
    std::size_t recentSessions;
  } cases[] = {
      {"the newest segment's state", "state_segments",
       "id = (SELECT MAX(id) FROM state_segments WHERE session_id = '{current}')", "state = 'dozing'", true, 3},
      {"an old session's segment payload", "state_segments",
       "id = (SELECT MIN(id) FROM state_segments WHERE session_id = '{old}')", "payload_json = '{{\"app\":'", true, 3},
      {"a stopped session's status", "focus_sessions", "id = '{other}'", "status = 'archived'", true, 2},
      {"the current session's sampling mode", "focus_sessions", "id = '{current}'", "sampling_mode = 'turbo'", false,
       2},
      {"an application event's payload", "bucket_events", "bucket_id = 'raw.frontmost_app'", "payload_json = '[1,'",
       true, 3},
      {"a lifecycle event's payload", "bucket_events",
       "id = (SELECT MIN(id) FROM bucket_events WHERE bucket_id = 'raw.session' AND session_id = '{old}')",
       "payload_json = '{{\"event\":\"nap\"}}'", true, 3},
      {"a rule's classification", "rules", "id = (SELECT MIN(id) FROM rules)", "classification = 'great'", true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DamagedStore fixture;
    const std::string where =
        fmt::format(fmt::runtime(c.where), fmt::arg("old", fixture.sessionID("Old")),
                    fmt::arg("other", fixture.sessionID("Other")), fmt::arg("current", fixture.current));
    const std::string id =
        fixture.harness.rows("SELECT id FROM " + c.table + " WHERE " + where + ";").at(0).at("id").dump();
    const std::string rowID = id.front() == '"' ? id.substr(1, id.size() - 2) : id;
    const std::string byID = "id = " + (id.front() == '"' ? "'" + rowID + "'" : rowID);
    const std::size_t ruleCount = fixture.harness.rows("SELECT id FROM rules;").size();
    sqlite3Tool(fixture.path(),
                fmt::format("UPDATE {} SET {} WHERE {};", c.table, fmt::format(fmt::runtime(c.change)), where));
    const std::string spoilt = quotedRows(fixture.path(), c.table, byID);

    SessionCoordinator* coordinator = nullptr;
    ASSERT_NO_THROW(coordinator = &fixture.harness.launch());
    EXPECT_EQ(static_cast<bool>(coordinator->live.currentSession.get()), c.currentSessionShown);
    EXPECT_EQ(coordinator->history.recentSessions.get().size(), c.recentSessions);
    // The screens read the same rows again: a session's detail and every dashboard period.
    for (const char* goal : {"Old", "Other", "Current"}) coordinator->selectSession(fixture.sessionID(goal));
    for (AnalyticsPeriod period : {AnalyticsPeriod::today, AnalyticsPeriod::week, AnalyticsPeriod::month})
      coordinator->setAnalyticsPeriod(period);
    coordinator->reloadFromStore();
    EXPECT_EQ(coordinator->history.rules.get().size(), c.table == "rules" ? ruleCount - 1 : ruleCount);
    // No failure shown: at most the label of the state the restored session is in (its editor
    // has no rule).
    const std::optional<std::string> banner = coordinator->interface.warningBanner.get();
    EXPECT_TRUE(!banner || *banner == "Needs Productive Rule") << *banner;
    // Said once, however often the row was read.
    EXPECT_EQ(fixture.skipLines(c.table, rowID).size(), 1u) << fixture.harness.log().text();
    fixture.harness.quit();
    EXPECT_EQ(quotedRows(fixture.path(), c.table, byID), spoilt);
  }
}

TEST(StoredRowDamage, TheCurrentSessionStaysLiveWhenItsNewestSegmentIsUnreadable) {
  DamagedStore fixture;
  const std::string newest =
      fixture.harness.rows("SELECT MAX(id) AS id FROM state_segments WHERE session_id = '" + fixture.current + "';")
          .at(0)
          .at("id")
          .dump();
  sqlite3Tool(fixture.path(), "UPDATE state_segments SET state = 'dozing' WHERE id = " + newest + ";");
  SessionCoordinator& coordinator = fixture.harness.launch();
  // The new run's first decision opens a segment after the unreadable one instead of failing,
  // and the next ones grow it.
  const std::string after =
      "SELECT COUNT(*) AS n FROM state_segments WHERE session_id = '" + fixture.current + "' AND id > " + newest + ";";
  EXPECT_EQ(fixture.harness.rows(after).at(0).at("n"), 1);
  const std::size_t shown = coordinator.live.currentSegments.get().size();
  fixture.harness.loop().advance(30);
  coordinator.evaluateLiveState();
  EXPECT_EQ(fixture.harness.rows(after).at(0).at("n"), 1);
  EXPECT_EQ(coordinator.live.currentSegments.get().size(), shown);
  EXPECT_EQ(fixture.harness.rows("SELECT state FROM state_segments WHERE id = " + newest + ";").at(0).at("state"),
            "dozing");
}

// A file written by a later version of the program, whose format this one does not know.
TEST(StoredRowDamage, ADatabaseOfANewerSchemaIsRefusedAndLeftAsItWas) {
  DamagedStore fixture;
  sqlite3Tool(fixture.path(), "PRAGMA user_version = 7;");
  writeFileBytes(fixture.harness.folder() / "Info.json",
                 R"({"CFBundleShortVersionString": "2.3", "CFBundleVersion": "41"})");
  const std::string before = fileBytes(fixture.path());
  try {
    fixture.harness.launch();
    ADD_FAILURE() << "launched";
  } catch (const std::exception& error) {
    // It names the program that refuses the file; the formats are in the log.
    EXPECT_EQ(std::string(error.what()),
              "Your Lanternmoss data was saved by a newer version of Lanternmoss than this one (2.3 (41)). Install "
              "the newer version to open it; the data was left as it was.");
    EXPECT_EQ(fixture.harness.log().linesContaining(
                  "The database's file format is 7; this program reads format 0 at most, and left the file unchanged"),
              1u)
        << fixture.harness.log().text();
  }
  EXPECT_TRUE(fileBytes(fixture.path()) == before) << "the file changed";
}

}  // namespace
}  // namespace lanternmoss::test
