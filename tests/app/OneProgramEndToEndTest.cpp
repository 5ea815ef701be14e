// The lanternmoss program started more than once on one profile, on a desktop of the test's own:
// only one of the starts is ever the program that writes the store, whatever else reaches its
// socket.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/SingleInstance.hpp"
#include "platform/FileDescriptor.hpp"
#include "tests/app/ShellDriver.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {
namespace {

using namespace std::chrono_literals;

// The processes among them that have the store open.
std::vector<pid_t> storeWriters(const ShellDesktop& desktop, const std::vector<pid_t>& processes) {
  std::vector<pid_t> writers;
  for (const pid_t process : processes) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
      std::error_code unreadable;
      if (std::filesystem::read_symlink(entry.path(), unreadable) == desktop.folders.database()) {
        writers.push_back(process);
        break;
      }
    }
  }
  return writers;
}

bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + ChildProcess::kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

Json runningSessions(const ShellDesktop& desktop) {
  return sqlite3ToolRows(desktop.folders.database(), "SELECT id FROM focus_sessions WHERE status = 'running'");
}

// What a start that finds the program where it cannot reach it says, and nothing else.
std::string unreachableWords(pid_t program) {
  return "Lanternmoss already runs for this user (process " + std::to_string(program) +
         ") and cannot be reached from here; this start ends without running beside it";
}

TEST(OneProgramEndToEnd, TwoStartsAtOnceLeaveOneProgramWritingTheStore) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunningShell first;
    RunningShell second;
    const std::vector<pid_t> both{first.process->pid(), second.process->pid()};
    // One of them hands over to the other and ends; the other answers as the program.
    ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
    ChildProcess* ended = nullptr;
    ChildProcess* program = nullptr;
    for (int tries = 0; tries < 1200 && !ended; ++tries) {
      for (auto* process : {first.process.get(), second.process.get()}) {
        if (process->wait(50ms)) {
          ended = process;
          program = process == first.process.get() ? second.process.get() : first.process.get();
          break;
        }
      }
    }
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->wait(), 0) << ended->output();
    EXPECT_FALSE(program->wait(0ms));
    EXPECT_EQ(storeWriters(desktop, both), std::vector<pid_t>{program->pid()});
    ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
    EXPECT_EQ(program->wait(), 0) << program->output();
  }
}

TEST(OneProgramEndToEnd, ConnectionsThatSendNothingLeaveTheProgramAnsweringWithinItsDescriptors) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  // The program gets the common soft limit of descriptors; the test keeps its own for the flood.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit own = limit;
  limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  RunningShell shell;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
  ASSERT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));

  const auto path = SingleInstance::socketPath();
  ASSERT_TRUE(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path->c_str(), sizeof(address.sun_path) - 1);
  std::vector<FileDescriptor> silent;
  for (int i = 0; i < 1100; ++i) {
    FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) break;
    silent.push_back(std::move(client));
  }
  EXPECT_EQ(silent.size(), 1100u) << "the socket went away";
  // Answered among them, and a later start hands its link over rather than running beside it.
  EXPECT_TRUE(hasTitle(dumpUntil([](const Json& dump) { return hasTitle(dump, "Home"); }), "Home"));
  RunningShell again({"lanternmoss://challenge?token=AMONG-THE-SILENT"});
  EXPECT_EQ(again.process->wait(), 0);
  const Json linked =
      dumpUntil([](const Json& dump) { return mainText(dump, "challengeJoinToken") == "AMONG-THE-SILENT"; });
  EXPECT_EQ(mainText(linked, "challengeJoinToken"), "AMONG-THE-SILENT");
  EXPECT_EQ(storeWriters(desktop, {shell.process->pid(), again.process->pid()}),
            std::vector<pid_t>{shell.process->pid()});
  silent.clear();
  EXPECT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(shell.process->wait(), 0) << shell.process->output();
}

TEST(OneProgramEndToEnd, AStartFromAnotherRuntimeFolderFindsTheProgramAndLeavesItsSessionTheOnlyOne) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  const std::filesystem::path temporary = desktop.folders.home.path() / "tmp";
  const std::filesystem::path otherRuntime = desktop.folders.home.path() / "other-runtime";
  for (const auto& folder : {temporary, otherRuntime}) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
  RunningShell program;
  startSessionThroughHomesPrompt();
  ASSERT_TRUE(waitFor([&] { return runningSessions(desktop).size() == 1; })) << writeJson(runningSessions(desktop));

  // From a shell without the runtime folder, and from one with another; each would start a
  // session of its own if it ran.
  for (const std::optional<std::string>& runtime :
       {std::optional<std::string>(), std::optional(otherRuntime.string())}) {
    SCOPED_TRACE(runtime.value_or("no runtime folder"));
    RunningShell second({}, {{"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", temporary.string()}});
    EXPECT_TRUE(second.process->waitForLineContaining(unreachableWords(program.process->pid())))
        << second.process->output();
    EXPECT_EQ(second.process->wait(), 1) << second.process->output();
    EXPECT_EQ(storeWriters(desktop, {program.process->pid(), second.process->pid()}),
              std::vector<pid_t>{program.process->pid()});
  }
  EXPECT_EQ(runningSessions(desktop).size(), 1u);
  // The program answers on, its session still the one running.
  EXPECT_TRUE(mainShows(dumpUntil([](const Json& dump) { return mainShows(dump, "sessionGoal"); }), "sessionGoal"));
  ASSERT_EQ(hook({"key", "Ctrl+Q"}).exitStatus, 0);
  EXPECT_EQ(program.process->wait(), 0) << program.process->output();
}

// Whatever is wrong with the runtime folder, the program is the one holding the store; a later
// start there cannot reach it, and says so.
TEST(OneProgramEndToEnd, WhereNoPrivateRuntimeFolderCanBeHadTheStoreStillHasOneProgram) {
  ShellDesktop desktop;
  seedFinishedProfile(desktop);
  const std::filesystem::path home = desktop.folders.home.path();
  const std::filesystem::path temporary = home / "tmp";
  std::filesystem::create_directories(temporary);
  const std::filesystem::path plain = home / "plain";
  writeFileBytes(plain, "not a folder");
  const std::string fallback = "lanternmoss-" + std::to_string(::geteuid());
  const auto someoneElses = [](const std::filesystem::path& made) {
    std::filesystem::create_directory(made);
    std::filesystem::permissions(made, std::filesystem::perms::owner_all);
    EXPECT_EQ(::chown(made.c_str(), 65534, 65534), 0);
  };
  struct Case {
    std::string what;
    std::optional<std::string> runtime;
    std::function<void(const std::filesystem::path& runtime)> make;
    bool onlyAsRoot = false;
  };
  const std::string own = "own";
  const std::vector<Case> cases = {
      {"a link in the place of the instance folder", own,
       [&](const auto& runtime) {
         std::filesystem::create_directories(home / "elsewhere");
         std::filesystem::create_directory_symlink(home / "elsewhere", runtime / "lanternmoss");
       }},
      {"a file in the place of the instance folder", own,
       [](const auto& runtime) { writeFileBytes(runtime / "lanternmoss", "stale"); }},
      {"a runtime folder where nothing can be made", (plain / "runtime").string(), [](const auto&) {}},
      {"the instance folder made by another user", own,
       [&](const auto& runtime) { someoneElses(runtime / "lanternmoss"); }, true},
      {"no runtime folder and the fallback made by another user", std::nullopt,
       [&](const auto&) { someoneElses(temporary / fallback); }, true},
  };
  int index = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    if (test.onlyAsRoot && ::geteuid() != 0) continue;
    const std::filesystem::path runtime = home / ("runtime-" + std::to_string(index++));
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(temporary / fallback);
    test.make(runtime);
    const std::vector<std::pair<std::string, std::optional<std::string>>> environment{
        {"XDG_RUNTIME_DIR", test.runtime == own ? std::optional(runtime.string()) : test.runtime},
        {"TMPDIR", temporary.string()}};
    RunningShell program({}, environment);
    ASSERT_TRUE(waitFor([&] { return !storeWriters(desktop, {program.process->pid()}).empty(); }))
        << program.process->output();
    RunningShell second({"lanternmoss://challenge?token=UNREACHABLE"}, environment);
    EXPECT_TRUE(second.process->waitForLineContaining(unreachableWords(program.process->pid())))
        << second.process->output();
    EXPECT_EQ(second.process->wait(), 1) << second.process->output();
    EXPECT_EQ(storeWriters(desktop, {program.process->pid(), second.process->pid()}),
              std::vector<pid_t>{program.process->pid()});
    EXPECT_FALSE(program.process->wait(0ms));
    // Ended as a logout ends it: nothing answers on its socket.
    ::kill(program.process->pid(), SIGTERM);
    EXPECT_EQ(program.process->wait(), 0) << program.process->output();
  }
}

TEST(OneProgramEndToEnd, AStartWhoseStoreCannotBeLockedSaysWhyAndEnds) {
  ShellDesktop desktop;
  const std::filesystem::path plain = desktop.folders.home.path() / "plain";
  writeFileBytes(plain, "not a folder");
  RunningShell refused({}, {{"XDG_DATA_HOME", plain.string()}});
  EXPECT_TRUE(refused.process->waitForLineContaining(
      "Lanternmoss cannot start: its data in " + (plain / "Lanternmoss").string() +
      " cannot be locked for it alone (Not a directory); this start ends"))
      << refused.process->output();
  EXPECT_EQ(refused.process->wait(), 1) << refused.process->output();
  EXPECT_EQ(dumpUI(), Json());
}

}  // namespace
}  // namespace lanternmoss::test
