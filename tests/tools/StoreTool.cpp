// The other process of the store's concurrency tests: it opens the store, or only a connection,
// on a database file that the test's own process (or a second copy of this tool) uses too.
//
//   lm_store_tool write PATH COUNT BUSY_MS
//       Opens the store with that busy time-out and prints "ready" (or "open failed <ms> <text>"
//       and exits 1), waits for a line on standard input, then makes COUNT writes: a new session
//       at every tenth, an idle event of the latest session otherwise. It prints one line per
//       write, "session <session id> <event id>", "event <event id>" or
//       "failed <milliseconds waited> <text>", and "done" at the end.
//   lm_store_tool hold PATH
//       Takes the database's write lock and prints "holding"; releases it (rolling back) when a
//       line arrives on standard input, and prints "released".

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.hpp"
#include "storage/BucketStore.hpp"
#include "storage/Database.hpp"

using namespace lanternmoss;

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int write(const std::string& path, int count, std::chrono::milliseconds busyTimeout) {
  const SystemClock clock;
  std::unique_ptr<BucketStore> store;
  const auto opening = Clock::now();
  try {
    store = std::make_unique<BucketStore>(path, clock, busyTimeout);
  } catch (const std::exception& error) {
    std::cout << "open failed " << millisecondsSince(opening) << " " << error.what() << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  std::getline(std::cin, line);

  std::optional<std::string> session;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    try {
      if (!session || i % 10 == 0) {
        const auto created = store->createSession(SamplingMode::standard, "Concurrent", false, FocusScoringMode::strict,
                                                  FocusSessionMode::cameraLess, false, false, SessionOrigin::manual,
                                                  "test", clock.now());
        session = created.session.id;
        std::cout << "session " << *session << " " << created.event.id << "\n";
      } else {
        const auto event = store->appendEvent(BucketID::rawIdle, session, clock.now(), IdleEventPayload{false, i});
        std::cout << "event " << event.id << "\n";
      }
    } catch (const std::exception& error) {
      std::cout << "failed " << millisecondsSince(start) << " " << error.what() << "\n";
    }
  }
  std::cout << "done" << std::endl;
  return 0;
}

int hold(const std::string& path) {
  Database database(path);
  database.execute("BEGIN IMMEDIATE TRANSACTION;");
  std::cout << "holding" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  database.execute("ROLLBACK TRANSACTION;");
  std::cout << "released" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 5)
    return write(argv[2], std::atoi(argv[3]), std::chrono::milliseconds(std::atoi(argv[4])));
  if (command == "hold" && argc == 3) return hold(argv[2]);
  std::cerr << "usage: lm_store_tool write PATH COUNT BUSY_MS | lm_store_tool hold PATH\n";
  return 64;
}
