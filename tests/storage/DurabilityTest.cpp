#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "storage/BucketStore.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/storage/SyncRecordingVfs.hpp"
#include "tests/support/FakeClock.hpp"
#include "tests/support/FileSyncRecorder.hpp"
#include "tests/support/ReportingChild.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;
using test::sqlite3Tool;
using test::TemporaryFolder;

const test::FakeClock kDurabilityClock;

// The child: writes like a live session until it is killed, reporting every write that
// has returned.
void writeUntilKilled(const fs::path& path, int fd, Date startTime) {
  using test::ReportingChild;
  BucketStore store(path.string(), kDurabilityClock);
  const std::string session =
      store
          .createSession(SamplingMode::standard, "Durability", false, FocusScoringMode::strict,
                         FocusSessionMode::screenFocus, false, false, SessionOrigin::manual, "manual", startTime)
          .session.id;
  ReportingChild::report(fd, "C " + session + "\n");
  char line[160];
  for (std::int64_t i = 0;; ++i) {
    const Date at = startTime + static_cast<double>(i);
    const auto event = store.appendEvent(BucketID::rawIdle, session, at, IdleEventPayload{i % 2 == 0, i});
    std::snprintf(line, sizeof line, "E %" PRId64 " %" PRId64 "\n", event.id, i);
    ReportingChild::report(fd, line);
    // Three decisions per state, so both growing and splitting are exercised.
    const SessionState state = (i / 3) % 2 == 0 ? SessionState::focused : SessionState::away;
    const auto segment = store.recordDerivedState(session, state, "reason", DerivedStatePayload{}, at);
    std::snprintf(line, sizeof line, "D %" PRId64 " %.17g %.17g\n", segment.id, segment.startedAt, segment.endedAt);
    ReportingChild::report(fd, line);
  }
}

struct Written {
  std::vector<std::string> sessions;
  std::map<std::int64_t, std::int64_t> events;             // id -> idle seconds
  std::map<std::int64_t, std::pair<Date, Date>> segments;  // id -> start, end at least
};

void parse(const std::string& text, Written& written) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (lines.eof()) break;  // a line cut short by the kill has not been fully reported
    std::istringstream fields(line);
    char kind = 0;
    fields >> kind;
    if (kind == 'C') {
      std::string id;
      fields >> id;
      written.sessions.push_back(id);
    } else if (kind == 'E') {
      std::int64_t id = 0, seconds = 0;
      fields >> id >> seconds;
      written.events[id] = seconds;
    } else if (kind == 'D') {
      std::int64_t id = 0;
      Date start = 0, end = 0;
      fields >> id >> start >> end;
      written.segments[id] = {start, end};
    }
  }
}

TEST(Durability, EveryReturnedWriteSurvivesAKillAtARandomMoment) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  Written written;

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test::ReportingChild child([&](int fd) { writeUntilKilled(path, fd, 1'000'000.0 * (round + 1)); });

    // Let a random number of writes return, then kill at a random point within the next.
    const std::size_t killAfter = std::uniform_int_distribution<std::size_t>(0, 400)(random);
    child.readUntil([&](const std::string& received) {
      return static_cast<std::size_t>(std::count(received.begin(), received.end(), '\n')) >= killAfter;
    });
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    ASSERT_TRUE(child.kill()) << "the writer stopped on its own, exit status " << child.exitStatus();
    parse(child.received(), written);

    EXPECT_EQ(sqlite3Tool(path, "PRAGMA integrity_check;"), "ok\n");
    BucketStore store(path.string(), kDurabilityClock);
    for (const std::string& session : written.sessions) EXPECT_NO_THROW(store.requireSession(session));
    std::map<std::int64_t, std::int64_t> storedEvents;
    std::map<std::int64_t, StateSegmentRecord> storedSegments;
    for (const std::string& session : written.sessions) {
      for (const auto& event : store.bucketEvents<IdleEventPayload>(BucketID::rawIdle, session, false, std::nullopt))
        storedEvents[event.id] = event.payload.idleSeconds;
      for (const auto& segment : store.stateSegments(session)) storedSegments[segment.id] = segment;
    }
    for (const auto& [id, seconds] : written.events) {
      ASSERT_TRUE(storedEvents.contains(id)) << "event " << id << " was lost";
      EXPECT_EQ(storedEvents[id], seconds);
    }
    for (const auto& [id, times] : written.segments) {
      ASSERT_TRUE(storedSegments.contains(id)) << "segment " << id << " was lost";
      EXPECT_EQ(storedSegments[id].startedAt, times.first);
      EXPECT_GE(storedSegments[id].endedAt, times.second);
    }
  }
  // The test is only meaningful when writes were actually reported.
  EXPECT_FALSE(written.sessions.empty());
}

bool isLog(const std::string& path) { return path.ends_with("-wal"); }

// A new file's tables survive whatever befalls the disk next: each commit that builds the schema
// waits until the log is on the disk, the log is then copied into the file, which is flushed, and
// the folder that holds the new file's name is flushed too. Opening a file that has its schema
// flushes no folder.
TEST(SchemaDurability, ANewFilesSchemaIsOnTheDiskBeforeTheStoreIsOpen) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "Lanternmoss.sqlite";
  test::FileSyncRecorder ownFlushes;
  std::vector<test::SyncRecordingVfs::Event> events;
  {
    test::SyncRecordingVfs files;
    const BucketStore store(path.string(), kDurabilityClock);
    events = files.events();
  }
  using FileTouch = test::SyncRecordingVfs::Kind;
  std::size_t transactions = 0;
  bool logWaiting = false;
  for (const auto& event : events) {
    if (event.kind == FileTouch::write && isLog(event.path)) logWaiting = true;
    if (event.kind == FileTouch::sync && isLog(event.path)) logWaiting = false;
    if (event.kind != FileTouch::endOfWriteTransaction) continue;
    ++transactions;
    EXPECT_FALSE(logWaiting) << "write transaction " << transactions << " ended before its log was on the disk";
    logWaiting = false;
  }
  EXPECT_GE(transactions, 1u);
  const auto lastOf = [&](FileTouch kind, const std::string& file) {
    const auto found = std::find_if(events.rbegin(), events.rend(),
                                    [&](const auto& event) { return event.kind == kind && event.path == file; });
    return found == events.rend() ? -1 : static_cast<int>(events.rend() - found);
  };
  // The log copied into the file, and the file flushed after that copy.
  EXPECT_GT(lastOf(FileTouch::write, path.string()), 0);
  EXPECT_GT(lastOf(FileTouch::sync, path.string()), lastOf(FileTouch::write, path.string()));
  const auto flushes = ownFlushes.syncs();
  ASSERT_EQ(flushes.size(), 1u);
  EXPECT_EQ(flushes[0].path, folder.path());

  { const BucketStore again(path.string(), kDurabilityClock); }
  EXPECT_EQ(ownFlushes.syncs().size(), 1u) << "a file that has its schema flushes no folder";
}

// A folder the disk cannot flush once the new file's schema is in place is a failing disk: the
// store does not open. Only a file system that cannot flush folders at all (EINVAL) is let be.
TEST(SchemaDurability, ANewFilesFolderThatCannotBeFlushedKeepsTheStoreShut) {
  for (const int error : {EINVAL, EIO, EROFS, ENOSPC}) {
    SCOPED_TRACE(std::strerror(error));
    TemporaryFolder folder;
    const fs::path path = folder.path() / "Lanternmoss.sqlite";
    test::FileSyncRecorder flushes;
    flushes.failWhen([&](const fs::path& flushed) { return flushed == folder.path(); }, error);
    if (error == EINVAL) {
      EXPECT_NO_THROW(BucketStore(path.string(), kDurabilityClock));
      continue;
    }
    try {
      BucketStore store(path.string(), kDurabilityClock);
      ADD_FAILURE() << "the store opened";
    } catch (const DatabaseError& failure) {
      EXPECT_NE(std::string(failure.what()).find("could not be flushed to disk"), std::string::npos) << failure.what();
      EXPECT_NE(std::string(failure.what()).find(std::strerror(error)), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace lanternmoss
