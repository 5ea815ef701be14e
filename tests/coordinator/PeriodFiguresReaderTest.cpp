// A period's figures read in parts on worker connections equal the figures read on the store
// alone, whatever happens to the parts: a row left out, a worker that cannot open the file, rows
// the store has not committed yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "coordinator/PeriodFiguresReader.hpp"
#include "storage/Transaction.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
namespace AB = AnalyticsBuilder;

const LocaleContext kLocale = LocaleContext::make("en_US", "Europe/Berlin");
constexpr Date kMay1 = 1714514400;  // 2024-05-01T00:00:00+02:00
constexpr Date kAnchor = kMay1 + 12 * 86400;
constexpr Date kNow = kMay1 + 40 * 86400;

// How many descriptors of this process are open on the file.
std::size_t descriptorsOn(const fs::path& file) {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == file) ++count;
  }
  return count;
}

class PeriodFiguresReading : public ::testing::Test {
 protected:
  test::TemporaryFolder folder;
  fs::path path = folder.path() / "Lanternmoss.sqlite";
  test::FakeClock clock;
  test::CapturedLog log;
  BucketStore store{path.string(), clock, Database::kDefaultBusyTimeout, log.logger("Store")};
  AnalyticsCalendar calendar{kLocale};

  // A session of `steps` decisions and activity events from `start`, stopped unless `running`.
  std::string session(Date start, int steps, bool running = false) {
    const std::string id =
        store
            .createSession(SamplingMode::balanced, "Essay", false, FocusScoringMode::permissive,
                           FocusSessionMode::screenFocus, false, false, SessionOrigin::manual, "manual", start)
            .session.id;
    const SessionState states[] = {SessionState::focused, SessionState::digitalDistraction, SessionState::neutral,
                                   SessionState::away};
    Date at = start;
    for (int step = 0; step < steps; ++step, at += 90 + 7 * (step % 5)) {
      DerivedStatePayload payload;
      payload.app = ActivityClassificationSnapshot{"App " + std::to_string(step % 3), "productive",
                                                   "com.example.app" + std::to_string(step % 3)};
      store.recordDerivedState(id, states[step % 4], "rule_" + std::to_string(step % 4), payload, at);
      store.appendEvent(BucketID::rawFrontmostApp, id, at,
                        FrontmostAppEventPayload{"com.example.app" + std::to_string(step % 3), "App", step,
                                                 "Window " + std::to_string(step)});
      if (step % 4 == 1)
        store.appendEvent(
            BucketID::rawBrowserDomain, id, at + 1,
            BrowserDomainEventPayload{"Safari", "site" + std::to_string(step % 3) + ".example", "https", std::nullopt});
    }
    if (!running) store.stopSession(id, "manual", at);
    return id;
  }

  // The month's figures read on the store alone.
  AnalyticsPeriodSnapshot readAtOnce() {
    AB::PeriodSnapshotAccumulator figures(AnalyticsPeriod::month, kAnchor, calendar);
    store.forEachPeriodSession(figures.interval().start, figures.interval().end, [&](const PeriodSession& read) {
      figures.addSession(read.session, read.segments, read.appEvents, read.browserEvents);
    });
    return figures.snapshot(kNow);
  }

  // A month of sessions of many lengths, one begun in April, one still running.
  void seedMonth() {
    session(kMay1 - 3600, 60);
    for (int day = 0; day < 14; ++day) session(kMay1 + day * 2 * 86400 + 9 * 3600, 5 + (day * 7) % 40);
    session(kMay1 + 29 * 86400, 30, true);
  }
};

TEST_F(PeriodFiguresReading, AMonthReadInPartsEqualsTheMonthReadOnTheStoreAlone) {
  seedMonth();
  // A segment row that no longer reads is left out, and named once in the store's log.
  test::sqlite3Tool(path,
                    "UPDATE state_segments SET state = 'dozing' WHERE id = (SELECT MAX(id) FROM state_segments "
                    "WHERE state = 'neutral');");
  PeriodFiguresReader reader(store.database().filePath(), clock, kLocale, 3);
  const std::size_t before = descriptorsOn(path);

  const AnalyticsPeriodSnapshot parts = reader.read(store, AnalyticsPeriod::month, kAnchor, calendar).snapshot(kNow);
  // The workers read on connections of their own, kept for the next read.
  EXPECT_EQ(descriptorsOn(path), before + 3);
  const AnalyticsPeriodSnapshot again = reader.read(store, AnalyticsPeriod::month, kAnchor, calendar).snapshot(kNow);
  EXPECT_EQ(descriptorsOn(path), before + 3);

  const AnalyticsPeriodSnapshot alone = readAtOnce();
  EXPECT_EQ(parts, alone);
  EXPECT_EQ(again, alone);
  EXPECT_EQ(alone.sessionUsageSnapshots.size(), 16u);
  EXPECT_EQ(log.linesContaining("state_segments"), 1u) << log.text();
}

TEST_F(PeriodFiguresReading, APeriodOfFewSessionsIsReadOnTheStoreAlone) {
  seedMonth();
  PeriodFiguresReader reader(store.database().filePath(), clock, kLocale, 3);
  const std::size_t before = descriptorsOn(path);
  // The day holds two sessions (one begun the evening before): no worker opens a connection.
  const AB::PeriodSnapshotAccumulator day = reader.read(store, AnalyticsPeriod::today, kMay1 + 9 * 3600, calendar);
  EXPECT_EQ(day.snapshot(kNow).sessionUsageSnapshots.size(), 2u);
  EXPECT_EQ(descriptorsOn(path), before);
}

TEST_F(PeriodFiguresReading, PartsTheWorkersCannotReadAreReadOnTheStore) {
  seedMonth();
  // The workers are pointed at a file that is no database.
  const fs::path notADatabase = folder.path() / "notes.txt";
  std::ofstream(notADatabase) << "not a database, but long enough to be read as one by mistake\n";
  PeriodFiguresReader reader(notADatabase.string(), clock, kLocale, 2);
  reader.prepare();
  EXPECT_EQ(reader.read(store, AnalyticsPeriod::month, kAnchor, calendar).snapshot(kNow), readAtOnce());
}

TEST_F(PeriodFiguresReading, PreparedWorkersOpenTheirConnectionsBeforeTheFirstRead) {
  seedMonth();
  PeriodFiguresReader reader(store.database().filePath(), clock, kLocale, 3);
  const std::size_t before = descriptorsOn(path);
  reader.prepare();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (descriptorsOn(path) < before + 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(descriptorsOn(path), before + 3);
  EXPECT_EQ(reader.read(store, AnalyticsPeriod::month, kAnchor, calendar).snapshot(kNow), readAtOnce());
  EXPECT_EQ(descriptorsOn(path), before + 3);
}

TEST_F(PeriodFiguresReading, RowsTheStoreHasNotCommittedAreCounted) {
  seedMonth();
  PeriodFiguresReader reader(store.database().filePath(), clock, kLocale, 3);
  const std::size_t sessionsBefore = readAtOnce().sessionUsageSnapshots.size();
  Transaction transaction(store.database());
  session(kMay1 + 20 * 86400 + 3600, 12);
  // Other connections do not see the new session yet; the store reads it itself.
  const AnalyticsPeriodSnapshot figures = reader.read(store, AnalyticsPeriod::month, kAnchor, calendar).snapshot(kNow);
  EXPECT_EQ(figures.sessionUsageSnapshots.size(), sessionsBefore + 1);
  EXPECT_EQ(figures, readAtOnce());
}

// Every session in one part, the parts about equal in length, each in the order given.
TEST(PeriodFiguresSplit, SplitsSessionsIntoPartsOfAboutEqualLength) {
  const auto sessionOf = [](const std::string& id, Date start, std::optional<Date> end) {
    FocusSessionRecord session;
    session.id = id;
    session.startedAt = start;
    session.endedAt = end;
    return session;
  };
  const Date periodEnd = 100'000;
  const struct {
    const char* what;
    std::vector<Date> lengths;  // a negative length: running, to the period's end
    std::size_t parts;
    std::size_t expectedParts;
  } cases[] = {
      {"none", {}, 4, 0},
      {"fewer sessions than parts", {50, 70}, 4, 2},
      {"one part", {10, 20, 30}, 1, 1},
      {"no part asked", {10, 20, 30}, 0, 1},
      {"one long and many short", {9000, 100, 200, 300, 400, 500, 600, 700, 800}, 3, 3},
      {"equal lengths", {60, 60, 60, 60, 60, 60, 60, 60}, 4, 4},
      {"a running session", {-1, 3000, 2000, 1000, 500, 500}, 3, 3},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<FocusSessionRecord> sessions;
    Date longest = 0;
    for (std::size_t i = 0; i < test.lengths.size(); ++i) {
      const Date start = 1000 + 10 * static_cast<Date>(i);
      const Date length = test.lengths[i] < 0 ? periodEnd - start : test.lengths[i];
      longest = std::max(longest, length);
      sessions.push_back(sessionOf("S" + std::to_string(i), start,
                                   test.lengths[i] < 0 ? std::nullopt : std::optional<Date>(start + length)));
    }
    const auto lists = PeriodFiguresReader::split(sessions, test.parts, periodEnd);
    ASSERT_EQ(lists.size(), test.expectedParts);
    std::vector<std::string> seen;
    std::vector<Date> loads;
    for (const auto& list : lists) {
      EXPECT_FALSE(list.empty());
      Date load = 0;
      for (std::size_t i = 0; i < list.size(); ++i) {
        seen.push_back(list[i].id);
        load += list[i].endedAt.value_or(periodEnd) - list[i].startedAt;
        // In the order given.
        if (i > 0) {
          EXPECT_LT(list[i - 1].startedAt, list[i].startedAt);
        }
      }
      loads.push_back(load);
    }
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> all;
    for (const FocusSessionRecord& session : sessions) all.push_back(session.id);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(seen, all);
    if (!loads.empty()) {
      // No part outweighs another by more than one session's length.
      EXPECT_LE(*std::max_element(loads.begin(), loads.end()) - *std::min_element(loads.begin(), loads.end()), longest);
    }
  }
}

}  // namespace
}  // namespace lanternmoss
