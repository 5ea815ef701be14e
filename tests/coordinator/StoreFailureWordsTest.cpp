// What the user reads when the store fails: what happened and what to do, in the program's
// words, with SQLite's own text kept for the log; and nothing stored before is lost.

#include <gtest/gtest.h>

#include <string>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

TEST(StoreFailureWords, AFullDatabaseSaysTheDiskIsFullAndKeepsWhatWasStored) {
  CoordinatorHarness harness;
  SessionCoordinator& coordinator = harness.launch();
  harness.start("Essay");
  harness.loop().drain();
  // The file may grow no further than it is: the next pages it needs are refused as a full
  // disk refuses them.
  Database& database = coordinator.store().database();
  const std::int64_t pages = *database.query("PRAGMA page_count;").at(0).find("page_count")->integer();
  database.query("PRAGMA max_page_count = " + std::to_string(pages) + ";");

  const auto failed = [&] { return harness.log().linesContaining("SQLite:") > 0; };
  int stored = 0;
  for (int window = 0; window < 2000 && !failed(); ++window) {
    harness.activeWindow().activate(
        {"org.example.Editor", "Editor", 42, std::to_string(window) + std::string(400, 'x'), WindowKind::normal});
    harness.loop().drain();
    if (!failed()) stored = window + 1;
  }
  ASSERT_TRUE(failed()) << "the file never filled";
  EXPECT_GT(stored, 0);
  EXPECT_EQ(coordinator.interface.warningBanner.get(),
            "The disk is full, so Lanternmoss could not save its data. Free some space on the disk and try again. "
            "What was saved before is kept.");
  // SQLite's own words are in the log, not on the screen.
  EXPECT_GE(harness.log().linesContaining("SQLite: database or disk is full (result code 13)"), 1u)
      << harness.log().text();
  harness.quit();

  // Every window stored before the disk filled is there for the next launch (and the one whose
  // segment could not be written after it).
  const int kept = sqlite3ToolRows(harness.databasePath(),
                                   "SELECT COUNT(*) AS n FROM bucket_events WHERE bucket_id = 'raw.frontmost_app';")
                       .at(0)
                       .at("n")
                       .get<int>();
  EXPECT_GE(kept, stored);
  EXPECT_LE(kept, stored + 1);
}

}  // namespace
}  // namespace lanternmoss::test
